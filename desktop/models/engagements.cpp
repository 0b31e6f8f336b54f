/*
 * Defines the JSON codec that the header declares for an engagement.
 */
#include "desktop/models/engagements.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::engagements::Engagement);
