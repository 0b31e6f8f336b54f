/*
 * Changes and reads the settings of the member and the org. A setter checks its value, wraps it as
 * a JSON object with one key and hands it to update_member_settings or save_org_settings; the two
 * keys take set_org_secret instead. These three need an org session, send the change, and tell the
 * window of the settings topic only once the server has accepted it. The reads at the end follow
 * the same session rule but send no notice.
 */
#include "desktop/state/settings.h"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/models/publora_host.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/socials.h"
#include "desktop/state/app_state.h"
#include "desktop/state/socials.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;
using json::Json;

namespace {

// These bounds are themselves allowed: 50 a day passes and 51 is refused.
constexpr std::uint32_t most_a_day = 50;
constexpr std::uint32_t most_posts_per_lead = 30;
constexpr std::uint32_t least_budget_cents = 10;
constexpr std::uint32_t most_budget_cents = 5000;

// Two digits are kept for the cents, so 10 gives "$0.10" and 5000 gives "$50.00".
std::string dollars(std::uint32_t cents) {
  return fmt::format("${}.{:02}", cents / 100, cents % 100);
}

// A null value stays in the object as an explicit null, which is how the setters below send "no
// value"; leaving the key out would not tell the server of it.
Json one_key(std::string_view key, Json value) {
  Json change = Json::object();
  change[std::string(key)] = std::move(value);
  return change;
}

Result<void> member_setting(AppState& state, std::string_view key, Json value, std::stop_token stop) {
  return update_member_settings(state, one_key(key, std::move(value)), stop);
}

Result<void> org_setting(AppState& state, std::string_view key, Json value, std::stop_token stop) {
  return save_org_settings(state, one_key(key, std::move(value)), stop);
}

// The Apify token's own refusals, which never echo the text.
std::optional<std::string_view> check_apify_token(std::string_view token) {
  // Tested before the spaces, so a pasted link with a space in it is still called a link.
  if (token.find("://") != std::string_view::npos || token.starts_with("www."))
    return "that looks like a link, not an Apify API token";
  // Goes by code point rather than by byte, so white space that takes several bytes in UTF-8 is
  // found too.
  for (std::size_t at = 0; at < token.size();) {
    auto decoded = plovern_core::unicode::decode_at(token, at);
    // Ill-formed bytes are stepped over here, not refused.
    if (!decoded.ill_formed && plovern_core::unicode::is_white_space(decoded.code_point))
      return "an Apify API token has no spaces in it";
    // The loop ends only because each decoded step, ill-formed or not, moves `at` forward.
    at += decoded.size;
  }
  return std::nullopt;
}

}  // namespace

