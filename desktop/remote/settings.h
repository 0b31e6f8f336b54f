#pragma once

// The member's and the organisation's settings, and the Apify token, as the
// server keeps them. Nothing is kept between calls: every reader fetches
// again, and every change is a change object holding only the changed keys.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "publora/connection.h"
#include "settings/importance.h"
#include "settings/model.h"
#include "settings/pace.h"
#include "stages/rule.h"

namespace plovern_lib::remote {

struct MemberSettings {
  std::optional<std::string> instructions;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
  std::optional<std::uint32_t> daily_limit;  // none: no limit
  bool auto_react = false;
  bool auto_repost = false;
  bool scheduling = false;
  bool advanced = false;
  std::optional<std::string> publora_platform;
  std::string time_zone;
  std::vector<std::string> folders;
  plovern_core::settings::PaceNow pace;
  bool operator==(const MemberSettings&) const = default;
};

// The saved secrets with their middles hidden; none when not saved.
struct Hints {
  std::optional<std::string> apify_token;
  std::optional<std::string> publora_key;
  std::optional<std::string> github_token;
  bool operator==(const Hints&) const = default;
};

struct OrgSettings {
  std::uint32_t run_budget_cents = 0;
  std::uint32_t posts_per_lead = 0;
  bool collect_comments = false;
  std::optional<std::uint64_t> auto_run_since;  // none: automatic runs off
  plovern_core::settings::ImportanceLevels importance;
  std::optional<std::string> default_owner_id;
  bool mock_publora = false;
  plovern_core::stages::rule::StageRule stage_rule = plovern_core::stages::rule::StageRule::DEFAULT;
  Hints secrets;
  bool operator==(const OrgSettings&) const = default;
};

// The answer of storing a secret.
struct Hint {
  std::string hint;
};
// The answer of reading the Apify token: the token itself, null when the org
// saved none.
struct Token {
  std::optional<std::string> token;
};

// The answer of the connections request.
struct Connections {
  std::vector<plovern_core::publora::Connection> connections;
};

// GET /me/settings.
Result<MemberSettings> fetch_member_settings(const cloud::OrgSession& session, std::stop_token stop = {});
// The same sent anew, joining no identical GET in flight: for an edit that
// must start from what the server holds now.
Result<MemberSettings> fetch_member_settings_afresh(const cloud::OrgSession& session,
                                                    std::stop_token stop = {});
// PUT /me/settings with the change object; the whole record as it now is.
Result<MemberSettings> save_member_settings(const cloud::OrgSession& session, plovern_core::json::Json change,
                                            std::stop_token stop = {});
// GET /settings.
Result<OrgSettings> fetch_org_settings(const cloud::OrgSession& session, std::stop_token stop = {});
// PUT /settings with the change object.
Result<OrgSettings> put_org_settings(const cloud::OrgSession& session, plovern_core::json::Json change,
                                     std::stop_token stop = {});
// GET /secrets/apify-token; none when the org saved none (a 404 with the
// server's text, or the token null).
Result<std::optional<std::string>> fetch_apify_token(const cloud::OrgSession& session,
                                                     std::stop_token stop = {});
// PUT /secrets/{name} {"value"}, or DELETE it for an empty text (a 404 there
// means no such secret was stored: removed all the same); "there is no such
// secret" for a name the path cannot take.
Result<void> send_org_secret(const cloud::OrgSession& session, std::string_view name, const std::string& text,
                             std::stop_token stop = {});
// PUT /me/settings {"timeZone": zone}, the answer not read.
Result<void> send_time_zone(const cloud::OrgSession& session, const std::string& zone,
                            std::stop_token stop = {});
// GET /publora/connections.
Result<std::vector<plovern_core::publora::Connection>> fetch_publora_connections(
    const cloud::OrgSession& session, std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::MemberSettings> = [] {
  using T = plovern_lib::remote::MemberSettings;
  return record<T>(
      "plovern_lib::remote::MemberSettings", open, "", field("instructions", &T::instructions, optional),
      field("model", &T::model, required), field("effort", &T::effort, required),
      field("dailyLimit", &T::daily_limit, optional), field("autoReact", &T::auto_react, required),
      field("autoRepost", &T::auto_repost, required), field("scheduling", &T::scheduling, required),
      field("advanced", &T::advanced, required), field("publoraPlatform", &T::publora_platform, optional),
      field("timeZone", &T::time_zone, required), field("folders", &T::folders, required),
      field("pace", &T::pace, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::MemberSettings);
template <>
inline constexpr auto description<plovern_lib::remote::Hints> = [] {
  using T = plovern_lib::remote::Hints;
  return record<T>("plovern_lib::remote::Hints", open, "", field("apifyToken", &T::apify_token, optional, secret),
                   field("publoraKey", &T::publora_key, optional, secret),
                   field("githubToken", &T::github_token, optional, secret));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Hints);
template <>
inline constexpr auto description<plovern_lib::remote::OrgSettings> = [] {
  using T = plovern_lib::remote::OrgSettings;
  return record<T>(
      "plovern_lib::remote::OrgSettings", open, "", field("runBudgetCents", &T::run_budget_cents, required),
      field("postsPerLead", &T::posts_per_lead, required),
      field("collectComments", &T::collect_comments, required),
      field("autoRunSince", &T::auto_run_since, optional), field("importance", &T::importance, required),
      field("defaultOwnerId", &T::default_owner_id, optional),
      field("mockPublora", &T::mock_publora, required), field("stageRule", &T::stage_rule, defaulted),
      field("secrets", &T::secrets, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::OrgSettings);
template <>
inline constexpr auto description<plovern_lib::remote::Hint> = [] {
  using T = plovern_lib::remote::Hint;
  return record<T>("plovern_lib::remote::Hint", open, "", field("hint", &T::hint, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Hint);
template <>
inline constexpr auto description<plovern_lib::remote::Connections> = [] {
  using T = plovern_lib::remote::Connections;
  return record<T>("plovern_lib::remote::Connections", open, "",
                   field("connections", &T::connections, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Connections);
template <>
inline constexpr auto description<plovern_lib::remote::Token> = [] {
  using T = plovern_lib::remote::Token;
  return record<T>("plovern_lib::remote::Token", open, "", field("token", &T::token, optional, secret));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Token);
}  // namespace plovern_core::json
