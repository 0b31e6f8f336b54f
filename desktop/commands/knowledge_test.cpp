// The knowledge screen's commands that ask the user through the shell's
// dialogs first, against the stand-in cloud and the headless shell's
// scripted dialog: what each dialog asks, what the stand-in saw, what the
// window hears, and what the page is answered.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/app_state.h"
#include "desktop/state/knowledge_fixture.h"
#include "desktop/state/logs.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
namespace fs = std::filesystem;

// The text window() holds for one change of the knowledge: the event's name, then its payload as
// JSON.
const std::string knowledge_heard = "monitor-changed [\"knowledge\"]";
const std::string not_local = "sftp://host/a.md is not a file on this computer";

// Runs the dialog commands through the real command table. The user's own files live in chosen,
// while the copies kept for the user land in files(), so a test can tell what was picked from what
// was kept.
class KnowledgeDialogs : public KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    managed.manage(state);
    serve_kept({}, {});
    // The reply depends on the name alone and gives every accepted file the size 1. That is why
    // the answer for the 10,485,760-byte "at cap.txt" says 1: the page is told the size the cloud
    // reports.
    serve("PUT", "/v1/orgs/o1/files", [](const Recorded& r) {
      const auto name = Json::parse(r.body)["name"].get<std::string>();
      if (name == "refused.md") return Reply::refusal(400, "No room.");
      return Reply::json(200, file_json(name, 1));
    });
    // Stands in for the system's file manager, so that no test opens one. It notes the request and
    // then fails, which also shows that a saved log is answered as saved even when it can't be
    // revealed.
    state->opener = [this](const platform::OpenRequest& request) -> Result<void> {
      opened.push_back(request);
      return std::unexpected(std::string("no file manager"));
    };
  }
  std::string call(std::string name) { return shown(call_command(managed, std::move(name), {}, std::chrono::seconds(30), &shell)); }
  // Makes a file of exactly the given number of bytes, so the size limit can be tested to the
  // byte, and returns its path for the script.
  fs::path picked(std::string_view name, std::size_t bytes = 1) {
    const auto path = chosen.path() / name;
    put_file(path, std::string(bytes, 'x'));
    return path;
  }
  ManagedState managed;
  shell::HeadlessShell shell;
  TestFolder chosen;
  std::vector<platform::OpenRequest> opened;
};

