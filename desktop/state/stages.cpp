/*
 * Every operation here works on the server's data through the organisation's session, and a
 * missing session or a failed request comes back as the error. Reads return the server's answer
 * and tell nothing. Writes that may have altered leads end in leads_changed, which drops the leads
 * snapshot and tells the window, so the next list is read afresh. Marking and clearing share
 * send_marks and differ only in the HTTP method.
 */
#include "desktop/state/stages.h"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/cloud/account.h"
#include "desktop/remote/settings.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/state/leads.h"
#include "desktop/state/partial_success.h"
#include "desktop/state/settings.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;
using remote::stages::ConnectionReading;

namespace {

Result<void> send_marks(AppState& state, cloud::Method method, const std::vector<LeadId>& lead_ids, Mark mark,
                        std::stop_token stop) {
  // Checked before the session, so a wrong count gets the same answer signed in or out: 0 and 101
  // leads are refused, 1 and 100 pass.
  if (lead_ids.empty() || lead_ids.size() > max_marked_leads)
    return std::unexpected(fmt::format("name 1 to {} leads at once", max_marked_leads));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto sent = remote::stages::send_lead_marks(*session, method, lead_ids, mark, stop);
  // Whether anything went out is kept apart from the outcome. When one of five requests fails, the
  // other four may have changed their leads, so the snapshot must go even though an error is
  // returned.
  if (sent.sent) leads_changed(state, {Topic::leads});
  return sent.outcome;
}

}  // namespace

Result<StageRule> load_stage_rule(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto settings = remote::fetch_org_settings(*session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  return settings->stage_rule;
}

Result<void> save_stage_rule(AppState& state, const StageRule& rule, std::stop_token stop) {
  // Tells settings itself, hence the order settings, then leads. A refused save returns before
  // leads are told, as no stage can have moved.
  auto saved = save_org_settings(state, {{"stageRule", json::to_json(rule)}}, stop);
  if (!saved) return saved;
  leads_changed(state, {Topic::leads});
  return {};
}

Result<remote::stages::StagePreview> fetch_stage_preview(AppState& state, const StageRule& rule,
                                                         std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::stages::fetch_stage_preview(*session, rule, stop);
}

Result<void> mark_leads(AppState& state, const std::vector<LeadId>& lead_ids, Mark mark,
                        std::stop_token stop) {
  return send_marks(state, cloud::Method::put, lead_ids, mark, stop);
}

Result<void> clear_marks_of_leads(AppState& state, const std::vector<LeadId>& lead_ids, Mark mark,
                                  std::stop_token stop) {
  return send_marks(state, cloud::Method::delete_, lead_ids, mark, stop);
}

Result<search::Page> list_warm_leads_to_connect(AppState& state, const std::optional<std::string>& cursor,
                                                std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The owner filter needs the member's own id, so the member is fetched first; if that fails, no
  // leads are listed.
  auto me = cloud::forget_session_if_signed_out(*session->client, session->token,
                                                cloud::fetch_me_for_standing(*session->client, session->token, stop));
  if (!me) return std::unexpected(std::move(me.error()));
  search::Query query;
  // Owner, stage and order are set the same way on each call, so a cursor from one page continues
  // the same list.
  query.owners = {me->id};
  query.stages = {search::Stage::warm};
  query.order = search::Order::run;
  query.cursor = cursor;
  return list_leads(state, query, stop);
}

Result<remote::stages::LeadStage> fetch_lead_stage(AppState& state, const LeadId& lead_id,
                                                   std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::stages::fetch_lead_stage(*session, lead_id.value, stop);
}

Result<std::uint64_t> send_connection_readings(AppState& state, const std::vector<ConnectionReading>& readings,
                                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::uint64_t total = 0;
  // 250 readings go as 100, 100 and 50. An empty list never enters the loop and gives 0, but only
  // after the session check above.
  for (std::size_t start = 0; start < readings.size(); start += readings_chunk) {
    const std::size_t size = std::min(readings_chunk, readings.size() - start);
    auto recorded = remote::stages::post_connection_readings(
        *session, std::span(readings).subspan(start, size), stop);
    if (!recorded) {
      // The chunk may have reached the server: the next query reads again.
      // What earlier chunks recorded stays, and the sentence says how many.
      drop_leads_snapshot(state);
      // With 3 recorded by earlier chunks the sentence gains a note that those 3 stay recorded;
      // with a total of 0 the error stands alone.
      return std::unexpected(failed_after_some(std::move(recorded.error()), total, "recorded"));
    }
    total += *recorded;
  }
  // A total of 0 means that no reading matched a lead of the organisation, so the snapshot is
  // still good and nothing is told.
  if (total > 0) leads_changed(state, {Topic::leads});
  return total;
}

}  // namespace plovern_lib::state
