#pragma once

// Starting sessions: signing in with email and password, keeping the
// session a sign-in or a new account started, looking an invitation code up
// and accepting one while signed in.

#include <optional>
#include <stop_token>
#include <string>

#include "desktop/cloud/account.h"
#include "desktop/result.h"

namespace plovern_lib::account {

// An org named in an invitation.
struct OrgNamed {
  std::string id;
  std::string name;
  bool operator==(const OrgNamed&) const = default;
};

// What an invitation code is for.
struct Invited {
  std::string email;
  std::optional<OrgNamed> org;
  std::optional<cloud::Role> role;
  bool hasAccount = false;
  bool operator==(const Invited&) const = default;
};

// POST /v1/sessions {email, password, device}, then keep_started_session.
Result<Signed> start_session(cloud::CloudClient& client, const std::string& email,
                             const std::string& password, std::stop_token stop = {});
// Saves the new session first, then holds it, then reads the orgs and
// chooses the working org among them.
Result<Signed> keep_started_session(cloud::CloudClient& client, cloud::Started started,
                                    std::stop_token stop = {});
// POST /v1/invitations/lookup {code}, without a token.
Result<Invited> look_up_invitation_code(cloud::CloudClient& client, const std::string& code,
                                        std::stop_token stop = {});
// POST /v1/invitations/accept {code} with the token, then enters the joined org.
Result<Signed> accept_invitation_code(cloud::CloudClient& client, const std::string& code,
                                      std::stop_token stop = {});
// POST /v1/accounts {code, password, device}: a new account for an invitation,
// kept as a sign-in.
Result<Signed> create_invited_account(cloud::CloudClient& client, const std::string& code,
                                      const std::string& password, std::stop_token stop = {});

}  // namespace plovern_lib::account

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::account::OrgNamed> = [] {
  using T = plovern_lib::account::OrgNamed;
  return record<T>("plovern_lib::account::OrgNamed", json::open, "An org named in an invitation.",
                   field("id", &T::id, json::required), field("name", &T::name, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::OrgNamed);
template <>
inline constexpr auto description<plovern_lib::account::Invited> = [] {
  using T = plovern_lib::account::Invited;
  return record<T>("plovern_lib::account::Invited", json::open, "What an invitation code is for.",
                   field("email", &T::email, json::required), field("org", &T::org, json::optional),
                   field("role", &T::role, json::optional),
                   field("hasAccount", &T::hasAccount, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::Invited);
}  // namespace plovern_core::json
