#pragma once

// Where this device stands with its account, and how the working org is
// chosen among the account's orgs.

#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "desktop/cloud/account.h"
#include "desktop/result.h"

namespace plovern_lib::account {

namespace standing {
struct SignedOut {
  bool operator==(const SignedOut&) const = default;
};
struct SignedIn : Signed {
  bool operator==(const SignedIn&) const = default;
};
struct Unreachable {
  std::string reason;
  bool operator==(const Unreachable&) const = default;
};
}  // namespace standing

// Tagged by `state`: "signed-out", "signed-in" (with the fields of Signed) or
// "unreachable" (with the `reason`). Unreachable still counts as signed in.
struct Standing : std::variant<standing::SignedOut, standing::SignedIn, standing::Unreachable> {
  using variant::variant;
};

// Reads the user and the orgs together and answers the standing: a 401 on
// the user forgets the session (signed out); any other failure of it is
// unreachable with its sentence, the session kept. Nothing is cached.
Result<Standing> load_standing(cloud::CloudClient& client, std::stop_token stop = {});

// Keeps the saved working org when it is among `orgs`, else takes the first
// org (or none when there is none) and saves that.
Result<Signed> choose_working_org(cloud::CloudClient& client, cloud::User user, std::vector<cloud::Org> orgs);

}  // namespace plovern_lib::account

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::account::standing::SignedOut> =
    record<plovern_lib::account::standing::SignedOut>("plovern_lib::account::standing::SignedOut",
                                                      json::closed, "");
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::standing::SignedOut);
template <>
inline constexpr auto description<plovern_lib::account::standing::Unreachable> = [] {
  using T = plovern_lib::account::standing::Unreachable;
  return record<T>("plovern_lib::account::standing::Unreachable", json::closed, "",
                   field("reason", &T::reason, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::standing::Unreachable);
// clang-format off
template <>
inline constexpr auto description<plovern_lib::account::Standing> = [] {
  namespace s = plovern_lib::account::standing;
  return tagged_union<plovern_lib::account::Standing>(
      "plovern_lib::account::Standing", "state", json::closed,
      "Where this device stands with its account, as the window and MCP see it, tagged by `state`:\n"
      "\n"
      "```text\n"
      "{\"state\":\"signed-out\"}                                   the window shows only signing in\n"
      "{\"state\":\"signed-in\",\"user\":{…},\"orgs\":[…],\"org\":\"…\"}    who, their orgs, the one worked in\n"
      "{\"state\":\"unreachable\",\"reason\":\"Plovern couldn't …\"}    a session the API couldn't confirm\n"
      "```\n"
      "\n"
      "`unreachable` still counts as signed in, so the app keeps working offline.",
      json::unit<s::SignedOut>("signed-out"), json::variant<s::SignedIn, plovern_lib::account::Signed>("signed-in"),
      json::variant<s::Unreachable>("unreachable"));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::Standing);
// clang-format on
}  // namespace plovern_core::json
