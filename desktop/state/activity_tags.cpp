/*
 * Sends a hand-made change of one activity, its importance or its tags, through one shared step
 * that also tells the window. Tags take a longer path: the tag list is fetched, the names are
 * turned into ids, and a single unknown name ends the call before anything is sent, so an activity
 * is not left with only part of the tags asked for.
 */
#include "desktop/state/activity_tags.h"

#include "desktop/remote/review.h"
#include "desktop/state/app_state.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;
using plovern_core::unicode::to_lower;
using plovern_core::unicode::trim;

namespace {

// Both sides of a comparison must pass through this: " VIP " and "vip" both become "vip".
std::string key_of(std::string_view name) {
  return to_lower(trim(name));
}

// The names a and b give "a", "b" with the quotes included; no names give an empty string.
std::string quoted_list(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "\"" : ", \"") + name + "\"";
  return out;
}

// Changes the activity; the window is told once the server took it.
Result<ActivityCard> send_activity_change(AppState& state, const cloud::OrgSession& session,
                                          std::string_view activity_id, std::string_view what,
                                          json::Json body, std::stop_token stop) {
  auto card = remote::send_activity_change(session, activity_id, what, std::move(body), stop);
  // The topic tells the window which data to read again; a failed send skips this and returns the
  // error as it came.
  if (card) state.notify_changed({cloud::Topic::activities});
  return card;
}

}  // namespace

Result<std::vector<std::string>> resolve_tag_names(const std::vector<std::string>& names,
                                                   const std::vector<models::tags::Tag>& tags) {
  std::vector<std::string> ids, unmatched;
  for (const auto& name : names) {
    const std::string key = key_of(name);
    // When two stored names share a key, such as "Hot" and "hot ", the first in the list's order
    // wins.
    const auto found = std::ranges::find_if(tags, [&](const auto& tag) { return key_of(tag.name) == key; });
    if (found == tags.end())
      unmatched.emplace_back(trim(name));
    else
      ids.push_back(found->id);
  }
  // No names at all also ends here, with an empty list of ids and no error.
  if (unmatched.empty()) return ids;
  std::vector<std::string> known;
  for (const auto& tag : tags) known.push_back(tag.name);
  // Asking for "hot" and " x " when the only tag is "Hot" gives: no tag named "x"; the tags are
  // "Hot".
  return std::unexpected(
      "no tag named " + quoted_list(unmatched) + "; " +
      (known.empty() ? std::string("the user has defined no tags") : "the tags are " + quoted_list(known)));
}

Result<ActivityCard> set_activity_importance(AppState& state, std::string_view activity_id,
                                             plovern_core::activities::Importance importance,
                                             std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return send_activity_change(state, *session, activity_id, "importance",
                              json::Json{{"importance", json::to_json(importance)}}, stop);
}

Result<ActivityCard> set_activity_tags(AppState& state, std::string_view activity_id,
                                       const std::vector<std::string>& names, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto tags = remote::tags::fetch_tags(*session, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  auto ids = resolve_tag_names(names, *tags);
  if (!ids) return std::unexpected(std::move(ids.error()));
  // An empty list of names arrives here as an empty tagIds and is still sent.
  return send_activity_change(state, *session, activity_id, "tags", json::Json{{"tagIds", *ids}}, stop);
}

}  // namespace plovern_lib::state
