/*
 * Runs the Claude Desktop configuration code on real files under a temporary home folder. The
 * tests put a file in place, call refresh, add, remove or status, then look at what is on disk:
 * the entry brought up to date, or a refused file with its bytes unchanged. The fixture redirects
 * HOME before a test body runs, so that the path looked up is the temporary one. The expected
 * command is taken from the entry the running executable builds, so it holds wherever the test
 * binary lives.
 */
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
    // An existing parent folder is what counts as installed; the configuration file itself is left
    // for the tests to make.
    fs::create_directories(path.parent_path());
  }
  std::string text() const {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // code under test reads them.
  void write(std::string_view content) { std::ofstream(path, std::ios::binary) << content; }
  std::string exe() const { return (*build_mcp_server_entry())["command"].get<std::string>(); }

  // Must stay declared before path, whose initializer uses it; both are ready when the constructor
  // body runs.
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
  // Comparing dumps instead of values makes the order of members count, while parsing first takes
  // the indentation out of the comparison.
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
  // The file is replaced by a new one renamed over it, so its mode survives only because the
  // writer copies it from the old file.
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
    // Only text that does not parse is an error; valid JSON of another shape, even an array, is a
    // success with nothing to do.
    EXPECT_EQ(outcome.has_value(), content != "{not json") << content;
  }
  fs::remove(path);
  EXPECT_TRUE(refresh_claude_desktop_entry());
  EXPECT_FALSE(fs::exists(path));
}

// Our entry, out of date, beside a member nested `depth` containers deep
// (the file's own object counted).
std::string nested_beside_entry(std::size_t depth) {
  // The file's object is one level and the brackets add depth - 1: a depth of 128 is the object
  // around 127 arrays.
  return R"({"mcpServers":{"plovern":{"command":"/old/plovern","args":["--mcp"]}},"deep":)" +
         std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST_F(ClaudeDesktop, AFileNestedPastTheReadersLimitIsLeftAsItIs) {
  const std::string laid_out =
      "Claude Desktop's config is not laid out as expected, so it was left as it is.";
  for (std::size_t depth : {128, 20'000, 100'000}) {
    SCOPED_TRACE(depth);
    const std::string content = nested_beside_entry(depth);
    write(content);
    auto refreshed = refresh_claude_desktop_entry();
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), laid_out);
    auto added = add_to_claude_desktop();
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), laid_out);
    auto removed = remove_from_claude_desktop();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), laid_out);
    // Status treats a file it cannot read as an empty object, so it still answers, with no entry
    // found.
    auto status = claude_desktop_status();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->dump(), R"({"installed":true,"added":false,"current":false})");
    EXPECT_TRUE(text() == content);
    // This is the temporary name the writer uses; reading fails before any write begins, so none
    // may appear.
    EXPECT_FALSE(fs::exists(path.string() + ".plovern"));
  }
  // One level less is read, and its entry brought up to date; so is a file
  // that starts with a byte-order mark.
  for (const auto& content : {nested_beside_entry(127), "\xEF\xBB\xBF" + nested_beside_entry(2)}) {
    write(content);
    ASSERT_TRUE(refresh_claude_desktop_entry());
    EXPECT_NE(text().find(exe()), std::string::npos);
  }
}

TEST_F(ClaudeDesktop, ItIsNeverWrittenLargerThanItIsRead) {
  const std::string laid_out =
      "Claude Desktop's config is not laid out as expected, so it was left as it is.";
  // Repeats the cap private to claude_desktop.cpp, 16,777,216 bytes; the two must change together.
  const std::size_t cap = 16u << 20;
  {
    SCOPED_TRACE("wide at the depth limit: each zero would take a line of 250 blanks");
    std::string content =
        R"({"mcpServers":{"plovern":{"command":"/old/plovern"}},"wide":)" + std::string(125, '[');
    // With the file's object at depth 0 the innermost array is at 125, so each zero is indented by
    // 252 blanks. 70,000 of them take 17,640,000 bytes, past the cap, though the compact text is
    // small enough to be read.
    for (int i = 0; i < 70'000; ++i) content += i ? ",0" : "0";
    content += std::string(125, ']') + "}";
    write(content);
    auto refreshed = refresh_claude_desktop_entry();
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), laid_out);
    EXPECT_TRUE(text() == content);
  }
  {
    SCOPED_TRACE("up to the byte the reader takes");
    // Objects, arrays, empty ones and depth, so that every part of the
    // indented form counts towards the size.
    Json config = Json::parse(
        R"({"a":[1,{"b":[],"c":{}},[[2,3]]],"mcpServers":{"x":{},"plovern":{"command":"/old"}},"pad":""})");
    config["mcpServers"]["plovern"] = *build_mcp_server_entry();
    // The extra byte is the line feed the writer adds. Each p then adds exactly one byte, so cap -
    // bare of them fill the file to the cap, and one more is refused.
    const std::size_t bare = config.dump(2).size() + 1;
    config["pad"] = std::string(cap - bare, 'p');
    ASSERT_TRUE(write_claude_desktop_config(config));
    EXPECT_EQ(fs::file_size(path), cap);
    EXPECT_TRUE(read_claude_desktop_config());
    const std::string written = text();
    config["pad"] = std::string(cap - bare + 1, 'p');
    auto over = write_claude_desktop_config(config);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), laid_out);
    // The size is checked before the temporary file is made, so a refusal leaves the previous file
    // whole.
    EXPECT_TRUE(text() == written);
  }
}

TEST_F(ClaudeDesktop, ALinkIsWrittenThrough) {
  auto real = home.path() / "real.json";
  std::ofstream(real) << R"({"mcpServers":{"plovern":{"command":"/old"}}})";
  fs::create_symlink(real, path);
  ASSERT_TRUE(refresh_claude_desktop_entry());
  // The writer resolves the link first and renames over real.json; renaming over the link's own
  // path would replace the link with a plain file.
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
  EXPECT_EQ(
      added.error(),
      "Claude Desktop does not seem to be installed. Install it from claude.ai/download, open it once, then "
      "try again.");
  // Removal succeeds where adding fails: with no file there it skips the write and only answers
  // the status.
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
