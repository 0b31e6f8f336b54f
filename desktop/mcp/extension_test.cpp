// The extension tools over a carried extension folder and a temporary
// Downloads folder: the versions reported, and the copy saved and replaced.
#include "desktop/mcp/extension.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/mcp/tool_test_support.h"
#include "testing/test_folder.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

using plovern_lib::testing::read_text;

void put(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ExtensionTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    state->extension.folder = home.path() / "resources" / "extension";
    state->extension.downloads = home.path() / "Downloads";
    put(state->extension.folder / "manifest.json", R"({"name":"Plovern","version":"1.2.0"})");
    put(state->extension.folder / "panel" / "panel.js", "panel();");
  }
  fs::path saved() const { return state->extension.downloads / "Plovern Extension"; }
  testing::TestFolder home;
};

TEST_F(ExtensionTools, VersionsReportedAndCompared) {
  struct Case {
    std::string reported, answer;
    std::size_t told;  // notifications so far
  };
  const Case cases[] = {
      // The first report notifies even when it is the carried version; a repeat does not.
      {"1.2.0", R"({"bundled":"1.2.0","installed":"1.2.0","current":true})", 1},
      {"1.2.0", R"({"bundled":"1.2.0","installed":"1.2.0","current":true})", 1},
      {"1.2", R"({"bundled":"1.2.0","installed":"1.2","current":false})", 2},
      {"", R"({"bundled":"1.2.0","installed":"","current":false})", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask("check_extension", Json({{"version", c.reported}}).dump()), c.answer) << c.reported;
    EXPECT_EQ(window().size(), c.told) << c.reported;
  }
  EXPECT_EQ(window().front(), R"(monitor-changed ["settings"])");
  EXPECT_TRUE(ask("check_extension", R"({"version":"1","extra":1})").starts_with("rpc -32602"));
  put(state->extension.folder / "manifest.json", R"({"version":3})");
  EXPECT_EQ(ask("check_extension", R"({"version":"1.2.0"})"), R"({"bundled":null,"installed":"1.2.0","current":false})");
}

TEST_F(ExtensionTools, SavedCopyReplacedOnlyWhenOurs) {
  const std::string steps = "Saved to " + saved().string() + ". In Chrome: open chrome://extensions";
  EXPECT_TRUE(ask("download_chrome_extension").find(steps) != std::string::npos);
  EXPECT_EQ(read_text(saved() / "panel" / "panel.js"), "panel();");
  // The second download replaces the first whole: a file gone from the carried folder goes.
  put(saved() / "stale.js", "old");
  put(state->extension.folder / "panel" / "panel.js", "panel(2);");
  EXPECT_TRUE(ask("download_chrome_extension").find(steps) != std::string::npos);
  EXPECT_EQ(read_text(saved() / "panel" / "panel.js"), "panel(2);");
  EXPECT_FALSE(fs::exists(saved() / "stale.js"));
  for (const auto& entry : fs::directory_iterator(state->extension.downloads))
    EXPECT_EQ(entry.path().filename(), "Plovern Extension");  // nothing left beside it

  // A foreign folder of that name stays as it is.
  fs::remove_all(saved());
  put(saved() / "manifest.json", R"({"name":"Other","version":"9"})");
  EXPECT_EQ(ask("download_chrome_extension"), "error: could not save the Chrome extension: " + saved().string() +
                                                   " already holds something else; move it, then try again");
  EXPECT_EQ(read_text(saved() / "manifest.json"), R"({"name":"Other","version":"9"})");
  fs::remove_all(saved());
  put(saved() / "notes.txt", "mine");
  EXPECT_TRUE(ask("download_chrome_extension").find("already holds something else") != std::string::npos);
  EXPECT_EQ(read_text(saved() / "notes.txt"), "mine");

  // None carried.
  fs::remove_all(state->extension.folder);
  EXPECT_EQ(ask("download_chrome_extension"),
            "error: could not save the Chrome extension: this build of Plovern has no Chrome extension in it");
  EXPECT_EQ(ask("check_extension", R"({"version":"1.2.0"})"), R"({"bundled":null,"installed":"1.2.0","current":false})");
}

TEST_F(ExtensionTools, AFailedCopyLeavesTheEarlierOne) {
  ASSERT_TRUE(ask("download_chrome_extension").starts_with("{"));
  // A carried link to nothing stops the copy part-way.
  fs::create_symlink(home.path() / "nowhere", state->extension.folder / "unreadable.js");
  EXPECT_TRUE(ask("download_chrome_extension").starts_with("error: could not save the Chrome extension: "));
  EXPECT_EQ(read_text(saved() / "panel" / "panel.js"), "panel();");
  EXPECT_FALSE(fs::exists(saved() / "unreadable.js"));
  std::size_t beside = 0;
  for (const auto& entry : fs::directory_iterator(state->extension.downloads)) beside += entry.is_directory();
  EXPECT_EQ(beside, 1u);
}

TEST_F(ExtensionTools, LaunchAtLoginGoesToTheApplicationsSwitch) {
  EXPECT_EQ(ask("set_launch_at_login", R"({"enabled":"yes"})").substr(0, 10), "rpc -32602");
  // This state has no login item: the application's own sentence comes back.
  EXPECT_EQ(ask("set_launch_at_login", R"({"enabled":true})"), "error: could not read the login item: none here");
}

}  // namespace
}  // namespace plovern_lib::mcp
