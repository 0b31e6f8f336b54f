/*
 * Sends page visits to the cloud in batches, records pages the application opens itself, and reads
 * visit counts. Opening a page queues a task that builds one visit and passes it through the same
 * batch sender, with any failure only logged. The counts for oneself and for another member share
 * one helper, and saving the LinkedIn plan goes through the member settings.
 */
#include "desktop/state/visits.h"

#include <algorithm>
#include <exception>

#include "desktop/log/log.h"
#include "desktop/platform/random.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/state/partial_success.h"
#include "desktop/state/settings.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"

namespace plovern_lib::state {

Result<std::uint64_t> send_visits(AppState& state, const std::vector<SentVisit>& visits,
                                  std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::uint64_t total = 0;
  // With 5 visits and a batch size of 2, the ranges would be 0 to 2, 2 to 4 and 4 to 5, the last
  // cut short by std::min. With no visits the loop never runs and the answer is 0, though a
  // session is still required.
  for (std::size_t start = 0; start < visits.size(); start += remote::visits::visits_per_request) {
    const std::size_t end = std::min(visits.size(), start + remote::visits::visits_per_request);
    auto recorded = remote::visits::send_visits(
        *session, std::span<const SentVisit>(visits).subspan(start, end - start), stop);
    if (!recorded) {
      // Earlier batches stay recorded on the server: whatever shows them may
      // be stale now, and the sentence says how many visits they recorded.
      if (start > 0) drop_leads_snapshot(state);
      // The total holds finished batches only, as the failing one never reaches the addition
      // below.
      return std::unexpected(failed_after_some(std::move(recorded.error()), total, "recorded"));
    }
    total += *recorded;
  }
  // A total of zero, from an empty list or a server that recorded none, tells nobody.
  if (total > 0) state.notify_changed({Topic::visits});
  return total;
}

namespace {

namespace json = plovern_core::json;

// The visit the application made, or the sentence of why none could be made.
Result<SentVisit> opened_visit(AppState& state, const std::string& url, VisitOrigin origin,
                               const std::function<std::string()>& make_id) {
  std::string text;
  try {
    // The id maker may throw; a standard exception becomes an error sentence here, so it does not
    // escape into the task.
    text = make_id();
  } catch (const std::exception& e) {
    return std::unexpected("could not draw the visit's id: " + std::string(e.what()));
  }
  // Reading the text through the JSON reader lets VisitId's own rules refuse a malformed id.
  auto id = json::from_value<plovern_core::ids::VisitId>(json::Json(text));
  if (!id) return std::unexpected(std::string("could not make the visit's id"));
  SentVisit visit;
  visit.id = std::move(*id);
  visit.url = url;
  visit.source = plovern_core::visits::VisitSource::plovern;
  visit.origin = origin;
  // A negative clock reading is raised to 0, so -5 is sent as 0.
  visit.visited_at = std::max<std::int64_t>(0, state.clocks.system());
  return visit;
}

// The counts at the member's path; a 401 forgets the session.
Result<MemberVisits> member_visit_counts(AppState& state, std::optional<std::string_view> member,
                                         std::stop_token stop) {
  // An empty member stands for the signed-in one, which is how fetch_my_visit_counts asks.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return cloud::forget_session_if_signed_out(*session->client, session->token,
                                             remote::visits::fetch_member_visits(*session, member, stop));
}

}  // namespace

void record_opened_page_with(AppState& state, const std::string& url, VisitOrigin origin,
                             const std::function<std::string()>& make_id, std::stop_token stop) {
  auto visit = opened_visit(state, url, origin, make_id);
  // A visit that could not be built and one that could not be sent end up in the same result, so
  // one log call covers both.
  Result<std::uint64_t> sent = visit ? send_visits(state, {std::move(*visit)}, stop)
                                     : Result<std::uint64_t>(std::unexpect, std::move(visit.error()));
  if (!sent) logs::warn("open-record-failed", sent.error(), json::Json{{"url", url}});
}

void record_opened_page(std::shared_ptr<AppState> state, std::string url, VisitOrigin origin) {
  // The task can run after this function has returned, so it owns the url and a share of the state
  // instead of borrowing them.
  tasks::submit([state = std::move(state), url = std::move(url), origin](std::stop_token stop) {
    record_opened_page_with(*state, url, origin, &platform::random_uuid, stop);
  });
}

Result<MemberVisits> fetch_my_visit_counts(AppState& state, std::stop_token stop) {
  return member_visit_counts(state, std::nullopt, stop);
}

Result<MemberVisits> fetch_member_visit_counts(AppState& state, std::string_view member_id,
                                               std::stop_token stop) {
  return member_visit_counts(state, member_id, stop);
}

Result<void> save_linkedin_plan(AppState& state, std::optional<LinkedinPlan> plan, std::stop_token stop) {
  auto saved = update_member_settings(state, json::Json{{"linkedinPlan", json::to_json(plan)}}, stop);
  if (!saved) return saved;
  // Reached only once the settings are saved; the plan is a member setting, but it is the visits
  // topic that is told.
  state.notify_changed({Topic::visits});
  return {};
}

}  // namespace plovern_lib::state
