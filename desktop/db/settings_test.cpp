/*
 * Checks how stored setting texts are read back and how the launch-at-login choice is saved, with
 * a separate LiveDatabase for each test. Raw words go in through `t.set` and come out through the
 * readers, so missing rows, odd spellings and out-of-range numbers are covered as well as good
 * values. The last test hands set_launch_at_login callbacks that record their calls, which lets it
 * follow the sequence of switching, saving and notifying, and stop that sequence at two different
 * points.
 */
#include "desktop/db/settings.h"

#include <gtest/gtest.h>

#include "desktop/db/db_test_support.h"
#include "desktop/result.h"
#include "testing/test_folder.h"

namespace plovern_lib::db {
namespace {

TEST(Settings, KeysAreTheTablesWords) {
  testing::LiveDatabase t;
  // The cast needs the enumerators to run from 0 to 17 without gaps; a key added at the end stays
  // untested until this bound is raised.
  for (int k = 0; k < 18; ++k) {
    auto key = static_cast<SettingKey>(k);
    // The table's CHECK allows every key (with a value each allows).
    std::string_view value = key == SettingKey::model        ? "claude-haiku-5-5"
                             : key == SettingKey::effort     ? "max"
                             : key == SettingKey::run_budget ? "100"
                                                             : "v";
    t.set(setting_key_text(key), value);
    auto read = read_setting(t.db, key);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value_or("none"), value) << setting_key_text(key);
  }
  // The loop takes each key's text from setting_key_text itself, so only these literals pin the
  // spelling, with hyphens where the enumerators have underscores.
  EXPECT_EQ(setting_key_text(SettingKey::apify_token), "apify-token");
  EXPECT_EQ(setting_key_text(SettingKey::run_budget), "run-budget");
  EXPECT_EQ(setting_key_text(SettingKey::importance_medium), "importance-medium");
}

TEST(Settings, FlagsReadTheirExactWords) {
  struct Case {
    std::optional<std::string> stored;
    bool launch_at_login;  // and scheduling: only "false" is off
    bool auto_react;       // and auto-repost, advanced: only "true" is on
  };
  // Matching is exact and case-sensitive, and any other word acts like a missing row: "FALSE"
  // leaves launch at login on, and "True" leaves auto-react off.
  const Case cases[] = {
      {std::nullopt, true, false}, {"false", false, false}, {"FALSE", true, false}, {"no", true, false},
      {"0", true, false},          {"true", true, true},    {"True", true, false},  {"", true, false},
  };
  testing::LiveDatabase t;
  for (const auto& c : cases) {
    // Removes the previous case's rows, so that a case with nothing stored sees no row wherever it
    // stands in the list.
    ASSERT_TRUE(t.db.exec("DELETE FROM settings"));
    if (c.stored)
      for (const char* key : {"launch-at-login", "scheduling", "auto-react", "auto-repost", "advanced"})
        t.set(key, *c.stored);
    const std::string name = c.stored.value_or("(absent)");
    EXPECT_EQ(*read_launch_at_login(t.db), c.launch_at_login) << name;
    EXPECT_EQ(*read_scheduling(t.db), c.launch_at_login) << name;
    EXPECT_EQ(*read_auto_react(t.db), c.auto_react) << name;
    EXPECT_EQ(*read_auto_repost(t.db), c.auto_react) << name;
    EXPECT_EQ(*read_advanced(t.db), c.auto_react) << name;
  }
}

TEST(Settings, DailyLimitReadsADecimalNumber) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::uint32_t> limit;
  };
  // 4294967295 is the largest 32-bit value; one more gives none instead of wrapping to 0. Leading
  // zeros stay decimal, and spaces, a fraction or a second sign reject the whole text.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"3", 3},
      {"+3", 3},
      {"007", 7},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"3 ", std::nullopt},
      {" 3", std::nullopt},
      {"3.0", std::nullopt},
      {"++3", std::nullopt},
  };
  testing::LiveDatabase t;
  for (const auto& c : cases) {
    ASSERT_TRUE(t.db.exec("DELETE FROM settings"));
    if (c.stored) t.set("daily-limit", *c.stored);
    auto read = read_daily_limit(t.db);
    // Malformed text is not a failure: the read succeeds and holds no limit, just as for a missing
    // row.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.limit) << c.stored.value_or("(absent)");
  }
}

TEST(Settings, ImportanceLevelsReadEachKey) {
  testing::LiveDatabase t;
  auto none = read_importance_levels(t.db);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, plovern_core::settings::ImportanceLevels{});
  t.set("importance-high", "Launches");
  t.set("importance-low", "Job posts");
  auto some = read_importance_levels(t.db);
  ASSERT_TRUE(some);
  EXPECT_EQ(some->high, "Launches");
  EXPECT_EQ(some->medium, std::nullopt);
  EXPECT_EQ(some->low, "Job posts");
}

TEST(Settings, LaunchAtLoginIsSwitchedThenSaved) {
  testing::LiveDatabase t;
  std::vector<bool> switched;
  std::vector<cloud::Topics> told;
  auto login_item = [&](bool on) -> plovern_lib::Result<void> {
    switched.push_back(on);
    return {};
  };
  auto notify = [&](const cloud::Topics& topics) { told.push_back(topics); };
  ASSERT_TRUE(set_launch_at_login(t.db, false, login_item, notify));
  ASSERT_TRUE(set_launch_at_login(t.db, true, login_item, notify));
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));
  EXPECT_EQ(told, (std::vector<cloud::Topics>{{cloud::Topic::settings}, {cloud::Topic::settings}}));
  EXPECT_EQ(*read_launch_at_login(t.db), true);
  // A missing row also reads as true, so the check above can't prove that anything was saved. The
  // count does, and shows that the second save replaced the first row.
  auto rows = t.query_int("SELECT count(*) FROM settings WHERE key = 'launch-at-login'");
  EXPECT_EQ(*rows, 1);

  // The system refusing saves nothing and tells nobody.
  auto refused = set_launch_at_login(
      t.db, false,
      [](bool) -> plovern_lib::Result<void> { return std::unexpected("no autostart folder"); },
      notify);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no autostart folder");
  // The refused call asked for false, so a stored true means the save was never reached.
  EXPECT_EQ(*read_launch_at_login(t.db), true);
  EXPECT_EQ(told.size(), 2u);

  // Saving failing after the switch answers the database's sentence.
  ASSERT_TRUE(t.db.exec("DROP TABLE settings"));
  auto failed = set_launch_at_login(t.db, false, login_item, notify);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the database failed: no such table: settings");
  // The recorder last held true, and the refused call used another lambda, so this false comes
  // from the failed call: the switch is not undone when saving fails.
  EXPECT_EQ(switched.back(), false);
}

}  // namespace
}  // namespace plovern_lib::db
