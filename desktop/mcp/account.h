#pragma once

// The argument and answer records of the account tools.

#include <optional>
#include <string>
#include <vector>

#include "desktop/cloud/account.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

struct OrgArgs {
  std::string orgId;
};

// What `PUT /v1/me` changes of the account; a field left out is kept.
struct AccountChange {
  std::optional<std::string> name;
};

struct PictureArgs {
  std::string path;
};

struct MemberList {
  std::vector<cloud::Member> members;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::OrgArgs> = [] {
  using T = plovern_lib::mcp::OrgArgs;
  return record<T>("plovern_lib::mcp::OrgArgs", closed, "",
                   field("orgId", &T::orgId, required, "The org's id, from get_account's `orgs`."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::AccountChange> = [] {
  using T = plovern_lib::mcp::AccountChange;
  return record<T>(
      "plovern_lib::mcp::AccountChange", closed,
      "What `PUT /v1/me` changes of the account, each field left out (`None`) kept.",
      field("name", &T::name, optional, omit_when_absent, "Their new name, trimmed, 1 to 100 characters."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::PictureArgs> = [] {
  using T = plovern_lib::mcp::PictureArgs;
  return record<T>("plovern_lib::mcp::PictureArgs", closed, "",
                   field("path", &T::path, required,
                         "The image's full path on this computer: \"/Users/kestel/Pictures/me.jpg\"."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::MemberList> = [] {
  using T = plovern_lib::mcp::MemberList;
  return record<T>("plovern_lib::mcp::MemberList", open, "", field("members", &T::members, required));
}();
}  // namespace plovern_core::json
