/*
 * Changes the org's activity tags through the cloud and tells the window afterwards. Creating and
 * saving go through one template that checks the texts, takes the session and runs the request it
 * is given. Deleting and ranking take the session themselves and end in leads_changed, where
 * creating and saving only tell the tags topic.
 */
#include "desktop/state/tags.h"

#include "desktop/cloud/path.h"
#include "desktop/remote/tags.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "tagging/check.h"

namespace plovern_lib::state {

namespace {

// Checks the tag, then sends it; the window is told of the tags after
// success.
template <class Send>
Result<Tag> send_tag(AppState& state, const std::string& name, const std::string& description, Send send) {
  if (auto problem = plovern_core::tagging::describe_tag_problem(name, description))
    return std::unexpected(std::move(*problem));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The callable gets the session by reference and is run once, before this function returns.
  auto sent = send(*session);
  if (!sent) return sent;
  state.notify_changed({Topic::tags});
  return sent;
}

}  // namespace

Result<Tag> create_tag(AppState& state, const std::string& name, const std::string& description,
                       std::stop_token stop) {
  // Capturing by reference holds only because send_tag calls the lambda at once; kept for later,
  // it would point at arguments that are gone.
  return send_tag(state, name, description, [&](const cloud::OrgSession& session) {
    return remote::tags::send_new_tag(session, name, description, stop);
  });
}

Result<Tag> save_tag_change(AppState& state, const std::string& id, const std::string& name,
                            const std::string& description, std::stop_token stop) {
  return send_tag(state, name, description, [&](const cloud::OrgSession& session) {
    return remote::tags::send_tag_change(session, id, name, description, stop);
  });
}

Result<bool> delete_tag(AppState& state, const std::string& id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  // The session is asked for before the id is looked at, so a signed-out caller with an unusable
  // id gets the session's error and not false.
  if (!session) return std::unexpected(std::move(session.error()));
  // An id that can name no tag removes nothing, and nothing is sent.
  if (!cloud::usable_id(id)) return false;
  auto removed = remote::tags::send_delete_tag(*session, id, stop);
  if (!removed) return removed;
  leads_changed(state, {Topic::leads});
  return removed;
}

Result<std::vector<Tag>> save_priority_tags(AppState& state, const std::vector<std::string>& ids,
                                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The ids go on in the caller's order, which is the ranking; duplicates and an empty list are
  // not filtered here.
  auto saved = remote::tags::send_priority_tags(*session, ids, stop);
  if (!saved) return saved;
  leads_changed(state, {Topic::leads});
  return saved;
}

}  // namespace plovern_lib::state
