/*
 * Defines the JSON codec of ActivityCard through the record macro.
 */
#include "desktop/state/activity_card.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ActivityCard);
