#include "desktop/platform/claude_desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "testing/test_folder.h"

namespace plovern_lib {
namespace {

namespace fs = std::filesystem;

class ClaudeDesktop : public ::testing::Test {
 protected:
  ClaudeDesktop() {
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(path.parent_path());
  }
  std::string text() const {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }
  void write(std::string_view content) { std::ofstream(path, std::ios::binary) << content; }
  std::string exe() const { return (*build_mcp_server_entry())["command"].get<std::string>(); }

  testing::TestFolder home;
  fs::path path = home.path() / ".config/Claude/claude_desktop_config.json";
};

TEST_F(ClaudeDesktop, AnOutOfDateEntryIsRewrittenInItsPlace) {
  // Only the command and its arguments are brought up to date: what the user
  // added to the entry (its "env", ...) stays where it was.
  write(
      R"({"theme":"dark","mcpServers":{"a":{"command":"a"},"plovern":{"env":{"A":"1"},"command":"/old/plovern","args":["--old"],"x":1},"z":{}}})");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(refresh_claude_desktop_entry());
  Json config = Json::parse(text());
  EXPECT_EQ(
      config.dump(),
      Json::parse(
          R"({"theme":"dark","mcpServers":{"a":{"command":"a"},"plovern":{"env":{"A":"1"},"command":")" +
          exe() + R"(","args":["--mcp"],"x":1},"z":{}}})")
          .dump());
  EXPECT_TRUE(text().ends_with("}\n"));
  EXPECT_NE(text().find("\n  \"theme\""), std::string::npos);
  struct stat info {};
  ::stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ClaudeDesktop, NothingIsWrittenWithoutAnEntryOrWhenItIsCurrent) {
  const std::string cases[] = {
      R"({"mcpServers":{"a":{}}})",
      R"({"other":1})",
      R"({"mcpServers":[]})",
      R"([1,2])",
      "{not json",
      R"({"mcpServers":{"plovern":{"args":["--mcp"],"command":")" + exe() + R"("}}})",
      R"({"mcpServers":{"plovern":{"env":{"TOKEN_FILE":"/a"},"command":")" + exe() +
          R"(","args":["--mcp"]}}})",
  };
  for (const auto& content : cases) {
    write(content);
    auto outcome = refresh_claude_desktop_entry();
    EXPECT_EQ(text(), content);
    EXPECT_EQ(outcome.has_value(), content != "{not json") << content;
  }
  fs::remove(path);
  EXPECT_TRUE(refresh_claude_desktop_entry());
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ClaudeDesktop, ALinkIsWrittenThrough) {
  auto real = home.path() / "real.json";
  std::ofstream(real) << R"({"mcpServers":{"plovern":{"command":"/old"}}})";
  fs::create_symlink(real, path);
  ASSERT_TRUE(refresh_claude_desktop_entry());
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_NE(text().find(exe()), std::string::npos);
}

TEST_F(ClaudeDesktop, NoSettingsFolderAtAllMeansNotInstalledAndNothingIsMade) {
  // Not even ~/.config: Claude Desktop was never run here.
  fs::remove_all(home.path() / ".config");
  auto status = claude_desktop_status();
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->dump(), R"({"installed":false,"added":false,"current":false})");
  auto added = add_to_claude_desktop();
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(),
            "Claude Desktop does not seem to be installed. Install it from claude.ai/download, open it once, then "
            "try again.");
  auto removed = remove_from_claude_desktop();
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(removed->dump(), R"({"installed":false,"added":false,"current":false})");
  EXPECT_TRUE(refresh_claude_desktop_entry());
  EXPECT_FALSE(fs::exists(home.path() / ".config"));
  // The snippet to paste by hand needs no folder.
  auto snippet = mcp_connection();
  ASSERT_TRUE(snippet) << snippet.error();
  EXPECT_NE((*snippet)["claudeDesktop"].get<std::string>().find(exe()), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib
