#pragma once

// The account's calls: the user, the organisations and their members, a
// sign-in's answer, creating an organisation, and choosing the one this
// computer works in.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::cloud {

enum class Role : std::uint8_t { admin, member };

struct User {
  std::string id;
  std::string email;
  std::string name;
  std::optional<std::int64_t> pictureAt;
  bool operator==(const User&) const = default;
};

struct Member {
  std::string userId;
  std::string email;
  std::string name;
  std::optional<std::int64_t> pictureAt;
  Role role = Role::member;
  std::int64_t createdAt = 0;
  bool operator==(const Member&) const = default;
};

struct Members {
  std::vector<Member> members;
};

struct Org {
  std::string id;
  std::string name;
  Role role = Role::member;
  bool operator==(const Org&) const = default;
};

struct Orgs {
  std::vector<Org> orgs;
};

struct Started {
  std::string token;
  User user;
  std::optional<std::string> orgId;
};

// GET /v1/orgs/{org}/members; every failure as its sentence (a 401 forgets).
Result<std::vector<Member>> fetch_members(CloudClient& client, std::string_view org,
                                                              std::stop_token stop = {});
std::expected<std::vector<Org>, CloudError> fetch_orgs(CloudClient& client, std::string_view token,
                                                       std::stop_token stop = {});
// decode_cloud_json made for the account's User (paths under /v1/me).
std::expected<User, CloudError> request_user_json(CloudConnection& conn, Method method, std::string path,
                                                  std::optional<plovern_core::json::Json> body,
                                                  std::optional<std::string> token,
                                                  std::stop_token stop = {});
std::expected<User, CloudError> fetch_me_for_standing(CloudClient& client, std::string_view token,
                                                      std::stop_token stop = {});
// A request its caller prepared, read as an Org / a sign-in's answer.
std::expected<Org, CloudError> read_org(CloudConnection& conn, Method method, std::string path,
                                        std::optional<plovern_core::json::Json> body,
                                        std::optional<std::string> token, std::stop_token stop = {});
// A refusal comes back as the server worded it: the password the body
// carries is the user's own, and no request body is ever logged.
std::expected<Started, CloudError> read_started_session(CloudConnection& conn, Method method,
                                                        std::string path,
                                                        std::optional<plovern_core::json::Json> body,
                                                        std::stop_token stop = {});

// Replaces the working org of the held session (none: no working org) and
// saves it, under the session lock. Signed out: nothing changes. A failed save
// puts the previous org back in memory and answers the save's text.
Result<void> set_working_org(CloudClient& client, std::optional<std::string> org);

}  // namespace plovern_lib::cloud

