#pragma once

// The account's own calls, made with its token alone: the working org is
// neither read nor needed, and who may do what is the server's to decide.
// Each takes the client, fails "You're signed out. Sign in again." without
// a token, and forgets the session on a 401. An id the path cannot take
// answers the call's own sentence and sends nothing.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/account.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {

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

namespace remote::user {

// PUT /v1/me with the change as written: the user as they now are.
Result<cloud::User> send_account_change(cloud::CloudClient& client, plovern_core::json::Json change,
                                        std::stop_token stop = {});
// PUT /v1/me/password {current, password}.
Result<void> send_password_change(cloud::CloudClient& client, const std::string& current,
                                  const std::string& password, std::stop_token stop = {});
// PUT /v1/me/picture with the JPEG's bytes.
Result<cloud::User> send_picture(cloud::CloudClient& client, std::string jpeg, std::stop_token stop = {});
// DELETE /v1/sessions/current when a token is kept; the answer is not read.
void send_sign_out(cloud::CloudClient& client, std::stop_token stop = {});

// GET /v1/sessions.
Result<std::vector<plovern_lib::account::Session>> fetch_sessions(cloud::CloudClient& client,
                                                                  std::stop_token stop = {});
// DELETE /v1/sessions/{id}; "there is no such session".
Result<void> send_end_session(cloud::CloudClient& client, const std::string& id, std::stop_token stop = {});
// GET /v1/orgs/{org}/invitations; "there is no such org".
Result<std::vector<Invitation>> fetch_invitations(cloud::CloudClient& client, const std::string& org,
                                                  std::stop_token stop = {});
// POST /v1/orgs/{org}/invitations {email, role}; "there is no such org".
Result<Made> send_invite(cloud::CloudClient& client, const std::string& org, const std::string& email,
                         cloud::Role role, std::stop_token stop = {});
// DELETE /v1/orgs/{org}/invitations/{id}; "there is no such invitation".
Result<void> send_revoke_invitation(cloud::CloudClient& client, const std::string& org, const std::string& id,
                                    std::stop_token stop = {});
// DELETE /v1/orgs/{org}/members/{user}; "there is no such member".
Result<void> send_remove_member(cloud::CloudClient& client, const std::string& org, const std::string& user,
                                std::stop_token stop = {});
// PUT /v1/orgs/{org}/members/{user} {role}; "there is no such member".
Result<void> send_member_role(cloud::CloudClient& client, const std::string& org, const std::string& user,
                              cloud::Role role, std::stop_token stop = {});

}  // namespace remote::user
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
}  // namespace plovern_core::json
