#pragma once

// The account's sessions, and the invitations and members of an org the
// caller names. Account calls: the token alone; the working org is neither
// read nor needed, and who may do what is the server's to decide.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/account.h"
#include "desktop/remote/user.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

// The arguments of `list_org_members`.
struct OrgArgs {
  std::string orgId;
  bool operator==(const OrgArgs&) const = default;
};

namespace mcp {
// The answer of `list_org_members`.
struct MemberList {
  std::vector<cloud::Member> members;
  bool operator==(const MemberList&) const = default;
};
}  // namespace mcp

namespace state {

Result<std::vector<account::Session>> sessions(AppState& state, std::stop_token stop = {});
Result<void> end_session(AppState& state, const std::string& id, std::stop_token stop = {});

Result<std::vector<Invitation>> org_invitations(AppState& state, const std::string& org,
                                                std::stop_token stop = {});
Result<Made> invite(AppState& state, const std::string& org, const std::string& email, cloud::Role role,
                    std::stop_token stop = {});
Result<void> revoke_invitation(AppState& state, const std::string& org, const std::string& id,
                               std::stop_token stop = {});

Result<void> remove_member(AppState& state, const std::string& org, const std::string& user,
                           std::stop_token stop = {});
Result<void> set_member_role(AppState& state, const std::string& org, const std::string& user,
                             cloud::Role role, std::stop_token stop = {});
// The members of any of the account's orgs, in the order they joined.
Result<std::vector<cloud::Member>> org_members(AppState& state, const std::string& org,
                                               std::stop_token stop = {});
Result<mcp::MemberList> list_org_members(AppState& state, const OrgArgs& args, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::OrgArgs> = [] {
  using T = plovern_lib::OrgArgs;
  return record<T>("plovern_lib::OrgArgs", json::closed, "",
                   field("orgId", &T::orgId, json::required, "The org's id, from get_account's `orgs`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::OrgArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::MemberList> = [] {
  using T = plovern_lib::mcp::MemberList;
  return record<T>("plovern_lib::mcp::MemberList", json::open, "",
                   field("members", &T::members, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::MemberList);
}  // namespace plovern_core::json
