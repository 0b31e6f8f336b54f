// The changes of the organisation's leads and blocklist: each sends its list
// in chunks of 500, strictly one after the other, and tells the window once.

#include <algorithm>
#include <span>

#include "desktop/cloud/requests.h"
#include "desktop/leads/paste.h"
#include "desktop/remote/leads.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/state/leads.h"
#include "desktop/state/partial_success.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::Added);
PLOVERN_JSON_CODEC(plovern_lib::state::BlockedAdded);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace {

using remote::leads::add_saturating;

// How a chunked change went: the first failure, whether any request went
// out, and how many items the chunks before it changed.
struct Chunked {
  // Empty when every chunk went through; callers check it before they hand the walk to failed,
  // which reads it unasked.
  std::optional<std::string> failure;
  // Stays false only when there was nothing to send.
  bool sent = false;
  // Counts what the server reported as changed, which can be less than the number of items sent.
  std::uint64_t done = 0;
};

// Sends `items` chunk by chunk through `send`, which answers how many items
// its chunk changed, or the failure that ends the walk.
template <class Item, class Send>
Chunked send_in_chunks(std::span<const Item> items, Send&& send) {
  // With 1200 items the chunks hold 500, 500 and 200. If the second fails, done keeps the first
  // one's count and the third is never sent. The walk doesn't look at a stop itself: it ends early
  // only when send answers a failure.
  Chunked out;
  for (std::size_t at = 0; at < items.size(); at += lead_chunk) {
    const auto chunk = items.subspan(at, std::min(lead_chunk, items.size() - at));
    // Set before the call, because a request that fails may still have been applied by the server.
    out.sent = true;
    Result<std::uint64_t> changed = send(chunk);
    if (!changed) {
      out.failure = std::move(changed.error());
      return out;
    }
    out.done = add_saturating(out.done, *changed);
  }
  return out;
}

// The walk's failure as the caller answers it, with what stays done; the
// snapshot goes whenever a change may have reached the server.
std::string failed(AppState& state, Chunked& walk, std::string_view verb) {
  if (walk.sent) drop_leads_snapshot(state);
  // Moves the failure out of the walk, so this can be called once for each walk, and only when a
  // failure is set.
  return failed_after_some(std::move(*walk.failure), walk.done, verb);
}

// Puts one entry on each line with no newline at the end: "ab" and "c" give "ab\nc", 4 bytes, of
// which one is the newline. The empty case is handled apart because size() - 1 would wrap round to
// a huge number.
std::string joined_lines(std::span<const std::string_view> entries) {
  std::size_t size = entries.empty() ? 0 : entries.size() - 1;
  for (auto e : entries) size += e.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) text += '\n';
    text += entries[i];
  }
  return text;
}

// The walk hands out views into the caller's list; the requests are given a vector of their chunk
// alone.
std::vector<std::string> chunk_ids(std::span<const std::string> chunk) {
  return {chunk.begin(), chunk.end()};
}

// The shared path of archive, unarchive and remove. The action goes to the server, while the verb
// is its past form for the failure's sentence. One session, taken before the walk, serves all the
// chunks. An empty list sends nothing, still reports the change and answers 0.
Result<std::uint64_t> act_on_leads(AppState& state, std::string_view action, std::string_view verb,
                                   const std::vector<std::string>& ids, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto walk = send_in_chunks(std::span<const std::string>(ids), [&](std::span<const std::string> chunk) {
    return remote::leads::send_leads_action(*session, action, chunk_ids(chunk), stop);
  });
  if (walk.failure) return std::unexpected(failed(state, walk, verb));
  // These actions name the activities as well as the leads; adding leads and giving them to a
  // member name the leads alone.
  leads_changed(state, {Topic::leads, Topic::activities});
  return walk.done;
}

}  // namespace

// Splits the pasted text into entries and sends them chunk by chunk, gathering the answers in the
// order sent. The details aren't split: the whole list goes with each chunk. If a chunk fails, the
// lists gathered so far are dropped, and only the number of leads added goes into the failure.
Result<Added> post_new_leads(AppState& state, std::string_view text, const std::vector<models::leads::Seen>& details,
                             std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto entries = search::split_pasted_profiles(text);
  Added added;
  auto walk = send_in_chunks(std::span<const std::string_view>(entries),
                             [&](std::span<const std::string_view> chunk) -> Result<std::uint64_t> {
                               auto answer =
                                   remote::leads::send_new_leads(*session, joined_lines(chunk), details, stop);
                               if (!answer) return std::unexpected(std::move(answer.error()));
                               // Only the accepted leads count as done. For 500 entries with 3
                               // rejected and 2 blocked the chunk counts as 495, if the rest were
                               // all accepted.
                               const std::uint64_t got = answer->leads.size();
                               std::move(answer->leads.begin(), answer->leads.end(), std::back_inserter(added.leads));
                               std::move(answer->rejected.begin(), answer->rejected.end(),
                                         std::back_inserter(added.rejected));
                               std::move(answer->blacklisted.begin(), answer->blacklisted.end(),
                                         std::back_inserter(added.blocked));
                               return got;
                             });
  if (walk.failure) return std::unexpected(failed(state, walk, "added"));
  leads_changed(state, {Topic::leads});
  return added;
}