// Takes a change with any number of keys; the setters below pass one. Without a session or after a
// failed save the error goes back unchanged and the window hears nothing.
Result<void> update_member_settings(AppState& state, Json change, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto saved = remote::save_member_settings(*session, std::move(change), stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  state.notify_changed({Topic::settings});
  return {};
}

// The org's counterpart of update_member_settings, with the same order: session, save, notice.
Result<void> save_org_settings(AppState& state, Json change, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto saved = remote::put_org_settings(*session, std::move(change), stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  state.notify_changed({Topic::settings});
  return {};
}

// Sends the text exactly as given, so trimming and checking are up to the caller, as
// set_apify_token and set_publora_key do. The notice names only the topic and never carries the
// secret.
Result<void> set_org_secret(AppState& state, std::string_view name, const std::string& text,
                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto sent = remote::send_org_secret(*session, name, text, stop);
  if (!sent) return sent;
  state.notify_changed({Topic::settings});
  return {};
}

// Nullopt turns the limit off and is sent as null. Zero is refused rather than read as "off", so
// {"dailyLimit":50} and {"dailyLimit":null} are both possible but {"dailyLimit":0} is not.
Result<void> set_daily_limit(AppState& state, std::optional<std::uint32_t> limit, std::stop_token stop) {
  if (limit && *limit == 0)
    return std::unexpected(std::string("the limit is at least 1 a day: turn it off for no limit"));
  if (limit && *limit > most_a_day)
    return std::unexpected(fmt::format("the limit is at most {} a day per person", most_a_day));
  return member_setting(state, "dailyLimit", limit ? Json(*limit) : Json(nullptr), stop);
}

Result<void> set_scheduling(AppState& state, bool on, std::stop_token stop) {
  return member_setting(state, "scheduling", on, stop);
}
Result<void> set_model(AppState& state, plovern_core::settings::Model model, std::stop_token stop) {
  return member_setting(state, "model", json::to_json(model), stop);
}
Result<void> set_effort(AppState& state, plovern_core::settings::Effort effort, std::stop_token stop) {
  return member_setting(state, "effort", json::to_json(effort), stop);
}
Result<void> set_auto_react(AppState& state, bool on, std::stop_token stop) {
  return member_setting(state, "autoReact", on, stop);
}
Result<void> set_auto_repost(AppState& state, bool on, std::stop_token stop) {
  return member_setting(state, "autoRepost", on, stop);
}
Result<void> set_advanced(AppState& state, bool on, std::stop_token stop) {
  return member_setting(state, "advanced", on, stop);
}
// Text of nothing but white space clears the instructions with null, so an empty string is never
// stored through here.
Result<void> set_instructions(AppState& state, std::string_view text, std::stop_token stop) {
  auto trimmed = plovern_core::unicode::trim(text);
  return member_setting(state, "instructions", trimmed.empty() ? Json(nullptr) : Json(std::string(trimmed)),
                        stop);
}

// Accepts 1 to 30, both included, and refuses the rest before any request.
Result<void> set_posts_per_lead(AppState& state, std::uint32_t count, std::stop_token stop) {
  if (count == 0) return std::unexpected(std::string("a run collects at least 1 post per lead"));
  if (count > most_posts_per_lead)
    return std::unexpected(fmt::format("a run collects at most {} posts per lead", most_posts_per_lead));
  return org_setting(state, "postsPerLead", count, stop);
}
// Works in cents throughout and shows dollars only in the sentences: 9 is refused with "$0.10" and
// 5001 with "$50.00".
Result<void> set_run_budget(AppState& state, std::uint32_t cents, std::stop_token stop) {
  if (cents < least_budget_cents)
    return std::unexpected(fmt::format("the run budget is at least {} a run", dollars(least_budget_cents)));
  if (cents > most_budget_cents)
    return std::unexpected(fmt::format("the run budget is at most {} a run", dollars(most_budget_cents)));
  return org_setting(state, "runBudgetCents", cents, stop);
}
Result<void> set_auto_run(AppState& state, bool on, std::stop_token stop) {
  return org_setting(state, "autoRun", on, stop);
}
// Nullopt sends null for no default owner. The id is not checked here, so an unknown one is for
// the server to judge.
Result<void> set_default_owner(AppState& state, const std::optional<std::string>& user_id,
                               std::stop_token stop) {
  return org_setting(state, "defaultOwnerId", user_id ? Json(*user_id) : Json(nullptr), stop);
}
Result<void> set_collect_comments(AppState& state, bool on, std::stop_token stop) {
  return org_setting(state, "collectComments", on, stop);
}
// The levels travel together as one value under one key, so a caller that changes one level has to
// pass the others along as well.
Result<void> set_importance_levels(AppState& state, const plovern_core::settings::ImportanceLevels& levels,
                                   std::stop_token stop) {
  return org_setting(state, "importance", json::to_json(levels), stop);
}

// Refuses whatever it is given, without touching the state or the network.
Result<void> set_mock_publora(AppState&, bool, std::stop_token) {
  return std::unexpected(std::string("A mocked Publora is for the dev build only."));
}

Result<void> set_apify_token(AppState& state, std::string_view text, std::stop_token stop) {
  // Trimming comes before the check, so white space around a pasted token is dropped and only
  // white space inside it is refused. Blank text passes the check and is sent as an empty string.
  auto token = plovern_core::unicode::trim(text);
  // The error is built in place because a string_view does not turn into the result's std::string
  // implicitly.
  if (auto refused = check_apify_token(token)) return Result<void>(std::unexpect, *refused);
  return set_org_secret(state, "apify-token", std::string(token), stop);
}

Result<void> set_publora_key(AppState& state, std::string_view text, std::stop_token stop) {
  auto key = plovern_core::unicode::trim(text);
  if (auto refused = remote::socials::check_publora_key_text(key))
    return std::unexpected(std::move(*refused));
  return set_org_secret(state, "publora-key", std::string(key), stop);
}

// Asks for the LinkedIn accounts the org's keys reach before saving, so an id that none of them
// reaches is never stored. If that request fails, nothing is saved and its error is returned.
Result<void> set_publora_platform(AppState& state, const std::string& platform_id, std::stop_token stop) {
  auto accounts =
      fetch_publora_accounts(state, {.platform = plovern_core::channels::Platform::linkedin}, stop);
  if (!accounts) return std::unexpected(std::move(accounts.error()));
  // An empty list of accounts gives false, so the platform is refused then too.
  const bool reached = std::any_of(accounts->begin(), accounts->end(),
                                   [&](const auto& account) { return account.platform_id == platform_id; });
  if (!reached)
    return std::unexpected(
        fmt::format("no key of the org reaches the LinkedIn account {}: connect it on {}",
                    platform_id, models::publora_web_host));
  return member_setting(state, "publoraPlatform", platform_id, stop);
}

Result<std::vector<models::tags::Tag>> tags(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::tags::fetch_tags(*session, stop);
}

// Fetches the org's settings as a whole and hands out only the importance levels.
Result<plovern_core::settings::ImportanceLevels> importance_levels(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto settings = remote::fetch_org_settings(*session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  return std::move(settings->importance);
}

Result<std::vector<plovern_core::publora::Connection>> publora_connections(AppState& state,
                                                                           std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_publora_connections(*session, stop);
}

Json write_pace(const plovern_core::settings::PaceNow& pace) {
  return json::to_json(pace);
}

}  // namespace plovern_lib::state
