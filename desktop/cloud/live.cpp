/*
 * Turns live messages into and out of JSON by handing each one to the shared codec; the shapes
 * themselves are described in the header. Text from the feed goes straight to a Told, while a Said
 * is read from a Json value its caller has already parsed.
 */
#include "desktop/cloud/live.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(lc::ItemKind);
PLOVERN_JSON_CODEC(lc::Item);
PLOVERN_JSON_CODEC(lc::Presence);
PLOVERN_JSON_CODEC(lc::told::Opened);
PLOVERN_JSON_CODEC(lc::told::Update);
PLOVERN_JSON_CODEC(lc::told::Awareness);
PLOVERN_JSON_CODEC(lc::told::Keeper);
PLOVERN_JSON_CODEC(lc::told::Presence);
PLOVERN_JSON_CODEC(lc::Told);
PLOVERN_JSON_CODEC(lc::said::Open);
PLOVERN_JSON_CODEC(lc::said::Update);
PLOVERN_JSON_CODEC(lc::said::Awareness);
PLOVERN_JSON_CODEC(lc::said::Compact);
PLOVERN_JSON_CODEC(lc::Said);
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

using plovern_core::json::Json;

Result<Told> read_told(std::string_view text) {
  return plovern_core::json::from_text<Told>(text);
}

Result<Said> read_said(const Json& value) {
  return plovern_core::json::from_value<Said>(value);
}

std::string write_told(const Told& told) {
  return plovern_core::json::to_text(told);
}
std::string write_said(const Said& said) {
  return plovern_core::json::to_text(said);
}

// Starts from an explicit array, so an empty list gives [] and not null; the entries keep the
// list's order.
Json presences_json(const std::vector<Presence>& list) {
  Json out = Json::array();
  for (const auto& p : list) out.push_back(plovern_core::json::to_json(p));
  return out;
}

}  // namespace plovern_lib::cloud
