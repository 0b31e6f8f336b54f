#include "desktop/models/runs.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::runs::Run);
PLOVERN_JSON_CODEC(plovern_lib::models::runs::RunPage);
}  // namespace plovern_core::json

namespace plovern_lib::models::runs {

namespace json = plovern_core::json;

std::expected<Status, std::string> read_run_status(std::string_view text) {
  return json::from_value<Status>(json::Json(std::string(text)));
}

std::expected<Run, std::string> read_run(std::string_view text) {
  return json::from_text<Run>(text);
}

std::expected<RunPage, std::string> read_run_page(std::string_view text) {
  return json::from_text<RunPage>(text);
}

std::expected<std::optional<priority::Tiers>, std::string> read_tiers(const json::Json& value) {
  return json::from_value<std::optional<priority::Tiers>>(value);
}

json::Json write_run(const Run& run) {
  return json::to_json(run);
}

}  // namespace plovern_lib::models::runs
