#pragma once

// This computer's settings: the `settings` table, one text value per key.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/topics.h"
#include "desktop/db/database.h"
#include "desktop/platform/autostart.h"
#include "desktop/result.h"
#include "settings/importance.h"

namespace plovern_lib::db {

// The 18 keys, in their order; the number of each is its place.
enum class SettingKey : std::uint8_t {
  apify_token,
  launch_at_login,
  publora_key,
  publora_platform,
  instructions,
  collect_comments,
  auto_react,
  auto_repost,
  advanced,
  auto_run,
  daily_limit,
  scheduling,
  model,
  effort,
  importance_high,
  importance_medium,
  importance_low,
  run_budget,
};

// The key as the table stores it: "apify-token" ...
std::string_view setting_key_text(SettingKey key);

// The stored value, none when the key has no row.
Result<std::optional<std::string>> read_setting(Database& db, SettingKey key);

// Typed readers; a value that does not read as the type gives the default.
Result<plovern_core::settings::ImportanceLevels> read_importance_levels(Database& db);
Result<std::optional<std::uint32_t>> read_daily_limit(Database& db);
Result<bool> read_auto_react(Database& db);
Result<bool> read_auto_repost(Database& db);
Result<bool> read_advanced(Database& db);
Result<bool> read_scheduling(Database& db);
Result<bool> read_launch_at_login(Database& db);

Result<> save_launch_at_login(Database& db, bool on);

// A decimal number with an optional leading "+", digits only, within 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view text);
// The same with an optional leading "+" or "-", within signed 64 bits.
std::optional<std::int64_t> parse_i64(std::string_view text);

// Switches the login item, then saves the choice and tells the window that
// the settings changed (kind 8). The login item failing saves nothing.
using cloud::ChangeNotifier;
plovern_lib::Result<void> set_launch_at_login(Database& db, bool on, const LoginItemSwitch& login_item,
                                                     const ChangeNotifier& notify);

inline constexpr cloud::Topic settings_topic = cloud::Topic::settings;

}  // namespace plovern_lib::db
