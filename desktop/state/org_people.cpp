/*
 * Forwards the calls on the account's sessions and on an org's invitations and members to the
 * remote layer through `state.cloud`. Reads hand back the remote result as it stands. Changes
 * announce a topic to the window only after the call succeeded, so a refused change sends no
 * event.
 */
#include "desktop/state/org_people.h"

#include "desktop/state/app_state.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::account::Session);
PLOVERN_JSON_CODEC(plovern_lib::account::Sessions);
PLOVERN_JSON_CODEC(plovern_lib::Invitation);
PLOVERN_JSON_CODEC(plovern_lib::Invitations);
PLOVERN_JSON_CODEC(plovern_lib::Made);
PLOVERN_JSON_CODEC(plovern_lib::OrgArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::MemberList);
}  // namespace plovern_core::json

namespace plovern_lib::state {

Result<std::vector<account::Session>> sessions(AppState& state, std::stop_token stop) {
  return remote::user::fetch_sessions(*state.cloud, stop);
}

Result<void> end_session(AppState& state, const std::string& id, std::stop_token stop) {
  auto ended = remote::user::send_end_session(*state.cloud, id, stop);
  // Returns before the notification, so the window isn't told of a change that the server did not
  // confirm.
  if (!ended) return ended;
  state.notify_changed({Topic::settings});
  return {};
}

Result<std::vector<Invitation>> org_invitations(AppState& state, const std::string& org,
                                                std::stop_token stop) {
  return remote::user::fetch_invitations(*state.cloud, org, stop);
}

Result<Made> invite(AppState& state, const std::string& org, const std::string& email, cloud::Role role,
                    std::stop_token stop) {
  auto made = remote::user::send_invite(*state.cloud, org, email, role, stop);
  // Handled here and not through members_changed, which takes a Result<void> and would lose the
  // Made value the caller needs.
  if (!made) return made;
  // Invitations are announced under the members topic, the same one that role changes and removals
  // use.
  state.notify_changed({Topic::members});
  return made;
}

namespace {

// The window hears of the org's members once the server took the change.
Result<void> members_changed(AppState& state, Result<void> changed) {
  if (changed) state.notify_changed({Topic::members});
  return changed;
}

}  // namespace

Result<void> revoke_invitation(AppState& state, const std::string& org, const std::string& id,
                               std::stop_token stop) {
  // The request is an argument, so it has finished by the time members_changed looks at its
  // outcome.
  return members_changed(state, remote::user::send_revoke_invitation(*state.cloud, org, id, stop));
}

Result<void> remove_member(AppState& state, const std::string& org, const std::string& user,
                           std::stop_token stop) {
  return members_changed(state, remote::user::send_remove_member(*state.cloud, org, user, stop));
}

Result<void> set_member_role(AppState& state, const std::string& org, const std::string& user,
                             cloud::Role role, std::stop_token stop) {
  return members_changed(state, remote::user::send_member_role(*state.cloud, org, user, role, stop));
}

Result<std::vector<cloud::Member>> org_members(AppState& state, const std::string& org,
                                               std::stop_token stop) {
  return cloud::fetch_members(*state.cloud, org, stop);
}

// Wraps the bare vector of org_members in an object with a `members` key, the shape the tool
// answers with.
Result<mcp::MemberList> list_org_members(AppState& state, const OrgArgs& args, std::stop_token stop) {
  auto members = org_members(state, args.orgId, stop);
  // The error is moved into a new unexpected because the two results hold different value types.
  if (!members) return std::unexpected(std::move(members.error()));
  return mcp::MemberList{std::move(*members)};
}

}  // namespace plovern_lib::state
