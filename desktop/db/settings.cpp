/*
 * Turns the text rows of the settings table into typed values and writes one of them back. The
 * readers go through read_setting, which takes the database's lock for a single SELECT and tells a
 * failed query from a missing row. Flags fall back to a default on a missing or unknown text, and
 * numbers must parse whole. A change of the start at login goes to the login item first, then to
 * the table, then to the notifier.
 */
#include "desktop/db/settings.h"

#include <array>
#include <charconv>
#include <limits>

#include "desktop/result.h"

namespace plovern_lib::db {

namespace {

// The order must follow SettingKey, whose number is the index here; an entry in the wrong place
// makes settings read each other's rows.
constexpr std::array<std::string_view, 18> key_texts = {
    "apify-token",       "launch-at-login", "publora-key", "publora-platform", "instructions",
    "collect-comments",  "auto-react",      "auto-repost", "advanced",         "auto-run",
    "daily-limit",       "scheduling",      "model",       "effort",           "importance-high",
    "importance-medium", "importance-low",  "run-budget",
};

// Answers other only for exactly other_word, and absent for a missing row or any other text, so
// "True" in a setting read by read_on_flag is false.
Result<bool> read_flag(Database& db, SettingKey key, bool absent, std::string_view other_word, bool other) {
  auto value = read_setting(db, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return absent;
  return **value == other_word ? other : absent;
}

// Only "true" is true.
Result<bool> read_on_flag(Database& db, SettingKey key) {
  return read_flag(db, key, false, "true", true);
}
// Only "false" is false.
Result<bool> read_off_flag(Database& db, SettingKey key) {
  return read_flag(db, key, true, "false", false);
}

template <class T>
std::optional<T> parse_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  T out{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Only digits are left by now, so what fails here is a number too large for T, such as
  // "4294967296" for 32 bits.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace

std::string_view setting_key_text(SettingKey key) {
  return key_texts[static_cast<std::size_t>(key)];
}

// One plus sign is dropped: "+5" is 5, while "++5", "+" and "-0" are no number.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_digits<std::uint32_t>(text);
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Read unsigned, because the smallest value has a magnitude one above the largest:
  // 9223372036854775808 against 9223372036854775807.
  auto magnitude = parse_digits<std::uint64_t>(text);
  if (!magnitude) return std::nullopt;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
  }
  if (*magnitude > max + 1) return std::nullopt;
  // This magnitude does not fit a positive int64, so it can't be cast and then negated like the
  // rest.
  if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(*magnitude);
}

Result<std::optional<std::string>> read_setting(Database& db, SettingKey key) {
  return db.with([&](Connection& connection) -> Result<std::optional<std::string>> {
    auto stmt = connection.prepare("SELECT value FROM settings WHERE key = ?1");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto b = stmt->bind(1, setting_key_text(key)); !b) return std::unexpected(b.error());
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<std::string>{};
    // The string is built while the statement and the lock are still held.
    return std::optional<std::string>{stmt->column_text(0)};
  });
}

Result<plovern_core::settings::ImportanceLevels> read_importance_levels(Database& db) {
  plovern_core::settings::ImportanceLevels levels;
  auto high = read_setting(db, SettingKey::importance_high);
  if (!high) return std::unexpected(high.error());
  auto medium = read_setting(db, SettingKey::importance_medium);
  if (!medium) return std::unexpected(medium.error());
  auto low = read_setting(db, SettingKey::importance_low);
  if (!low) return std::unexpected(low.error());
  levels.high = std::move(*high);
  levels.medium = std::move(*medium);
  levels.low = std::move(*low);
  return levels;
}

Result<std::optional<std::uint32_t>> read_daily_limit(Database& db) {
  auto value = read_setting(db, SettingKey::daily_limit);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<std::uint32_t>{};
  // A text that is no number, such as "abc", gives the same empty answer as a missing row, while
  // "0" gives 0.
  return parse_u32(**value);
}

Result<bool> read_auto_react(Database& db) {
  return read_on_flag(db, SettingKey::auto_react);
}
Result<bool> read_auto_repost(Database& db) {
  return read_on_flag(db, SettingKey::auto_repost);
}
Result<bool> read_advanced(Database& db) {
  return read_on_flag(db, SettingKey::advanced);
}
Result<bool> read_scheduling(Database& db) {
  return read_off_flag(db, SettingKey::scheduling);
}
Result<bool> read_launch_at_login(Database& db) {
  return read_off_flag(db, SettingKey::launch_at_login);
}

Result<> save_launch_at_login(Database& db, bool on) {
  return db.with([&](Connection& connection) -> Result<> {
    // The key is spelled out here and must equal its entry in key_texts, or read_launch_at_login
    // would not find the value saved.
    auto stmt = connection.prepare(
        "INSERT INTO settings (key, value) VALUES ('launch-at-login', ?1) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto b = stmt->bind(1, std::string_view(on ? "true" : "false")); !b) return std::unexpected(b.error());
    return stmt->run();
  });
}

// A failed switch leaves the table as it was, and a failed save sends no notice. Both callbacks
// run outside with(), so this function does not hold the database's lock across them, and the new
// value is already stored when the notice goes out.
plovern_lib::Result<void> set_launch_at_login(Database& db, bool on, const LoginItemSwitch& login_item,
                                                     const ChangeNotifier& notify) {
  if (auto switched = login_item(on); !switched) return std::unexpected(switched.error());
  if (auto saved = save_launch_at_login(db, on); !saved)
    return std::unexpected("the database failed: " + saved.error().message);
  notify({settings_topic});
  return {};
}

}  // namespace plovern_lib::db
