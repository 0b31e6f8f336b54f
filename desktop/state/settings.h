#pragma once

// Changing one setting of the member or of the org, storing or removing the
// org's secrets, and reading the importance levels and the Publora
// connections. A setter never reads the settings first: it sends a change
// object holding only its own key, so two setters at once never send a
// stale copy of each other's setting. Checks answer before anything is sent.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/tags.h"
#include "desktop/result.h"
#include "json/json.h"
#include "publora/connection.h"
#include "settings/importance.h"
#include "settings/model.h"
#include "settings/pace.h"

namespace plovern_lib {
class AppState;
namespace state {

// PUT /me/settings with the change; the answer is read, then dropped.
Result<void> update_member_settings(AppState& state, plovern_core::json::Json change,
                                    std::stop_token stop = {});
// PUT /settings with the change; the answer is read, then dropped.
Result<void> save_org_settings(AppState& state, plovern_core::json::Json change, std::stop_token stop = {});
// Stores the org's secret, or removes it for an empty text.
Result<void> set_org_secret(AppState& state, std::string_view name, const std::string& text,
                            std::stop_token stop = {});

Result<void> set_daily_limit(AppState& state, std::optional<std::uint32_t> limit, std::stop_token stop = {});
Result<void> set_scheduling(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_model(AppState& state, plovern_core::settings::Model model, std::stop_token stop = {});
Result<void> set_effort(AppState& state, plovern_core::settings::Effort effort, std::stop_token stop = {});
Result<void> set_auto_react(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_auto_repost(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_advanced(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_instructions(AppState& state, std::string_view text, std::stop_token stop = {});

Result<void> set_posts_per_lead(AppState& state, std::uint32_t count, std::stop_token stop = {});
Result<void> set_run_budget(AppState& state, std::uint32_t cents, std::stop_token stop = {});
Result<void> set_auto_run(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_default_owner(AppState& state, const std::optional<std::string>& user_id,
                               std::stop_token stop = {});
Result<void> set_collect_comments(AppState& state, bool on, std::stop_token stop = {});
// This build offers no mocked Publora: refused whatever is asked, and
// nothing is sent.
Result<void> set_mock_publora(AppState& state, bool on, std::stop_token stop = {});
Result<void> set_importance_levels(AppState& state, const plovern_core::settings::ImportanceLevels& levels,
                                   std::stop_token stop = {});

Result<void> set_apify_token(AppState& state, std::string_view text, std::stop_token stop = {});
// The Publora key, trimmed; an empty text removes it.
Result<void> set_publora_key(AppState& state, std::string_view text, std::stop_token stop = {});
// The LinkedIn account the member's engagements go out as, if a key of the
// org reaches it.
Result<void> set_publora_platform(AppState& state, const std::string& platform_id, std::stop_token stop = {});
// The org's tags, in the order they were added.
Result<std::vector<models::tags::Tag>> tags(AppState& state, std::stop_token stop = {});

Result<plovern_core::settings::ImportanceLevels> importance_levels(AppState& state,
                                                                   std::stop_token stop = {});
Result<std::vector<plovern_core::publora::Connection>> publora_connections(AppState& state,
                                                                           std::stop_token stop = {});

// The member's pace as the window and the agent are shown it.
plovern_core::json::Json write_pace(const plovern_core::settings::PaceNow& pace);

}  // namespace state
}  // namespace plovern_lib
