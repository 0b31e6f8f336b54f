/*
 * Builds the paths and bodies for lead marks, stages, the stage preview and connection readings,
 * sends them with the organisation's session and turns the answers into the records of the header.
 * A lead's id becomes a path segment through PathBuilder, and an id it refuses ends the call
 * before anything is sent. Single marks go out one request at a time, lists of marks through the
 * fan-out, and both use the same path helper.
 */
#include "desktop/remote/stages.h"

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
// Each record the header declares a codec for has its line here; a new record needs both.
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::LeadMark);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageChange);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::MemberConnection);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::ConnectionReading);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageCount);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::LeadStage);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StagePreview);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::RecordedReadings);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageMoveCount);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageCoverage);
}  // namespace plovern_core::json

namespace plovern_lib::remote::stages {

namespace json = plovern_core::json;

namespace {

// One text for an id that cannot be sent and for a lead the server does not have, so callers see
// no difference.
constexpr const char* no_such_lead = "no such lead";

// None when the id cannot be a path segment. The mark's JSON name is the last segment, so the path
// and the records spell marks alike.
std::optional<std::string> mark_path(std::string_view lead_id, Mark mark) {
  return cloud::PathBuilder()
      .word("leads")
      .id(lead_id)
      .word("marks")
      .word(json::to_json(mark).get<std::string>())
      .build();
}

Result<void> send_mark(const cloud::OrgSession& session, cloud::Method method, const std::string& lead_id,
                       Mark mark, std::stop_token stop) {
  auto path = mark_path(lead_id, mark);
  if (!path) return std::unexpected(std::string(no_such_lead));
  return cloud::send_org_request(session, method, *path, json::Json::object(), stop);
}

}  // namespace

Result<void> put_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                           std::stop_token stop) {
  return send_mark(session, cloud::Method::put, lead_id, mark, stop);
}

Result<void> delete_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                              std::stop_token stop) {
  return send_mark(session, cloud::Method::delete_, lead_id, mark, stop);
}

MarksSent send_lead_marks(const cloud::OrgSession& session, cloud::Method method,
                          const std::vector<plovern_core::ids::LeadId>& lead_ids, Mark mark, std::stop_token stop) {
  // All paths are built before the first request leaves: with three ids of which the last is
  // unusable, the first two are not sent either.
  std::vector<cloud::CloudRequest> requests;
  requests.reserve(lead_ids.size());
  for (const auto& id : lead_ids) {
    auto area = mark_path(id.value, mark);
    auto path = area ? cloud::org_path(session.org, *area) : std::nullopt;
    // Two things can fail here: without an area the lead's id is at fault, with one it is the
    // organisation's part of the path.
    if (!path) return {false, std::unexpected(std::string(area ? cloud::detail::unusable_org().text : no_such_lead))};
    requests.push_back({.body = json::Json::object(), .method = method, .path = std::move(*path), .token = session.token});
  }
  // Join::all waits for the rest after a failure, so no request is still running on return.
  auto got = cloud::fan_out(session.client->connection(), requests, {.join = cloud::Join::all}, stop);
  for (auto& outcome : got.outcomes) {
    if (outcome) continue;
    // The fan-out works on the bare connection and gives raw cloud errors, so the signed-out check
    // has to be made here, with the token the requests carried.
    std::expected<void, cloud::CloudError> failed = std::unexpected(std::move(outcome.error()));
    return {true, cloud::forget_session_if_signed_out(*session.client, session.token, std::move(failed))};
  }
  return {true, {}};
}

Result<LeadStage> fetch_lead_stage(const cloud::OrgSession& session, std::string_view lead_id,
                                   std::stop_token stop) {
  auto path = cloud::PathBuilder().word("leads").id(lead_id).word("stage").build();
  if (!path) return std::unexpected(std::string(no_such_lead));
  auto got = cloud::get_org_json_or_none<LeadStage>(session, *path, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  // The outer result holds a failed request, the inner optional a lead the server does not have.
  if (!*got) return std::unexpected(std::string(no_such_lead));
  return std::move(**got);
}

Result<StagePreview> fetch_stage_preview(const cloud::OrgSession& session, const StageRule& rule,
                                         std::stop_token stop) {
  return cloud::post_org_json<StagePreview>(session, "/stages/preview", {{"stageRule", json::to_json(rule)}},
                                            stop);
}

Result<std::uint64_t> post_connection_readings(const cloud::OrgSession& session,
                                               std::span<const ConnectionReading> readings,
                                               std::stop_token stop) {
  json::Json list = json::Json::array();
  // An empty span is not a special case: it still posts an empty list.
  for (const auto& reading : readings) list.push_back(json::to_json(reading));
  auto got = cloud::post_org_json<RecordedReadings>(session, "/leads/connections", {{"readings", std::move(list)}},
                                                    stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return got->recorded;
}

// Makes the vector that post_connection_readings takes. If the third reading is bad, the caller
// gets its error and not the first two.
Result<std::vector<ConnectionReading>> read_connection_readings(const json::Json& value) {
  return json::from_value<std::vector<ConnectionReading>>(value);
}

}  // namespace plovern_lib::remote::stages