// Each chunk names the same owner, so after a failure the chunks before it already belong to the
// new owner and the rest are as they were.
Result<std::uint64_t> give_leads_to_member(AppState& state, const std::vector<std::string>& ids,
                                           std::string_view owner, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto walk = send_in_chunks(std::span<const std::string>(ids), [&](std::span<const std::string> chunk) {
    return remote::leads::send_lead_owner(*session, chunk_ids(chunk), owner, stop);
  });
  if (walk.failure) return std::unexpected(failed(state, walk, "given"));
  leads_changed(state, {Topic::leads});
  return walk.done;
}

// The count is the server's own tally of archived leads, summed over the chunks, not the number of
// ids given.
Result<std::uint64_t> send_archive_leads(AppState& state, const std::vector<std::string>& ids, std::stop_token stop) {
  return act_on_leads(state, "archive", "archived", ids, stop);
}

Result<std::uint64_t> send_unarchive_leads(AppState& state, const std::vector<std::string>& ids,
                                           std::stop_token stop) {
  return act_on_leads(state, "unarchive", "unarchived", ids, stop);
}

Result<std::uint64_t> send_remove_leads(AppState& state, const std::vector<std::string>& ids, std::stop_token stop) {
  return act_on_leads(state, "remove", "removed", ids, stop);
}

// A single id makes a single chunk. An answer of 0 gives false and isn't an error; the error is
// left for a missing session or a failed request.
Result<bool> remove_one_lead(AppState& state, std::string_view id, std::stop_token stop) {
  auto removed = send_remove_leads(state, {std::string(id)}, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return *removed == 1;
}

// Reads the list from the cloud on every call; nothing is kept in the state and the window isn't
// told.
Result<std::vector<models::blocklist::Blocked>> blocklist(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::leads::fetch_blocklist(*session, stop);
}

// Follows the same walk as adding leads, with the profiles blocked as its count of what is done.
// When a chunk fails, the lists and the number of removed leads gathered so far are dropped with
// the answer.
Result<BlockedAdded> block_profiles(AppState& state, std::string_view text, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto entries = search::split_pasted_profiles(text);
  BlockedAdded added;
  auto walk = send_in_chunks(std::span<const std::string_view>(entries),
                             [&](std::span<const std::string_view> chunk) -> Result<std::uint64_t> {
                               auto answer = remote::leads::send_block(*session, joined_lines(chunk), stop);
                               if (!answer) return std::unexpected(std::move(answer.error()));
                               const std::uint64_t got = answer->blacklisted.size();
                               std::move(answer->blacklisted.begin(), answer->blacklisted.end(),
                                         std::back_inserter(added.blocked));
                               std::move(answer->rejected.begin(), answer->rejected.end(),
                                         std::back_inserter(added.rejected));
                               // Blocking can also remove leads. These are summed apart from the
                               // blocked profiles, and like the walk's count the sum stops at its
                               // maximum and doesn't wrap.
                               added.removed_leads = add_saturating(added.removed_leads, answer->removed_leads);
                               return got;
                             });
  if (walk.failure) return std::unexpected(failed(state, walk, "blocked"));
  // Reported as a change of the leads because of those removals.
  leads_changed(state, {Topic::leads});
  return added;
}

// One profile needs one request and no walk. The leads snapshot isn't dropped here, and the
// activities are told as changed even when the server answers false.
Result<bool> unblock_profile(AppState& state, std::string_view profile, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = remote::leads::send_unblock(*session, profile, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  state.notify_changed({Topic::activities});
  return *removed;
}

// Only a lookup: it changes nothing in the state and passes the cloud's answer or failure on as it
// came.
Result<remote::leads::Found> find_lead(AppState& state, std::string_view profile, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::leads::fetch_found_lead(*session, profile, stop);
}

}  // namespace plovern_lib::state
