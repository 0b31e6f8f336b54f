/*
 * Instantiates the JSON codec that the header declares for its type.
 */
#include "desktop/state/notified.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::Notified);