// The cases share one state, one server and one shell, so requests and events pile up from case to
// case. Each case therefore compares with counts taken just before its call.
TEST_F(KnowledgeDialogs, ChosenFilesAreAllCheckedThenEachUploadedAndTheWindowHearsOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // names in the chosen folder; "!" is a choice of no local file
    std::string answer;
    std::vector<std::string> uploaded;  // the names the stand-in was sent, in order
    bool heard;
    std::vector<std::string> kept = {};  // copies here after it
  };
  // The limit is 10 × 1024 × 1024 = 10,485,760 bytes and is itself allowed; one byte more is
  // refused. In the too large and wrong kind cases a good file comes first, so an upload of a.md
  // would show that checking and sending had been mixed. A refusal by the cloud is different: c.md
  // is still sent after refused.md, both good files stay, and the answer is the error alone.
  const Case cases[] = {
      {"cancelled", {}, "[]", {}, false},
      {"no local file", {"!"}, "error: could not use those files: " + not_local, {}, false},
      {"one too large, checked before any is sent", {"a.md", "big.md", "b.md"}, "error: big.md is larger than 10 MB",
       {}, false},
      {"another kind", {"a.md", "notes.docx"},
       "error: Plovern reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not notes.docx", {},
       false},
      {"the second refused, the others kept", {"a.md", "refused.md", "c.md"}, "error: No room.",
       {"a.md", "refused.md", "c.md"}, true, {"a.md", "c.md"}},
      {"all sent, in the order chosen", {"NOTES.MD", "at cap.txt"},
       R"([{"name":"NOTES.MD","size":1},{"name":"at cap.txt","size":1}])", {"NOTES.MD", "at cap.txt"}, true},
  };
  for (const auto& c : cases) {
    // A case without files scripts nothing, which the headless shell answers as a cancelled
    // dialog; "!" scripts a failure of the dialog itself.
    if (c.files == std::vector<std::string>{"!"}) {
      shell.script_file_choices(std::unexpected(not_local));
    } else if (!c.files.empty()) {
      std::vector<fs::path> paths;
      // big.md is one byte over the limit and "at cap.txt" exactly on it; the others hold a single
      // byte.
      for (const auto& name : c.files)
        paths.push_back(picked(name, name == "big.md" ? 10'485'761 : name == "at cap.txt" ? 10'485'760 : 1));
      shell.script_file_choices(paths);
    }
    const auto heard_before = window().size();
    const auto requests_before = server.requests().size();
    EXPECT_EQ(call("choose_knowledge_files"), c.answer) << c.what;
    EXPECT_EQ(shell.requests().back(),
              "choose_files Upload files to Plovern Text and PDF md markdown txt pdf csv json html htm")
        << c.what;
    // Picks out the uploads alone, in the order they arrived, so other requests don't disturb the
    // comparison.
    const auto seen = server.requests();
    std::vector<std::string> uploaded;
    for (std::size_t i = requests_before; i < seen.size(); ++i)
      if (seen[i].method == "PUT" && seen[i].path() == "/v1/orgs/o1/files")
        uploaded.push_back(Json::parse(seen[i].body)["name"].get<std::string>());
    EXPECT_EQ(uploaded, c.uploaded) << c.what;
    // Without a usable choice nothing at all may be sent, which is stricter than no upload.
    if (c.files.empty() || c.files.front() == "!") {
      EXPECT_EQ(seen.size(), requests_before) << c.what;
    }
    const auto heard = window();
    // One event at most, however many files were kept. A wrong count ends the test here, before
    // back() could read an empty list or an earlier case's event.
    ASSERT_EQ(heard.size() - heard_before, c.heard ? 1u : 0u) << c.what;
    if (c.heard) {
      EXPECT_EQ(heard.back(), knowledge_heard) << c.what;
    }
    for (const auto& name : c.kept) EXPECT_TRUE(fs::exists(files() / name)) << c.what << ": " << name;
    // A file the cloud refused must leave no copy here, in this case or a later one.
    EXPECT_FALSE(fs::exists(files() / "refused.md")) << c.what;
  }
}

TEST_F(KnowledgeDialogs, AChosenFolderIsKeptAsTheToolKeepsIt) {
  const auto notes = chosen.path() / "Notes";
  fs::create_directories(notes);
  put_file(notes / "a.md", "a");
  struct Case {
    const char* what;
    // Three outcomes are nested here: no value scripts nothing, an unexpected is the dialog's
    // failure, and a path is the user's choice.
    std::optional<shell::FileChoice> choice;  // none: the script is used up
    std::string answer;
    bool saved;
  };
  // The third case picks a file where a folder is wanted, so the refusal comes from the command
  // and not from the dialog. The kept case has to stay last, because the checks after the loop
  // read the last request and the last event. Its count of 1 is the a.md written above.
  const Case cases[] = {
      {"cancelled", std::nullopt, "null", false},
      {"no local folder", shell::FileChoice(std::unexpected(not_local)), "error: could not use that folder: " + not_local,
       false},
      {"the folder's refusal", shell::FileChoice(std::optional<fs::path>(notes / "a.md")),
       "error: " + (notes / "a.md").string() + " is not a folder", false},
      {"kept", shell::FileChoice(std::optional<fs::path>(notes)),
       R"({"path":)" + Json(notes.string()).dump() + R"(,"found":true,"files":1})", true},
  };
  for (const auto& c : cases) {
    if (c.choice) shell.script_file_choice(*c.choice);
    const auto saves = server.count("PUT", "/v1/orgs/o1/me/settings");
    EXPECT_EQ(call("choose_knowledge_folder"), c.answer) << c.what;
    EXPECT_EQ(shell.requests().back(), "choose_folder Choose a folder Plovern may read") << c.what;
    EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/me/settings") - saves, c.saved ? 1u : 0u) << c.what;
  }
  // The saved list holds Notes alone, so the refused choice before it left nothing behind.
  EXPECT_EQ(Json::parse(server.requests().back().body), (Json{{"folders", {notes.string()}}}));
  EXPECT_EQ(window().back(), knowledge_heard);
}

