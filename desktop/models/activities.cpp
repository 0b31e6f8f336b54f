/*
 * Names each of the eight records of activities.h once in PLOVERN_JSON_CODEC, matching the
 * PLOVERN_JSON_CODEC_DECLARE after each description there; a record added there gets its line
 * here.
 */
#include "desktop/models/activities.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::activities::Target);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::ReactionCount);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::Engagement);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::Counted);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::Activity);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::Activities);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::ImportanceCounts);
PLOVERN_JSON_CODEC(plovern_lib::models::activities::FeedPage);
