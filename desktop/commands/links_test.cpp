// The link, guide, extension and Claude Desktop commands: what reaches the
// recording opener, which links record a visit with which origin, and what
// Claude Desktop's file holds afterwards, in a temporary home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "desktop/commands/test_calls.h"
#include "desktop/platform/mcp_entry.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"
#include "testing/test_folder.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

// Calls the window's commands by name through call_command and compares the text that shown makes
// of each answer: null or JSON on success, a line starting with "error: " on failure. The link,
// guide and extension tests share this fixture, whose opener records each request and whose server
// answers the visits posted to it. Visits travel apart from the command's answer, so a test waits
// for them to arrive, compares them, then waits for their log lines before it ends. The Claude
// Desktop tests use a second fixture without app state, where the commands read and write a real
// config file under a temporary folder.
class LinkCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
    // A request is stored before the refusal is decided, so a refused opening still shows up in
    // opened.
    state->opener = [this](const platform::OpenRequest& request) -> Result<void> {
      std::lock_guard lock(opened_lock);
      opened.push_back(request);
      if (refuse_opening) return std::unexpected(std::string("no browser here"));
      return {};
    };
    // The answer counts the visits in the body it was sent, so a body with two visits gets
    // {"recorded":2}.
    server.on("POST", "/v1/orgs/o1/visits", [](const Recorded& r) {
      return Reply::json(200, R"({"recorded":)" + std::to_string(Json::parse(r.body)["visits"].size()) + "}");
    });
  }
  // Gives a copy made under the lock, so callers can compare at leisure. Do not call it while
  // holding opened_lock: std::mutex is not recursive.
  std::vector<std::string> links_opened() {
    std::lock_guard lock(opened_lock);
    std::vector<std::string> out;
    for (const auto& o : opened) out.push_back(o.target);
    return out;
  }
  std::multiset<std::string> visits_sent() const {
    std::multiset<std::string> out;
    for (const auto& r : server.requests())
      if (r.path().ends_with("/visits")) {
        // One request can carry several visits, so the lines are taken from the body's list and
        // not counted per request.
        const Json body = Json::parse(r.body);
        for (const auto& v : body["visits"]) out.insert(v["origin"].get<std::string>() + " " + v["url"].get<std::string>());
      }
    return out;
  }
  // The detached records log their answers through this fixture's log: the
  // test ends only once each has, so none outlives it.
  bool records_answered(std::size_t n) const {
    // The deadline turns a record that never gets its answer into a false result, and so a failed
    // test, instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Adds 1 for each api-answered line whose path ends in /visits. A line without a path reads as
    // empty and adds 0.
    auto answered = [this] {
      std::size_t count = 0;
      for (const auto& line : log.of("api-answered")) count += line.context.value("path", "").ends_with("/visits");
      return count;
    };
    // The log is searched afresh on each round, because the records write to it from elsewhere
    // while this thread waits. With n at 0 it returns true at once.
    while (answered() < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  ManagedState managed;
  std::mutex opened_lock;
  std::vector<platform::OpenRequest> opened;
  bool refuse_opening = false;
};

// Runs the table with a working opener and gathers the visits it should cause, compares them once
// at the end, then repeats two commands with an opener that refuses.
TEST_F(LinkCommands, WebLinksAndLinkedinLinks) {
  struct Case {
    const char* command;
    std::string url, answer;
    bool opens;
    const char* origin;  // of the visit recorded, or none
  };
  // For open_link, the bare LinkedIn host, www and the two-letter uk record a visit. The
  // four-letter abcd, the two-level a.b and hosts that merely contain the name open without one.
  // Other schemes and a link with no host are refused before the opener is reached. open_linkedin
  // is stricter: upper case, uk, plain http and a longer host are all refused.
  const Case cases[] = {
      {"open_link", "https://acme.test/pricing", "null", true, nullptr},
      {"open_link", "https://www.linkedin.com/in/dana/", "null", true, "agent"},
      {"open_link", "https://uk.linkedin.com/in/dana/", "null", true, "agent"},
      {"open_link", "http://linkedin.com/feed", "null", true, "agent"},
      {"open_link", "https://abcd.linkedin.com/in/dana/", "null", true, nullptr},
      {"open_link", "https://a.b.linkedin.com/", "null", true, nullptr},
      {"open_link", "https://notlinkedin.com/in/dana/", "null", true, nullptr},
      {"open_link", "https://linkedin.com.evil.test/", "null", true, nullptr},
      {"open_link", "ftp://www.linkedin.com/in/dana/", "error: not a web link: ftp://www.linkedin.com/in/dana/", false, nullptr},
      {"open_link", "file:///etc/passwd", "error: not a web link: file:///etc/passwd", false, nullptr},
      {"open_link", "javascript:alert(1)", "error: not a web link: javascript:alert(1)", false, nullptr},
      {"open_link", "https://", "error: not a web link: https://", false, nullptr},
      {"open_link", "not a link", "error: not a web link: not a link", false, nullptr},
      {"open_linkedin", "https://www.linkedin.com/in/maya/", "null", true, "window"},
      {"open_linkedin", "https://WWW.LINKEDIN.COM/in/maya/", "error: not a LinkedIn link: https://WWW.LINKEDIN.COM/in/maya/", false, nullptr},
      {"open_linkedin", "https://uk.linkedin.com/in/maya/", "error: not a LinkedIn link: https://uk.linkedin.com/in/maya/", false, nullptr},
      {"open_linkedin", "http://www.linkedin.com/in/maya/", "error: not a LinkedIn link: http://www.linkedin.com/in/maya/", false, nullptr},
      {"open_linkedin", "https://www.linkedin.com.evil.test/", "error: not a LinkedIn link: https://www.linkedin.com.evil.test/", false, nullptr},
  };
  std::multiset<std::string> visits;
  for (const auto& c : cases) {
    // The list grows over the whole table, so each case is judged by its own growth: one more link
    // if it opens, none if it is refused.
    const auto before = links_opened().size();
    EXPECT_EQ(shown(call_command(managed, c.command, {{"url", c.url}})), c.answer) << c.command << " " << c.url;
    const auto now = links_opened();
    EXPECT_EQ(now.size(), before + (c.opens ? 1 : 0)) << c.url;
    // Without the size check, a link that failed to open would be compared with the previous
    // case's link, or back() would be called on an empty list.
    if (c.opens && now.size() > before) {
      EXPECT_EQ(now.back(), c.url);
    }
    if (c.origin) visits.insert(std::string(c.origin) + " " + c.url);
  }
  // Only LinkedIn's links start a record, so once those came every record is in.
  ASSERT_TRUE(server.wait_for_requests(visits.size(), std::chrono::seconds(60)));
  // Four cases carry an origin, three "agent" and one "window", so four lines are expected. An
  // extra visit fails the comparison just as a missing one does.
  EXPECT_EQ(visits_sent(), visits);
  ASSERT_TRUE(records_answered(visits.size()));

  refuse_opening = true;
  // The link below has the form that recorded a "window" visit in the table, so the count would
  // rise if a visit were sent although the opening failed.
  const auto before = server.requests().size();
  EXPECT_EQ(shown(call_command(managed, "open_linkedin", {{"url", "https://www.linkedin.com/in/x/"}})),
            "error: could not open the browser: no browser here");
  EXPECT_EQ(shown(call_command(managed, "open_guide", {{"guide", "terminal"}})),
            "error: could not open the browser: no browser here");
  EXPECT_EQ(server.requests().size(), before);
}

// The guides' addresses are not spelled out here: the test asks that the first is https, that the
// two differ, and that an unknown name gives an error and opens nothing.
TEST_F(LinkCommands, Guides) {
  EXPECT_EQ(shown(call_command(managed, "open_guide", {{"guide", "terminal"}})), "null");
  EXPECT_EQ(shown(call_command(managed, "open_guide", {{"guide", "install"}})), "null");
  const auto opened_now = links_opened();
  ASSERT_EQ(opened_now.size(), 2u);
  EXPECT_TRUE(opened_now[0].starts_with("https://")) << opened_now[0];
  EXPECT_NE(opened_now[0], opened_now[1]);
  EXPECT_TRUE(shown(call_command(managed, "open_guide", {{"guide", "other"}})).starts_with("error: "));
  EXPECT_EQ(links_opened().size(), 2u);
}

TEST_F(LinkCommands, ExtensionSavedAndShown) {
  TestFolder home;
  // Neither folder exists yet, which is why the first answer has null for both versions and the
  // first download fails.
  state->extension.folder = home.path() / "extension";
  state->extension.downloads = home.path() / "Downloads";
  EXPECT_EQ(shown(call_command(managed, "extension_versions")), R"({"bundled":null,"installed":null,"current":false})");
  EXPECT_EQ(shown(call_command(managed, "download_extension")),
            "error: could not save the Chrome extension: this build of Plovern has no Chrome extension in it");
  fs::create_directories(state->extension.folder);
  // The bundled version is read from this manifest. The unnamed stream closes at the end of the
  // statement, so the text is on disk before the next command looks for it.
  std::ofstream(state->extension.folder / "manifest.json") << R"({"name":"Plovern","version":"0.2.0"})";
  EXPECT_EQ(shown(call_command(managed, "extension_versions")), R"({"bundled":"0.2.0","installed":null,"current":false})");
  const auto saved = (home.path() / "Downloads" / "Plovern Extension").string();
  // The second round saves over the folder left by the first and must give the same path again.
  // The answer is a JSON string, hence the dump with its quotes.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(shown(call_command(managed, "download_extension")), Json(saved).dump());
  // Reads opened directly because links_opened drops the kind, and the kind matters here: the
  // saved folder is revealed, not opened as a link.
  std::lock_guard lock(opened_lock);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], (platform::OpenRequest{platform::OpenKind::reveal, saved}));
}