TEST_F(KnowledgeDialogs, TheLogIsSavedWhereTheUserChoseOneEntryALine) {
  // The date is read as the command runs; either side of midnight passes.
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return state::log_export_name(local);
  };
  const auto before = today();
  const auto saved = chosen.path() / "saved.jsonl";
  struct Case {
    const char* what;
    std::optional<shell::FileChoice> choice;
    // Only the start is compared, since the system's reason for a failed write and the number of
    // log entries vary.
    std::string answer;  // a prefix
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, "null"},
      {"no local path", shell::FileChoice(std::unexpected(not_local)), "error: could not save there: " + not_local},
      {"a folder that is not there", shell::FileChoice(std::optional<fs::path>(chosen.path() / "gone" / "l.jsonl")),
       "error: could not save the log: "},
      {"saved", shell::FileChoice(std::optional<fs::path>(saved)),
       R"({"path":)" + Json(saved.string()).dump() + R"(,"entries":)"},
  };
  // Signed out: the export needs no session.
  ASSERT_TRUE(cloud::forget_session(*cloud));
  for (const auto& c : cases) {
    if (c.choice) shell.script_file_choice(*c.choice);
    const auto got = call("export_logs");
    EXPECT_TRUE(got.starts_with(c.answer)) << c.what << ": " << got;
    const auto asked = shell.requests().back();
    EXPECT_TRUE(asked == "save_file Export the log " + before + " JSON Lines jsonl" ||
                asked == "save_file Export the log " + today() + " JSON Lines jsonl")
        << asked;
  }
  // One reveal over all four cases: a cancelled or failed export shows nothing in the file
  // manager.
  ASSERT_EQ(opened, (std::vector<platform::OpenRequest>{{platform::OpenKind::reveal, saved.string()}}));
  EXPECT_TRUE(server.requests().empty());
}

TEST(LogExport, EveryEntryIsOneLineEndingInALineFeedAndTheNameIsTodays) {
  TestFolder folder;
  const auto path = folder.path() / "out.jsonl";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the first export. That export has no entries and must leave the file empty, which proves that
  // old content is replaced and not appended to.
  std::ofstream(path) << "an older file";
  logs::Entry first{.at = 1, .level = logs::Level::info, .event = "a", .message = "one", .context = Json::object()};
  logs::Entry second{.at = 2, .level = logs::Level::error, .event = "b", .message = "two\nlines", .context = {{"k", 1}}};
  const std::vector<std::vector<logs::Entry>> exports = {{}, {first}, {first, second}};
  for (const auto& entries : exports) {
    auto count = state::write_log_export(path, entries);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, entries.size());
    std::string expected;
    // The expected text uses the same entry writer, so what is compared here is which entries are
    // written, their order and the line feed after each, the last included.
    for (const auto& entry : entries) {
      logs::write_log_entry(entry, expected);
      expected += '\n';
    }
    EXPECT_EQ(read_text(path), expected);
  }
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so month 11 is December.
  day.tm_year = 2026 - 1900;
  day.tm_mon = 11;
  day.tm_mday = 19;
  EXPECT_EQ(state::log_export_name(day), "Plovern logs 2026-12-19.jsonl");
  // A month and a day of one digit are padded to two, giving 01-02.
  day.tm_mon = 0;
  day.tm_mday = 2;
  EXPECT_EQ(state::log_export_name(day), "Plovern logs 2026-01-02.jsonl");
}

// These calls pass no shell, unlike call(). The refusal must come before any work, so neither the
// cloud nor the fixture's unused shell sees a request.
TEST_F(KnowledgeDialogs, WithoutAShellTheDialogCommandsAreRefusedNamingThem) {
  for (const char* name : {"choose_knowledge_files", "choose_knowledge_folder", "export_logs", "pick_skill"})
    EXPECT_EQ(shown(call_command(managed, name)),
              fmt::format("error: The command `{}` needs the window's dialogs, which are not there.", name));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(shell.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
