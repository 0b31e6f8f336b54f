#include "desktop/agent/install.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_folder.h"
#include "json/record.h"
#include "testing/fake_claude.h"

namespace plovern_lib::agent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plovern_testing::FakeClaude;
namespace fake = plovern_testing::fake;

// Makes a file along with its parent folders. It is not marked executable, which is enough here
// because the search asks only for a regular file.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
}

TEST(FindClaude, Candidates) {
  testing::TestFolder t;
  const auto a = t.path() / "a", b = t.path() / "b", home = t.path() / "home";
  const auto local = home / ".local" / "bin" / "claude";
  // Each case lists what to create on disk, the PATH to search and the path expected; with_home
  // decides whether the home folder is passed at all.
  const struct {
    const char* name;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::vector<std::pair<fs::path, fs::path>> links;  // link, target
    std::string path_variable;
    bool with_home;
    std::optional<fs::path> found;
  } cases[] = {
      {"the first PATH folder that has it",
       {a / "claude", b / "claude"},
       {},
       {},
       a.string() + ":" + b.string(),
       true,
       a / "claude"},
      {"PATH before the home folder",
       {b / "claude", local},
       {},
       {},
       a.string() + ":" + b.string(),
       true,
       b / "claude"},
      {"then ~/.local/bin", {local}, {}, {}, a.string() + ":" + b.string(), true, local},
      {"no home folder, no ~/.local/bin", {local}, {}, {}, a.string(), false, std::nullopt},
      {"no PATH", {local}, {}, {}, "", true, local},
      {"a folder named claude is passed over",
       {b / "claude"},
       {a / "claude"},
       {},
       a.string() + ":" + b.string(),
       true,
       b / "claude"},
      {"a link to a file counts",
       {t.path() / "real"},
       {},
       {{a / "claude", t.path() / "real"}},
       a.string(),
       true,
       a / "claude"},
      {"a dangling link does not",
       {},
       {},
       {{a / "claude", t.path() / "gone"}},
       a.string(),
       true,
       std::nullopt},
      {"empty entries are not the current folder", {}, {}, {}, "::", true, std::nullopt},
      {"nowhere", {}, {}, {}, a.string(), true, std::nullopt},
  };
  for (const auto& c : cases) {
    // The cases share these paths, so what the last one left is removed first. Otherwise a claude
    // file from one case would be found in the next. Removing a path that does not exist is no
    // error.
    for (const auto& p : {a, b, home, t.path() / "real"}) fs::remove_all(p);
    for (const auto& f : c.files) touch(f);
    for (const auto& d : c.folders) fs::create_directories(d);
    // Links come last, once the files they may point at exist. The target "gone" is never created,
    // which makes that link dangle.
    for (const auto& [link, target] : c.links) {
      fs::create_directories(link.parent_path());
      fs::create_symlink(target, link);
    }
    EXPECT_EQ(find_claude_in(c.path_variable, c.with_home ? std::optional(home) : std::nullopt), c.found)
        << c.name;
  }
}

// Asks the same question three times while the file appears and goes again, so an answer kept from
// an earlier call would fail.
TEST(FindClaude, NothingIsRemembered) {
  testing::TestFolder t;
  // A PATH of one folder with no colon, which also exercises the last-entry branch of the search.
  const auto path = t.path().string();
  EXPECT_EQ(find_claude_in(path, std::nullopt), std::nullopt);
  touch(t.path() / "claude");
  EXPECT_EQ(find_claude_in(path, std::nullopt), t.path() / "claude");
  fs::remove(t.path() / "claude");
  EXPECT_EQ(find_claude_in(path, std::nullopt), std::nullopt);
}

TEST(ClaudeCodeStatus, AsksVersionThenSignIn) {
  // The version and auth scripts drive one probe each, and status is the combined result. Each
  // malformed sign-in answer must leave signed_in false: a text in place of a boolean, trailing
  // text, a repeated member or a missing one.
  const struct {
    const char* name;
    std::vector<std::string> version, auth;
    ClaudeCodeStatus status;
  } cases[] = {
      {"both answer",
       {fake::raw("2.1.3 (Claude Code)\n")},
       {fake::out(R"({"loggedIn":true,"authMethod":"claude.ai"})")},
       {"2.1.3 (Claude Code)", true}},
      {"signed out", {fake::raw("  2.1.3\r\n")}, {fake::out(R"({"loggedIn":false})")}, {"2.1.3", false}},
      {"a failing version run still asks the sign-in",
       {fake::raw("2.1.3\n"), fake::exit(1)},
       {fake::out(R"({"loggedIn":true})")},
       {std::nullopt, true}},
      {"an empty version", {fake::raw(" \n")}, {fake::out(R"({"loggedIn":true})")}, {std::nullopt, true}},
      {"a version that is not UTF-8", {fake::raw("2.1\xFF\n")}, {}, {std::nullopt, false}},
      {"loggedIn as a text", {}, {fake::out(R"({"loggedIn":"true"})")}, {std::nullopt, false}},
      {"not JSON", {}, {fake::out("Logged in as ana@example.com")}, {std::nullopt, false}},
      {"text after the value", {}, {fake::out(R"({"loggedIn":true} and more)")}, {std::nullopt, false}},
      {"a member twice", {}, {fake::out(R"({"loggedIn":true,"loggedIn":true})")}, {std::nullopt, false}},
      {"no loggedIn", {}, {fake::out(R"({"authMethod":"none"})")}, {std::nullopt, false}},
  };
  for (const auto& c : cases) {
    FakeClaude claude;
    claude.script(c.version, "--version");
    claude.script(c.auth, "auth");
    EXPECT_EQ(claude_code_status(claude.program()), c.status) << c.name;
    const auto records = claude.records();
    // Two runs are expected even where the version probe fails, since the sign-in is still asked.
    // This one is an assertion because the lines below index both records.
    ASSERT_EQ(records.size(), 2u) << c.name;
    EXPECT_EQ(records[0]["argv"][1], "--version");
    // The whole argument list is compared, with the program's own path at index 0.
    EXPECT_EQ(records[1]["argv"],
              nlohmann::ordered_json::array({claude.program().string(), "auth", "status", "--json"}));
  }
}

TEST(ClaudeCodeStatus, NotFoundRunsNothingAndAHangingRunCountsAsNone) {
  EXPECT_EQ(claude_code_status(std::nullopt), (ClaudeCodeStatus{std::nullopt, false}));
  // A missing version is written as null, not left out, so the window always receives both
  // members.
  EXPECT_EQ(plovern_core::json::to_text(ClaudeCodeStatus{}), R"({"version":null,"signedIn":false})");
  EXPECT_EQ(plovern_core::json::to_text(ClaudeCodeStatus{"2.1.3", true}),
            R"({"version":"2.1.3","signedIn":true})");

  FakeClaude claude;
  // The version is printed before the hang, yet must not be used: output counts only once the run
  // has ended with 0.
  claude.script({fake::raw("2.1.3\n"), fake::hang}, "--version");
  claude.script({fake::out(R"({"loggedIn":true})")}, "auth");
  // Seconds, not less: a loaded machine can take that long to start the
  // stand-in for the sign-in probe after the hanging one is given up.
  const auto status = claude_code_status(claude.program(), {}, 2s);
  // The sign-in is still read because the second run has its own two seconds, not what the first
  // left over.
  EXPECT_EQ(status, (ClaudeCodeStatus{std::nullopt, true}));
  EXPECT_TRUE(plovern_testing::process_ends(claude.records()[0]["pid"].get<pid_t>()));
}

}  // namespace
}  // namespace plovern_lib::agent