class ClaudeDesktopCommands : public ::testing::Test {
 protected:
  // The variable must be set before a command runs, as it leads the commands to this test's config
  // folder. It belongs to the whole process, so the destructor takes it away again.
  ClaudeDesktopCommands() {
    ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    // The expected program path comes from the same builder the app uses, so the tests hold
    // wherever the test binary lies.
    exe = (*build_mcp_server_entry())["command"].get<std::string>();
    ours = R"({"command":")" + exe + R"(","args":["--mcp"]})";
  }
  ~ClaudeDesktopCommands() override { ::unsetenv("XDG_CONFIG_HOME"); }
  std::string run(const char* command) { return shown(call_command(managed, command)); }
  // Makes the folder if needed and replaces the whole file. Binary mode keeps the bytes as given,
  // which the byte-for-byte comparisons need.
  void write(std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string text() const { return read_text(file); }
  TestFolder home;
  // Uses home, so it must stay declared after it: members are initialised in the order of their
  // declaration.
  fs::path file = home.path() / "config" / "Claude" / "claude_desktop_config.json";
  ManagedState managed;  // no app state: these need none
  std::string exe, ours;
};

// Follows one config through its states. "installed" follows the Claude folder, "added" the
// plovern entry, and "current" whether that entry matches this build's.
TEST_F(ClaudeDesktopCommands, AddingAndRemovingAroundOtherServers) {
  constexpr const char* none = R"({"installed":false,"added":false,"current":false})";
  EXPECT_EQ(run("claude_desktop"), none);
  EXPECT_EQ(run("add_to_claude_desktop"),
            "error: Claude Desktop does not seem to be installed. Install it from claude.ai/download, open it once, "
            "then try again.");
  // Removing when nothing is installed is no error, unlike adding. Neither may create the folder,
  // since its presence alone would then read as installed.
  EXPECT_EQ(run("remove_from_claude_desktop"), none);
  EXPECT_FALSE(fs::exists(file.parent_path()));

  fs::create_directories(file.parent_path());
  EXPECT_EQ(run("remove_from_claude_desktop"), R"({"installed":true,"added":false,"current":false})");
  EXPECT_FALSE(fs::exists(file));  // no file: none made
  constexpr const char* all = R"({"installed":true,"added":true,"current":true})";
  EXPECT_EQ(run("add_to_claude_desktop"), all);
  // Compared as exact text: a new file is indented by two spaces and ends with a newline.
  EXPECT_EQ(text(), Json::parse(R"({"mcpServers":{"plovern":)" + ours + "}}").dump(2) + "\n");

  // An old entry in the middle is replaced in its place, and removed by moving the last server there.
  write(R"({"theme":"dark","mcpServers":{"a":{"command":"a"},"plovern":{"command":"/old"},"b":{},"c":{"x":1}}})");
  EXPECT_EQ(run("claude_desktop"), R"({"installed":true,"added":true,"current":false})");
  EXPECT_EQ(run("add_to_claude_desktop"), all);
  // Parsing and dumping again drops the spacing but keeps the order of members, so this still
  // proves that plovern stayed between a and b.
  EXPECT_EQ(Json::parse(text()).dump(),
            R"({"theme":"dark","mcpServers":{"a":{"command":"a"},"plovern":)" + Json::parse(ours).dump() +
                R"(,"b":{},"c":{"x":1}}})");
  EXPECT_EQ(run("remove_from_claude_desktop"), R"({"installed":true,"added":false,"current":false})");
  EXPECT_EQ(Json::parse(text()).dump(), R"({"theme":"dark","mcpServers":{"a":{"command":"a"},"c":{"x":1},"b":{}}})");
  // Members in another order still make the entry current.
  write(R"({"mcpServers":{"plovern":{"args":["--mcp"],"command":")" + exe + R"("}}})");
  EXPECT_EQ(run("claude_desktop"), all);

  // The claudeDesktop member is itself a string of indented JSON, here without the newline that
  // ends the file.
  const auto snippet = Json::parse(run("mcp_connection"));
  EXPECT_EQ(snippet["claudeDesktop"], Json::parse(R"({"mcpServers":{"plovern":)" + ours + "}}").dump(2));
}

// Covers configs the commands cannot edit as expected: broken JSON, valid JSON of the wrong shape,
// a folder in the file's place, and last a symbolic link, which is edited through.
TEST_F(ClaudeDesktopCommands, FilesNotOursToFixStayByteForByte) {
  struct Case {
    std::string content, added, removed;
  };
  const std::string bad_json = "error: Claude Desktop's config (" + file.string() +
                               ") is not valid JSON, so it was left as it is. Fix or remove it, then try again.";
  const std::string layout = "error: Claude Desktop's config is not laid out as expected, so it was left as it is.";
  // Valid JSON of the wrong shape holds no plovern entry, so removing has nothing to do and
  // reports the plain state, while adding has nowhere to put one and fails.
  const std::string untouched = R"({"installed":true,"added":false,"current":false})";
  const Case cases[] = {
      {"{not json", bad_json, bad_json},
      {R"({"mcpServers":[1,2]})", layout, untouched},
      {R"([1,2])", layout, untouched},
      {R"({"mcpServers":"x"})", layout, untouched},
  };
  for (const auto& c : cases) {
    write(c.content);
    EXPECT_EQ(run("add_to_claude_desktop"), c.added) << c.content;
    EXPECT_EQ(text(), c.content);
    EXPECT_EQ(run("remove_from_claude_desktop"), c.removed) << c.content;
    // The broken text is compared as bytes, because Json::parse would throw on it. The others are
    // compared by value after the removal.
    if (c.content.starts_with("{not")) {
      EXPECT_EQ(text(), c.content);
    } else {
      EXPECT_EQ(Json::parse(text()), Json::parse(c.content)) << c.content;
    }
  }
  // What cannot be read is not taken for a missing file: a folder in its place stays.
  fs::remove(file);
  // Turns the config path itself into a folder with something in it. The inner folder shows
  // afterwards whether either command cleared it away.
  fs::create_directories(file / "inside");
  EXPECT_TRUE(run("add_to_claude_desktop").starts_with("error: "));
  EXPECT_TRUE(run("remove_from_claude_desktop").starts_with("error: "));
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // Clears the folder with its content, because create_symlink fails if the path is still taken.
  fs::remove_all(file);
  // Written through a link, which stays a link.
  fs::remove(file);
  const auto real = home.path() / "real.json";
  std::ofstream(real) << R"({"mcpServers":{"z":{}}})";
  fs::create_symlink(real, file);
  EXPECT_EQ(run("add_to_claude_desktop"), R"({"installed":true,"added":true,"current":true})");
  // Putting a new file in place of the path would leave a plain file here and the real one
  // unchanged, so both the link and its target are checked.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(read_text(real).find(exe), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::testing
