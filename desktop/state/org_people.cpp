#include "desktop/state/org_people.h"

#include "desktop/cloud/path.h"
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

namespace json = plovern_core::json;
using cloud::CloudError;
using cloud::Method;
using cloud::PathBuilder;

namespace {

// The token and the request's outcome passed on, a 401 forgetting the
// session; `path` none (an unusable id) answers `missing` and sends nothing.
template <class T, class Send>
Result<T> account_call(AppState& state, const std::optional<std::string>& path, std::string_view missing,
                       Send send) {
  auto& client = *state.cloud;
  auto token = cloud::require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  if (!path) return std::unexpected(std::string(missing));
  return cloud::forget_session_if_signed_out(client, *token, send(client.connection(), *path, *token));
}

std::optional<std::string> invitations_path(const std::string& org) {
  return PathBuilder().word("v1").word("orgs").id(org).word("invitations").build();
}
std::optional<std::string> member_path(const std::string& org, const std::string& user) {
  return PathBuilder().word("v1").word("orgs").id(org).word("members").id(user).build();
}

template <class T>
auto get_json(std::stop_token stop) {
  return [stop](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
    return cloud::decode_cloud_json<T>(conn, Method::get, path, std::nullopt, token, stop);
  };
}
auto send_plain(Method method, std::optional<Json> body, std::stop_token stop) {
  return [=](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
    return cloud::send_without_answer(conn, method, path, body, token, stop);
  };
}

}  // namespace

Result<std::vector<account::Session>> sessions(AppState& state, std::stop_token stop) {
  auto listed = account_call<account::Sessions>(state, "/v1/sessions", "", get_json<account::Sessions>(stop));
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->sessions);
}

Result<void> end_session(AppState& state, const std::string& id, std::stop_token stop) {
  auto ended =
      account_call<void>(state, PathBuilder().word("v1").word("sessions").id(id).build(),
                         "there is no such session", send_plain(Method::delete_, std::nullopt, stop));
  if (!ended) return ended;
  state.notify_changed({Topic::settings});
  return {};
}

Result<std::vector<Invitation>> org_invitations(AppState& state, const std::string& org,
                                                std::stop_token stop) {
  auto listed = account_call<Invitations>(state, invitations_path(org), "there is no such org",
                                          get_json<Invitations>(stop));
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->invitations);
}

Result<Made> invite(AppState& state, const std::string& org, const std::string& email, cloud::Role role,
                    std::stop_token stop) {
  Json body = {{"email", email}, {"role", json::to_json(role)}};
  auto made = account_call<Made>(
      state, invitations_path(org), "there is no such org",
      [&](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
        return cloud::decode_cloud_json<Made>(conn, Method::post, path, body, token, stop);
      });
  if (!made) return made;
  state.notify_changed({Topic::members});
  return made;
}

Result<void> revoke_invitation(AppState& state, const std::string& org, const std::string& id,
                               std::stop_token stop) {
  auto path = PathBuilder().word("v1").word("orgs").id(org).word("invitations").id(id).build();
  auto revoked = account_call<void>(state, path, "there is no such invitation",
                                    send_plain(Method::delete_, std::nullopt, stop));
  if (!revoked) return revoked;
  state.notify_changed({Topic::members});
  return {};
}

Result<void> remove_member(AppState& state, const std::string& org, const std::string& user,
                           std::stop_token stop) {
  auto removed = account_call<void>(state, member_path(org, user), "there is no such member",
                                    send_plain(Method::delete_, std::nullopt, stop));
  if (!removed) return removed;
  state.notify_changed({Topic::members});
  return {};
}

Result<void> set_member_role(AppState& state, const std::string& org, const std::string& user,
                             cloud::Role role, std::stop_token stop) {
  auto set = account_call<void>(state, member_path(org, user), "there is no such member",
                                send_plain(Method::put, Json{{"role", json::to_json(role)}}, stop));
  if (!set) return set;
  state.notify_changed({Topic::members});
  return {};
}

Result<std::vector<cloud::Member>> org_members(AppState& state, const std::string& org,
                                               std::stop_token stop) {
  return cloud::fetch_members(*state.cloud, org, stop);
}

Result<mcp::MemberList> list_org_members(AppState& state, const OrgArgs& args, std::stop_token stop) {
  auto members = org_members(state, args.orgId, stop);
  if (!members) return std::unexpected(std::move(members.error()));
  return mcp::MemberList{std::move(*members)};
}

}  // namespace plovern_lib::state
