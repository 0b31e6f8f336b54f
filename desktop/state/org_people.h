#pragma once

// The account's sessions, and the invitations and members of an org the
// caller names. Account calls: the token alone; the working org is neither
// read nor needed, and who may do what is the server's to decide.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/account.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace account {
// One sign-in of the account, on this device (`current`) or another.
struct Session {
  std::string id;
  std::string device;
  std::int64_t createdAt = 0;
  std::int64_t usedAt = 0;
  bool current = false;
  bool operator==(const Session&) const = default;
};
struct Sessions {
  std::vector<Session> sessions;
};
}  // namespace account

// One open invitation of an org.
struct Invitation {
  std::string id;
  std::string email;
  cloud::Role role = cloud::Role::member;
  std::string createdBy;
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;
  bool operator==(const Invitation&) const = default;
};
struct Invitations {
  std::vector<Invitation> invitations;
};
// The invitation just made, with the code the invited person joins by.
struct Made {
  std::string id;
  std::string code;
  std::string email;
  cloud::Role role = cloud::Role::member;
  std::int64_t expiresAt = 0;
  bool operator==(const Made&) const = default;
};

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
inline constexpr auto description<plovern_lib::account::Session> = [] {
  using T = plovern_lib::account::Session;
  return record<T>("plovern_lib::account::Session", json::open, "One sign-in of the account.",
                   field("id", &T::id, json::required), field("device", &T::device, json::required),
                   field("createdAt", &T::createdAt, json::required),
                   field("usedAt", &T::usedAt, json::required),
                   field("current", &T::current, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::Session);
template <>
inline constexpr auto description<plovern_lib::account::Sessions> = [] {
  using T = plovern_lib::account::Sessions;
  return record<T>("plovern_lib::account::Sessions", json::open, "The account's sessions.",
                   field("sessions", &T::sessions, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::Sessions);
template <>
inline constexpr auto description<plovern_lib::Invitation> = [] {
  using T = plovern_lib::Invitation;
  return record<T>("plovern_lib::Invitation", json::open, "One open invitation of an org.",
                   field("id", &T::id, json::required), field("email", &T::email, json::required),
                   field("role", &T::role, json::required), field("createdBy", &T::createdBy, json::required),
                   field("createdAt", &T::createdAt, json::required),
                   field("expiresAt", &T::expiresAt, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::Invitation);
template <>
inline constexpr auto description<plovern_lib::Invitations> = [] {
  using T = plovern_lib::Invitations;
  return record<T>("plovern_lib::Invitations", json::open, "An org's open invitations.",
                   field("invitations", &T::invitations, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::Invitations);
template <>
inline constexpr auto description<plovern_lib::Made> = [] {
  using T = plovern_lib::Made;
  return record<T>("plovern_lib::Made", json::open, "The invitation just made.",
                   field("id", &T::id, json::required), field("code", &T::code, json::required),
                   field("email", &T::email, json::required), field("role", &T::role, json::required),
                   field("expiresAt", &T::expiresAt, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::Made);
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
