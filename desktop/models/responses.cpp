/*
 * Pairs each codec declared in the header with its one PLOVERN_JSON_CODEC line, so a type declared
 * there needs a line here too.
 */
#include "desktop/models/responses.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::responses::Person);
PLOVERN_JSON_CODEC(plovern_lib::models::responses::Content);
PLOVERN_JSON_CODEC(plovern_lib::models::responses::Response);
PLOVERN_JSON_CODEC(plovern_lib::models::responses::Responses);

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::responses::parts::Reaction);
PLOVERN_JSON_CODEC(plovern_lib::models::responses::parts::Reply);
}  // namespace plovern_core::json
