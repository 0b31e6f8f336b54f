#pragma once

// The leads query over the organisation's snapshot of leads in run order.

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "desktop/leads/profile.h"
#include "desktop/leads/search.h"
#include "desktop/models/blocklist.h"
#include "desktop/monitor/order.h"
#include "desktop/remote/leads.h"
#include "desktop/result.h"
#include "desktop/state/review.h"

namespace plovern_lib {
class AppState;
using SharedSnapshot = std::shared_ptr<const search::LeadsSnapshot>;

namespace state {

// How long a snapshot serves every query.
inline constexpr std::chrono::seconds snapshot_lifetime{20};

// The snapshot for this moment: the kept one while younger than 20 seconds
// on the steady clock, else one fetch (leads, candidates and tags at once)
// shared by every caller that asks meanwhile.
Result<SharedSnapshot> fetch_leads_and_candidates(AppState& state, std::stop_token stop = {});

// The candidates in run order, each with its band and tier at `now`.
std::vector<search::RankedLead> ranked_leads(std::vector<remote::leads::Candidate> candidates,
                                             const std::vector<std::string>& ranked_tags, std::int64_t now,
                                             const monitor::LocalDay& local_day);

Result<search::Page> list_leads(AppState& state, const search::Query& query, std::stop_token stop = {});
// The counts of the matching leads by tier and band; the query's tiers,
// importance, order, cursor and limit do not count.
Result<search::Counts> count_leads(AppState& state, const search::Query& query, std::stop_token stop = {});

// What adding a pasted list did, chunk by chunk in answer order.
struct Added {
  std::vector<search::Lead> leads;
  std::vector<std::string> rejected;
  std::vector<std::string> blocked;
  bool operator==(const Added&) const = default;
};

// What blocking a pasted list did.
struct BlockedAdded {
  std::vector<models::blocklist::Blocked> blocked;
  std::vector<std::string> rejected;
  std::uint64_t removed_leads = 0;
  bool operator==(const BlockedAdded&) const = default;
};

// Lists of leads and profiles go to the server this many at a time, one
// request after the other.
inline constexpr std::size_t lead_chunk = 500;

// Every lead, straight from the server (GET /leads/all).
Result<std::vector<search::Lead>> all_leads(AppState& state, std::stop_token stop = {});
// One page of the archived leads, the page size bounded to 1..100.
Result<search::Page> fetch_archived_leads(AppState& state, const std::optional<std::string>& search,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop = {});
// One page of a lead's activities as cards; "no such lead" for an id that
// cannot be a path segment, before anything is sent.
Result<CardPage> fetch_lead_activities(AppState& state, std::string_view id, const std::optional<std::string>& from,
                                       std::uint32_t limit, std::stop_token stop = {});
// A page of activities turned into the page of their cards, the page's next kept.
Result<CardPage> attach_activity_cards(const cloud::OrgSession& session, models::activities::FeedPage page,
                                       std::stop_token stop = {});
// The lead, every page of its activities, the snapshot and the cost, read at
// once (the first failure answers), then the cards of every activity.
Result<profile::Profile> fetch_lead_profile(AppState& state, std::string_view id, std::stop_token stop = {});

// The changes below send their lists in chunks. A failing chunk answers its
// sentence, followed by what the chunks before it did when they did
// anything; nothing is told, but the leads snapshot is dropped once a request
// went out.
Result<Added> post_new_leads(AppState& state, std::string_view text, const std::vector<models::leads::Seen>& details,
                             std::stop_token stop = {});
Result<std::uint64_t> give_leads_to_member(AppState& state, const std::vector<std::string>& ids,
                                           std::string_view owner, std::stop_token stop = {});
Result<std::uint64_t> send_archive_leads(AppState& state, const std::vector<std::string>& ids,
                                         std::stop_token stop = {});
Result<std::uint64_t> send_unarchive_leads(AppState& state, const std::vector<std::string>& ids,
                                           std::stop_token stop = {});
Result<std::uint64_t> send_remove_leads(AppState& state, const std::vector<std::string>& ids,
                                        std::stop_token stop = {});
// True only when the server counts exactly one removed.
Result<bool> remove_one_lead(AppState& state, std::string_view id, std::stop_token stop = {});

Result<std::vector<models::blocklist::Blocked>> blocklist(AppState& state, std::stop_token stop = {});
Result<BlockedAdded> block_profiles(AppState& state, std::string_view text, std::stop_token stop = {});
// False when the profile was not on the blocklist; tells activities either way.
Result<bool> unblock_profile(AppState& state, std::string_view profile, std::stop_token stop = {});
// The lead at a profile given in any form, or none.
Result<remote::leads::Found> find_lead(AppState& state, std::string_view profile, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::Added> = [] {
  using T = plovern_lib::state::Added;
  return record<T>(
      "plovern_lib::state::Added", open,
      "What adding a pasted list did: the leads it put on the list (or found already there), the\n"
      "entries that were not LinkedIn profiles, and the profiles left out for being on the\n"
      "blocklist, each as it was given.",
      field("leads", &T::leads, required), field("rejected", &T::rejected, required),
      field("blocked", &T::blocked, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Added);
template <>
inline constexpr auto description<plovern_lib::state::BlockedAdded> = [] {
  using T = plovern_lib::state::BlockedAdded;
  return record<T>(
      "plovern_lib::state::BlockedAdded", open,
      "What blocking a pasted list did: the profiles now on the blocklist, the entries that were not\n"
      "LinkedIn profiles, and how many of them were leads, now taken off the list.",
      field("blocked", &T::blocked, required), field("rejected", &T::rejected, required),
      field("removedLeads", &T::removed_leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::BlockedAdded);
}  // namespace plovern_core::json
