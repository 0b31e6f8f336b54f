/*
 * Compiles the JSON codec that schedules.h declares for Schedule.
 */
#include "desktop/models/schedules.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::schedules::Schedule);
