/*
 * Turns each operation on the schedule queue into one call of the org request helpers and hands
 * back the decoded answer or an error sentence. Reads put their filters in a query string and
 * decode a record. Writes build a path around an id and share a helper that posts and drops the
 * answer, while cancelling many goes to the batch helper. Nothing is kept between calls.
 */
#include "desktop/remote/schedules.h"

#include <algorithm>

#include "desktop/cloud/paging.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::SchedulePage);
PLOVERN_JSON_CODEC(plovern_lib::remote::Count);

namespace plovern_lib::remote {

namespace json = plovern_core::json;
using cloud::PathBuilder;
using json::Json;

namespace {

// For example, "activity" gives "there is no such activity".
std::string unknown(std::string_view what) {
  return "there is no such " + std::string(what);
}

// A POST whose answer must be JSON, of any kind, and is dropped.
Result<void> post_and_drop(const cloud::OrgSession& session, const std::optional<std::string>& path,
                           std::string_view what, Json body, std::stop_token stop) {
  // No path means the id could not be put into one, so the call fails before any request. `what`
  // serves this sentence alone; failures from the request keep their own text.
  if (!path) return std::unexpected(unknown(what));
  auto answer = cloud::post_org_json<Json>(session, *path, std::move(body), stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return {};
}

}  // namespace

// to_json gives a JSON string, and get takes out its text without the quotes. The comma goes
// before each name but the first, so two statuses give one comma and none trails.
std::string join_schedule_statuses(const std::vector<plovern_core::schedules::Status>& statuses) {
  std::string out;
  for (auto status : statuses) {
    if (!out.empty()) out += ',';
    out += json::to_json(status).get<std::string>();
  }
  return out;
}

Result<SchedulePage> fetch_schedules_page(const cloud::OrgSession& session,
                                          const std::vector<plovern_core::schedules::Status>& statuses,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop) {
  // The limit is clamped here, so callers may pass any number: 0 is sent as 1 and 500 as 100.
  auto path =
      cloud::build_query_string("/schedules", {{"status", join_schedule_statuses(statuses)},
                                               {"from", from},
                                               {"limit", std::to_string(cloud::clamp_page_limit(limit))}});
  return cloud::get_org_json<SchedulePage>(session, path, stop);
}

Result<void> send_schedule_engagement(const cloud::OrgSession& session, std::string_view activity_id,
                                      const plovern_core::schedules::Engage& engage, bool now,
                                      std::stop_token stop) {
  // When `now` is false the parameter is left out, not sent as "false". An id the path cannot take
  // leaves `path` empty, which post_and_drop turns into the error.
  auto path = PathBuilder()
                  .word("activities")
                  .id(activity_id)
                  .word("schedules")
                  .query("now", now ? std::optional<std::string>("true") : std::nullopt)
                  .build();
  return post_and_drop(session, path, "activity", json::to_json(engage), stop);
}

Result<void> send_cancel_schedule(const cloud::OrgSession& session, std::string_view schedule_id,
                                  std::stop_token stop) {
  return post_and_drop(session, PathBuilder().word("schedules").id(schedule_id).word("cancel").build(),
                       "schedule", Json::object(), stop);
}

Result<void> send_retry_schedule(const cloud::OrgSession& session, std::string_view schedule_id,
                                 std::stop_token stop) {
  // Differs from cancelling only in the last word of the path, so both report an unusable id with
  // the same sentence.
  return post_and_drop(session, PathBuilder().word("schedules").id(schedule_id).word("retry").build(),
                       "schedule", Json::object(), stop);
}

Cancelled send_cancel_schedules(const cloud::OrgSession& session, std::string_view area_path,
                                const std::optional<std::vector<std::string>>& ids, std::stop_token stop) {
  // No list and an empty list are opposites here: no list cancels everything with a single
  // request, an empty one cancels nothing. Code that builds `ids` must not swap one for the other.
  // With ids the body starts as an empty object and is filled for each batch, so 2500 ids take
  // three requests of 1000, 1000 and 500.
  return post_in_batches(session, area_path, ids ? Json::object() : Json{{"from", "all"}}, ids, stop);
}

Result<std::int64_t> fetch_schedules_count(const cloud::OrgSession& session,
                                           const std::vector<plovern_core::schedules::Status>& statuses,
                                           std::stop_token stop) {
  auto path = cloud::build_query_string("/schedules/count", {{"status", join_schedule_statuses(statuses)}});
  auto answer = cloud::get_org_json<Count>(session, path, stop);
  // The error is moved into a new unexpected because the answer is a Result of Count, not of a
  // number.
  if (!answer) return std::unexpected(std::move(answer.error()));
  return answer->count;
}

}  // namespace plovern_lib::remote
