// One lead's activities a page at a time, and its profile counted from all
// of them.

#include "desktop/cloud/requests.h"
#include "desktop/cloud/walk_pages.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/review.h"
#include "desktop/remote/tagging.h"
#include "desktop/state/app_state.h"
#include "desktop/state/leads.h"
#include "desktop/tasks/joins.h"

namespace plovern_lib::state {

namespace {

using models::activities::Activity;
using models::activities::FeedPage;

// One sentence for an id that makes no path, for a lead the server doesn't have and for a missing
// cost, so callers can't tell these apart.
constexpr const char* no_such_lead = "no such lead";
// The same size as the upper bound in `bounded`, so reading a whole profile takes as few pages as
// that limit allows.
constexpr std::uint32_t profile_page = 100;

// Forces the limit into 1 to 100: 0 becomes 1, 40 stays and 250 becomes 100.
std::uint32_t bounded(std::uint32_t limit) {
  return limit == 0 ? 1 : limit > 100 ? 100 : limit;
}

// Every page of the lead's activities, in order; a `next` seen before in the
// walk stops it rather than loop.
Result<std::vector<Activity>> all_activities(const cloud::OrgSession& session, std::string_view id,
                                             std::stop_token stop) {
  std::vector<Activity> all;
  // The first callback fetches the page at `from`, which is empty for the first page; the second
  // moves that page's activities onto the end of `all`. A failed page fails the whole walk, and
  // what was gathered is discarded.
  auto walked = cloud::walk_pages(
      [&](const std::optional<std::string>& from) {
        // The path is used without a check, so the id must already have been accepted by
        // `lead_path`; `fetch_lead_profile` does this before starting the walk.
        auto path = remote::leads::lead_path(id, "activities");
        path->query("from", from).query("limit", std::to_string(profile_page));
        return remote::fetch_feed_page(session, *path, stop);
      },
      [&](auto& page) { std::ranges::move(page.activities, std::back_inserter(all)); });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return all;
}

// A lead that isn't found becomes an empty optional instead of an error, which lets the caller
// answer with its own sentence.
Result<std::optional<models::leads::Lead>> read_lead(const cloud::OrgSession& session, const cloud::PathBuilder& path,
                                                     std::stop_token stop) {
  return cloud::detail::none_on_not_found(session,
                                          remote::tagging::request_lead(session, cloud::Method::get, path, {}, stop));
}

}  // namespace

// Swaps a page's activities for their cards and passes `next` through unchanged, so the caller can
// go on paging. If the cards fail, the page and its `next` are lost with it.
Result<CardPage> attach_activity_cards(const cloud::OrgSession& session, FeedPage page, std::stop_token stop) {
  auto cards = remote::fetch_cards_of_activities(session, page.activities, stop);
  if (!cards) return std::unexpected(std::move(cards.error()));
  return CardPage{std::move(*cards), std::move(page.next)};
}

Result<CardPage> fetch_lead_activities(AppState& state, std::string_view id, const std::optional<std::string>& from,
                                       std::uint32_t limit, std::stop_token stop) {
  // The session is checked before the id, so a signed-out caller gets that error even for an
  // unusable id.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = remote::leads::lead_path(id, "activities");
  if (!path) return std::unexpected(std::string(no_such_lead));
  path->query("from", from).query("limit", std::to_string(bounded(limit)));
  auto page = remote::fetch_feed_page(*session, *path, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  return attach_activity_cards(*session, std::move(*page), stop);
}

Result<profile::Profile> fetch_lead_profile(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto lead_at = remote::leads::lead_path(id);
  auto cost_at = remote::leads::lead_path(id, "cost");
  // Checked before any read starts, so an unusable id sends nothing.
  if (!lead_at || !cost_at) return std::unexpected(std::string(no_such_lead));
  // Each read takes the joint's own token `s` rather than `stop`, so that one failure can stop the
  // others.
  auto read = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token s) { return read_lead(*session, *lead_at, s); },
      [&](std::stop_token s) { return all_activities(*session, id, s); },
      [&](std::stop_token s) { return fetch_leads_and_candidates(state, s); },
      [&](std::stop_token s) { return remote::leads::fetch_lead_cost(*session, *cost_at, s); });
  if (!read) return std::unexpected(std::move(read.error()));
  // The names follow the order of the reads above; moving a read means moving its name here.
  auto& [lead, activities, snapshot, cost] = *read;
  if (!lead || !cost) return std::unexpected(std::string(no_such_lead));
  // Runs after the joined reads because it needs the complete list of activities.
  auto cards = remote::fetch_cards_of_activities(*session, activities, stop);
  if (!cards) return std::unexpected(std::move(cards.error()));
  // Must come before the lead is moved into the count below, since it reads the lead's id. A lead
  // missing from the ranking has no standing, and the profile is still counted.
  auto standing = profile::standing_of(snapshot->ranked, lead->id);
  return profile::count_profile(std::move(*lead), std::move(standing), *cards, *cost, state.clocks.system(),
                                state.clocks.local_day);
}

}  // namespace plovern_lib::state