namespace plovern_lib::account {

// Who is signed in, as the window and MCP see it.
struct Signed {
  cloud::User user;
  std::vector<cloud::Org> orgs;
  std::optional<std::string> org;
  bool operator==(const Signed&) const = default;
};

// Reads the user and the orgs together, requires `org` among them ("You're
// not a member of that org."), makes it the working org.
Result<Signed> load_account_orgs(cloud::CloudClient& client, std::string_view org,
                                                     std::stop_token stop = {});

// "info" entry under `event`: "Working in {org}" / "Working in no org yet" /
// "Signed out", context {"org": id or null}.
void log_account_change(const cloud::CloudConnection& conn, std::string_view event, const Signed* signed_in);

// What create_org tells others: the change notifier (with the topic
// "everything") and the save of the computer's time zone.
struct CreateOrgHooks {
  std::function<void()> notify_everything;
  std::function<void()> save_time_zone;
};

// POST /v1/orgs {"name": name}, then load_account_orgs with its id.
Result<Signed> create_org(cloud::CloudClient& client, const std::string& name,
                                              const CreateOrgHooks& hooks, std::stop_token stop = {});

}  // namespace plovern_lib::account

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::Role> = enumeration<plovern_lib::cloud::Role>(
    "plovern_lib::cloud::Role", EnumFlags{.own_name = true},
    "What a member may do in an org: run it (`admin`) or work their own leads (`member`).",
    value(plovern_lib::cloud::Role::admin, "admin"), value(plovern_lib::cloud::Role::member, "member"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Role);
template <>
inline constexpr auto description<plovern_lib::cloud::User> = record<plovern_lib::cloud::User>(
    "plovern_lib::cloud::User", json::open, "An account, as the API shows it.",
    field("id", &plovern_lib::cloud::User::id, json::required),
    field("email", &plovern_lib::cloud::User::email, json::required),
    field("name", &plovern_lib::cloud::User::name, json::required,
          "What the org sees them by: \"Mira Kestel\"; their email's local part until they change it."),
    field("pictureAt", &plovern_lib::cloud::User::pictureAt, json::optional,
          "When their picture was last set (`plovern://localhost/pictures/<id>?v=<pictureAt>`);\nnull when "
          "they have none, and their initials show."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::User);
template <>
inline constexpr auto description<plovern_lib::cloud::Member> = record<plovern_lib::cloud::Member>(
    "plovern_lib::cloud::Member", json::open, "A member of an org.",
    field("userId", &plovern_lib::cloud::Member::userId, json::required),
    field("email", &plovern_lib::cloud::Member::email, json::required),
    field("name", &plovern_lib::cloud::Member::name, json::required,
          "What the org sees them by: \"Mira Kestel\"."),
    field("pictureAt", &plovern_lib::cloud::Member::pictureAt, json::optional,
          "When their picture was last set; null when their initials show."),
    field("role", &plovern_lib::cloud::Member::role, json::required),
    field("createdAt", &plovern_lib::cloud::Member::createdAt, json::required, "When they joined."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Member);
template <>
inline constexpr auto description<plovern_lib::cloud::Members> = record<plovern_lib::cloud::Members>(
    "plovern_lib::cloud::Members", json::open, "The members of an organisation.",
    field("members", &plovern_lib::cloud::Members::members, json::required, "The members."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Members);
template <>
inline constexpr auto description<plovern_lib::cloud::Org> = record<plovern_lib::cloud::Org>(
    "plovern_lib::cloud::Org", json::open, "An org the user belongs to, with their role in it.",
    field("id", &plovern_lib::cloud::Org::id, json::required),
    field("name", &plovern_lib::cloud::Org::name, json::required),
    field("role", &plovern_lib::cloud::Org::role, json::required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Org);
template <>
inline constexpr auto description<plovern_lib::cloud::Orgs> = record<plovern_lib::cloud::Orgs>(
    "plovern_lib::cloud::Orgs", json::open, "The organisations the user belongs to.",
    field("orgs", &plovern_lib::cloud::Orgs::orgs, json::required, "The organisations."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Orgs);
template <>
inline constexpr auto description<plovern_lib::cloud::Started> = record<plovern_lib::cloud::Started>(
    "plovern_lib::cloud::Started", json::open, "The answer of a sign-in.",
    field("token", &plovern_lib::cloud::Started::token, json::required, json::secret,
          "The bearer token of the new session."),
    field("user", &plovern_lib::cloud::Started::user, json::required, "The signed-in user."),
    field("orgId", &plovern_lib::cloud::Started::orgId, json::optional,
          "The organisation the server names for this session, when it names one."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Started);
template <>
inline constexpr auto description<plovern_lib::account::Signed> =
    record<plovern_lib::account::Signed>("plovern_lib::account::Signed", json::open,
                                         "Who is signed in, as the window and MCP see it: the user, their "
                                         "orgs with their role in\neach, and the one "
                                         "this device works in (`None` until they create or join one).",
                                         field("user", &plovern_lib::account::Signed::user, json::required),
                                         field("orgs", &plovern_lib::account::Signed::orgs, json::required),
                                         field("org", &plovern_lib::account::Signed::org, json::optional));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::account::Signed);
}  // namespace plovern_core::json
