/*
 * Answers lead queries from one in-memory snapshot that joins the organisation's leads with its
 * run candidates in ranked order. A query takes the kept snapshot if it is young and was read with
 * the current session; otherwise it joins or starts a fetch through state.leads_refresh, which
 * stores the result for later queries. The kept pointer is shared state, read and replaced here
 * under state.leads.lock, while the snapshot itself is const and is used without the lock. The
 * full list and the archived pages bypass the snapshot and go to the server on each call.
 */
#include "desktop/state/leads.h"

#include "desktop/monitor/order.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/tags.h"
#include "desktop/state/app_state.h"
#include "desktop/state/recent.h"
#include "desktop/tasks/joins.h"

namespace plovern_lib::state {

// Sorts its own copy of the candidates in place, then converts them one by one, so the position in
// the result is the run order. Braced initialisers run left to right: the id may already be moved
// out when band_of and tier_of see the candidate, so neither may depend on it.
std::vector<search::RankedLead> ranked_leads(std::vector<remote::leads::Candidate> candidates,
                                             const std::vector<std::string>& ranked_tags, std::int64_t now,
                                             const monitor::LocalDay& local_day) {
  monitor::order_run_candidates(candidates, ranked_tags, now, local_day);
  std::vector<search::RankedLead> ranked;
  ranked.reserve(candidates.size());
  for (auto& c : candidates)
    ranked.push_back(search::RankedLead{c.checked_at, c.posted_at, std::move(c.lead_id), monitor::band_of(c),
                                        monitor::tier_of(c, now)});
  return ranked;
}

namespace {

// Both parts must match: the same org under a new token counts as another session.
bool read_with(const search::LeadsSnapshot& snapshot, const cloud::OrgSession& session) {
  return snapshot.org == session.org && snapshot.token == session.token;
}

SharedSnapshot fresh_snapshot(AppState& state, const cloud::OrgSession& session) {
  SharedSnapshot kept;
  {
    // Only the pointer is copied under the lock. The copy keeps the snapshot alive for the checks
    // below even if another thread replaces it meanwhile.
    std::lock_guard lock(state.leads.lock);
    kept = state.leads.snapshot;
  }
  // One whose instant lies ahead of the clock counts as fresh too.
  if (kept && read_with(*kept, session) && state.clocks.steady() - kept->taken_at < snapshot_lifetime)
    return kept;
  // Null means "fetch one", not a failure.
  return nullptr;
}

Result<SharedSnapshot> fetch_snapshot(AppState& state, const cloud::OrgSession& session) {
  // Another caller's fetch may have finished while this one was queued.
  if (auto kept = fresh_snapshot(state, session)) return kept;
  // The empty stop token can never be triggered, so one caller giving up does not cancel reads
  // that others wait for. If one of the three fails, the function returns before touching the kept
  // snapshot.
  auto read = tasks::all_succeed<std::string>(
      std::stop_token{}, [&](std::stop_token stop) { return remote::leads::fetch_all_leads(session, stop); },
      [&](std::stop_token stop) { return remote::leads::fetch_run_candidates(session, stop); },
      [&](std::stop_token stop) { return remote::tags::fetch_tag_list(session, stop); });
  if (!read) return std::unexpected(std::move(read.error()));
  auto& [leads, candidates, ranked_tags] = *read;
  auto ranked =
      ranked_leads(std::move(candidates), ranked_tags, state.clocks.system(), state.clocks.local_day);
  // The steady instant is taken after the reads, so a slow fetch does not use up part of the 20
  // seconds.
  auto made =
      std::make_shared<search::LeadsSnapshot>(std::move(leads), std::move(ranked), state.clocks.steady());
  // Stamped with the session the reads used, not the one current by now; read_with relies on this.
  made->org = session.org;
  made->token = session.token;
  std::shared_ptr<const search::LeadsSnapshot> snapshot = std::move(made);
  // A fetch that outlived its session (sign-out, sign-in, another org) keeps
  // nothing, but its caller still gets what it asked for.
  if (session_unchanged(state, session)) {
    // Declared before the guard, so it is destroyed after the guard unlocks: if this was the last
    // reference, the old snapshot is freed outside the lock.
    SharedSnapshot old;
    std::lock_guard lock(state.leads.lock);
    old = std::exchange(state.leads.snapshot, snapshot);
  }
  return SharedSnapshot(std::move(snapshot));
}

}  // namespace

Result<SharedSnapshot> fetch_leads_and_candidates(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (auto kept = fresh_snapshot(state, *session)) return kept;
  // A fetch in flight for another session (before a sign-in or a change of
  // org) is waited out, and then this session's own is made.
  for (int round = 0; round < 2; ++round) {
    // The run may be one that another caller started, so its result can belong to a different
    // session than the one captured here.
    auto fetched = state.leads_refresh.run(
        [&state, session = *session]() { return fetch_snapshot(state, session); }, stop);
    if (!fetched) return std::unexpected(std::string("Plovern stopped before the leads were read."));
    // An error is passed on as it is; a snapshot only if it was read with this call's session.
    // Otherwise the second round tries again, and a second mismatch ends in the message below.
    if (!*fetched || read_with(***fetched, *session)) return std::move(*fetched);
  }
  return std::unexpected(std::string("The session changed while the leads were read. Try again."));
}

// The snapshot comes before the query is compiled, so a session or server error is reported ahead
// of a bad expression.
Result<search::Page> list_leads(AppState& state, const search::Query& query, std::stop_token stop) {
  auto snapshot = fetch_leads_and_candidates(state, stop);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  auto prepared = search::compile_lead_query(query);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  return search::page_of(*prepared, **snapshot);
}

// Neither reads nor refreshes the snapshot. The caller's stop token goes straight to the request,
// which no other caller shares here.
Result<std::vector<search::Lead>> all_leads(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::leads::fetch_all_leads(*session, stop);
}

Result<search::Page> fetch_archived_leads(AppState& state, const std::optional<std::string>& search,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::leads::fetch_archived_leads_page(*session, search, from, limit, stop);
}

// Takes the same snapshot path as list_leads, so a list and its counts asked for close together
// can come from the same data.
Result<search::Counts> count_leads(AppState& state, const search::Query& query, std::stop_token stop) {
  auto snapshot = fetch_leads_and_candidates(state, stop);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  auto prepared = search::compile_lead_query(query);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  return search::counts_of(*prepared, **snapshot);
}

}  // namespace plovern_lib::state
