/*
 * Records profile viewers and looks up the leads among them, using an org session. The two calls
 * that take a list share in_runs, which cuts the input into spans and merges the answers through
 * the join it is given; the joins differ in which answer wins when a lead comes back from several
 * runs. The look-back call sends one request and merges nothing. Recording also updates local
 * state, by an event after full success or by dropping the leads snapshot after a partial failure.
 */
#include "desktop/state/profile_views.h"

#include <algorithm>
#include <span>

#include "desktop/remote/profile_views.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"

namespace plovern_lib::state {

namespace {

namespace views = remote::profile_views;

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t default_look_back_ms = 90 * day_ms;

// Sends the list in runs of 100, one after another, joining each answer into
// the result; the first failure ends it, the answers so far dropped.
template <class T, class Send, class Join>
Result<std::vector<LeadViews>> in_runs(const std::vector<T>& items, Send send, Join join,
                                       bool& some_sent) {
  std::vector<LeadViews> joined;
  // An empty list never enters the loop, so it sends no request and gives an empty result.
  for (std::size_t start = 0; start < items.size(); start += views::per_request) {
    // With 250 items the runs end at 100, 200 and 250; the minimum keeps the last span inside the
    // vector.
    const std::size_t end = std::min(items.size(), start + views::per_request);
    auto answer = send(std::span<const T>(items).subspan(start, end - start));
    if (!answer) return std::unexpected(std::move(answer.error()));
    // Set only once an answer arrived, so after a failure the caller can tell whether an earlier
    // run took effect.
    some_sent = true;
    for (auto& lead : *answer) join(joined, std::move(lead));
  }
  return joined;
}

// Compares the id alone, because the rest of a lead's data may differ between two answers.
bool same_lead(const LeadViews& a, const LeadViews& b) {
  return a.lead.id == b.lead.id;
}

}  // namespace

Result<std::vector<LeadViews>> record_profile_views(AppState& state, const std::vector<Viewer>& viewers,
                                                    std::stop_token stop) {
  // Checks the whole list first, so a bad entry at position 150 can't leave the first 100
  // recorded.
  for (const auto& viewer : viewers)
    if (viewer.precision <= 0)
      return std::unexpected("the view by " + viewer.profile +
                             " has no precision: give the unit its time is rounded to");
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  bool some_sent = false;
  auto recorded = in_runs(
      viewers, [&](std::span<const Viewer> run) { return views::post_viewers(*session, run, stop); },
      [](std::vector<LeadViews>& joined, LeadViews lead) {
        // Erasing and then appending also moves the lead to the end, so the result is ordered by
        // last answers.
        std::erase_if(joined, [&](const LeadViews& held) { return same_lead(held, lead); });
        joined.push_back(std::move(lead));
      },
      some_sent);
  if (!recorded) {
    // The runs before the failed one stay recorded on the server.
    if (some_sent) drop_leads_snapshot(state);
    return recorded;
  }
  if (!recorded->empty()) state.notify_changed({Topic::activities});
  return recorded;
}

Result<std::vector<LeadViews>> profile_viewers(AppState& state, const std::vector<std::string>& profiles,
                                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  bool some_sent = false;
  return in_runs(
      profiles, [&](std::span<const std::string> run) { return views::post_profiles(*session, run, stop); },
      [](std::vector<LeadViews>& joined, LeadViews lead) {
        // The held answer stays in its place, so the result is ordered by first answers.
        if (std::none_of(joined.begin(), joined.end(), [&](const LeadViews& held) { return same_lead(held, lead); }))
          joined.push_back(std::move(lead));
      },
      some_sent);
}

Result<std::vector<LeadViews>> profile_views(AppState& state, std::optional<std::uint32_t> days,
                                             std::stop_token stop) {
  // A system clock set before the epoch counts as 0.
  const std::int64_t now = std::max<std::int64_t>(0, state.clocks.system());
  // A `days` of 0 is a given value and makes `since` equal to now; only an absent one means the
  // default. Even the largest `days`, about 3.7e17 ms, fits in 64 bits.
  std::int64_t since = now - (days ? std::int64_t(*days) * day_ms : default_look_back_ms);
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // More days than have passed since the epoch would give a negative start.
  since = std::max<std::int64_t>(0, since);
  return views::fetch_views_since(*session, since, stop);
}

}  // namespace plovern_lib::state
