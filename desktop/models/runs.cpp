/*
 * Reads the cloud server's run answers through the JSON codecs, handing back a record or an error,
 * and writes a run as JSON.
 */
#include "desktop/models/runs.h"

#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::runs::Run);
PLOVERN_JSON_CODEC(plovern_lib::models::runs::RunPage);
}  // namespace plovern_core::json

namespace plovern_lib::models::runs {

namespace json = plovern_core::json;

Result<Status> read_run_status(std::string_view text) {
  // The text is the bare status word, not JSON, so it is wrapped as a JSON string instead of being
  // parsed.
  return json::from_value<Status>(json::Json(std::string(text)));
}

Result<Run> read_run(std::string_view text) {
  return json::from_text<Run>(text);
}

Result<RunPage> read_run_page(std::string_view text) {
  return json::from_text<RunPage>(text);
}

Result<std::optional<priority::Tiers>> read_tiers(const json::Json& value) {
  return json::from_value<std::optional<priority::Tiers>>(value);
}

json::Json write_run(const Run& run) {
  return json::to_json(run);
}

}  // namespace plovern_lib::models::runs
