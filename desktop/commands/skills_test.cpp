// The skills screen's commands against the stand-in cloud: what each sends,
// what it answers, what it tells the window, and what it refuses unsent.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/shell/managed_state.h"
#include "desktop/skills/test_skill_state.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

class SkillCommands : public skills::testing::SkillStateTest {
 protected:
  void SetUp() override {
    SkillStateTest::SetUp();
    // The base SetUp has to run first, since it prepares the state handed over here and the server
    // the routes below are added to.
    managed.manage(state);
    const std::string o = skills::testing::skills_org;
    // The id s.1 travels with its dot escaped, so the route must be spelled s%2E1 to match what
    // the operations request.
    server.on("PUT", o + "/skills/s%2E1", [this](const Recorded& r) {
      auto skill = Json::parse(pdf_json);
      // The reply takes enabled from the request body, so the answer reflects the value sent
      // rather than a fixed one.
      skill["enabled"] = Json::parse(r.body)["enabled"];
      return Reply::json(200, skill.dump());
    });
    server.on("DELETE", o + "/skills/s%2E1", Reply::json(200, "{}"));
    server.on("POST", o + "/skills", Reply::json(200, pdf_json));
    server.on("POST", o + "/skills/s%2E1/versions", Reply::json(200, pdf_json));
  }
  ManagedState managed;
};

// Runs a table of commands through one managed state and compares four things for each: the start
// of the answer, the exact requests in order, whether the window was told, and that what it was
// told names the skills. Rows that fail expect no word to the window, even where requests were
// sent first.
TEST_F(SkillCommands, EachSendsWhatItsOperationSendsAndTellsTheWindowOfChanges) {
  const std::string o = skills::testing::skills_org;
  const std::string list = "GET " + o + "/skills", zip = "GET " + o + "/skills/s%2E1/versions/v1";
  const std::string md = skills::testing::skill_md("pdf");
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;
    std::string answer;  // a prefix of what the page sees
    bool told;           // the window hears of the skills
  };
  // Refusals differ in how far they get. The path ../x is refused by its form with nothing sent,
  // while ref/none.md could exist and costs the list and the archive first. PDF is not found
  // because names match by case. An enabled of "yes" fails while the arguments are read, so the
  // operation never runs. Writing text for the name pdf, which the list already holds, posts a new
  // version of s.1, marked written by write_skill and upload by edit_skill.
  const std::vector<Row> command_rows = {
      {"skills", {}, {list}, R"([{"id":"s.1","name":"pdf","description":"Does pdf.","license":null,)", false},
      {"skill", {{"name", "pdf"}}, {list, zip}, R"({"skill":{"id":"s.1")", false},
      {"read_skill_file", {{"name", "pdf"}, {"path", "ref/notes.md"}}, {list, zip}, R"("notes")", false},
      {"read_skill_file", {{"name", "pdf"}, {"path", "ref/none.md"}}, {list, zip}, "error: pdf holds no ref/none.md",
       false},
      {"read_skill_file", {{"name", "pdf"}, {"path", "../x"}}, {}, "error: ../x is no path inside the skill", false},
      {"enable_skill", {{"name", "pdf"}, {"enabled", false}}, {list, "PUT " + o + "/skills/s%2E1"},
       R"({"id":"s.1")", true},
      {"remove_skill", {{"name", "pdf"}}, {list, "DELETE " + o + "/skills/s%2E1"}, "null", true},
      {"remove_skill", {{"name", "PDF"}}, {list}, "error: The org has no skill called PDF", false},
      {"write_skill", {{"text", md}},
       {list, "POST " + o + "/skills/s%2E1/versions?name=pdf&description=Reads%20PDFs%2E&source=written&scripts=false"},
       R"({"id":"s.1")", true},
      {"write_skill", {{"text", "---\nname: Bad\n---\n"}}, {},
       "error: it makes no skill: SKILL.md: a skill's name is lower-case", false},
      {"edit_skill", {{"name", "pdf"}, {"text", md + "More.\n"}},
       {list, zip, "POST " + o + "/skills/s%2E1/versions?name=pdf&description=Reads%20PDFs%2E&source=upload&scripts=false"},
       R"({"id":"s.1")", true},
      {"edit_skill", {{"name", "pdf"}, {"text", "no front matter"}}, {list, zip},
       "error: pdf makes no skill: SKILL.md must start", false},
      {"import_skill", {{"address", "https://example.com/a/b"}}, {},
       "error: https://example.com/a/b makes no skill: https://example.com/a/b is no GitHub repository's address",
       false},
      {"enable_skill", {{"name", "pdf"}, {"enabled", "yes"}}, {}, "error: invalid args `enabled`", false},
  };
  for (const auto& row : command_rows) {
    // The server's log and the window's messages grow over the whole test, so each row is measured
    // from the counts taken just before its call.
    const auto before = server.requests().size();
    const auto told_before = window().size();
    // A row written with {} holds a null Json, which is turned into an empty object so that the
    // command gets an object of arguments.
    const std::string got = shown(call_command(managed, row.command, row.args.is_null() ? Json::object() : row.args));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << ": " << got;
    EXPECT_EQ(sent_since(before), row.requests) << row.command;
    const auto told = window();
    EXPECT_EQ(told.size() - told_before, row.told ? 1u : 0u) << row.command;
    // EXPECT does not stop the test, so the size is checked again before back() is called on what
    // may be an empty list.
    if (row.told && told.size() > told_before) {
      EXPECT_NE(told.back().find("skills"), std::string::npos) << told.back();
    }
  }
}

// Drives pick_skill with each outcome of the file dialog. A picked SKILL.md and a picked archive
// must both end in the same two requests; every other outcome must send nothing and leave the
// window untold.
TEST_F(SkillCommands, APickedFileIsAddedAsAnUploadIs) {
  const std::string o = skills::testing::skills_org;
  const std::string list = "GET " + o + "/skills";
  const std::string version =
      "POST " + o + "/skills/s%2E1/versions?name=pdf&description=Reads%20PDFs%2E&source=upload&scripts=false";
  TestFolder picked;
  // The names matter: notes.zip ends like an archive but holds plain text, so its refusal has to
  // come from the contents.
  const auto md = picked.path() / "SKILL.md", zip = picked.path() / "pdf.skill", text = picked.path() / "notes.zip";
  std::ofstream(md, std::ios::binary) << skills::testing::skill_md("pdf");
  std::ofstream(zip, std::ios::binary) << skills::testing::skill_archive("pdf");
  std::ofstream(text, std::ios::binary) << "not a zip";
  // A folder whose name ends like a skill file gets past the name and fails only when it is read.
  std::filesystem::create_directories(picked.path() / "folder.md");
  const std::string not_local = "sftp://host/pdf.zip is not a file on this computer";
  struct Row {
    const char* what;
    // Two layers of absence: an outer nullopt scripts nothing, and the shell then acts as if the
    // dialog was closed, while a FileChoice itself holds either a path or the reason none could be
    // used.
    std::optional<shell::FileChoice> choice;  // none: closed without a file
    std::vector<std::string> requests;
    std::string answer;  // a prefix of what the page sees
  };
  const std::vector<Row> pick_rows = {
      {"closed", std::nullopt, {}, "null"},
      {"no local file", shell::FileChoice(std::unexpected(not_local)), {}, "error: could not use that file: " + not_local},
      {"no name", shell::FileChoice(std::optional<std::filesystem::path>("/")), {}, "error: / isn't a file"},
      {"a folder", shell::FileChoice(std::optional<std::filesystem::path>(picked.path() / "folder.md")), {},
       "error: folder.md can't be read: "},
      {"no skill", shell::FileChoice(std::optional<std::filesystem::path>(text)), {}, "error: notes.zip is no skill"},
      {"its SKILL.md", shell::FileChoice(std::optional<std::filesystem::path>(md)), {list, version},
       R"({"id":"s.1")"},
      {"its archive", shell::FileChoice(std::optional<std::filesystem::path>(zip)), {list, version},
       R"({"id":"s.1")"},
  };
  // One shell serves all rows and keeps its requests, so back() below is the dialog of the current
  // row.
  shell::HeadlessShell shell;
  for (const auto& row : pick_rows) {
    if (row.choice) shell.script_file_choice(*row.choice);
    const auto before = server.requests().size();
    const auto told_before = window().size();
    // The shell is passed along because a dialog row refuses a call that has none before its
    // operation runs.
    const std::string got = shown(call_command(managed, "pick_skill", {}, std::chrono::seconds(30), &shell));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.what << ": " << got;
    EXPECT_EQ(shell.requests().back(), "choose_file Add a skill Skills zip skill md") << row.what;
    EXPECT_EQ(sent_since(before), row.requests) << row.what;
    // In this table each row that sends requests also succeeds, so requests and a single word to
    // the window go together.
    EXPECT_EQ(window().size() - told_before, row.requests.empty() ? 0u : 1u) << row.what;
  }
}

TEST_F(SkillCommands, BytesSentAsTheCallsBodyAreAddedAsAnUploadIs) {
  const std::string o = skills::testing::skills_org;
  const std::string list = "GET " + o + "/skills";
  const std::string version =
      "POST " + o + "/skills/s%2E1/versions?name=pdf&description=Reads%20PDFs%2E&source=upload&scripts=false";
  struct Row {
    const char* what;
    std::optional<std::string> body;  // none: JSON arguments
    std::map<std::string, std::string, std::less<>> headers;
    std::vector<std::string> requests;
    std::string answer;  // a prefix of what the page sees
  };
  // The x-name header is percent-decoded, as my%20notes.txt is refused under the name "my
  // notes.txt". Raw bytes outside ASCII are refused just as a missing name is. The skill's own
  // name comes from its contents: pdf%20v2.zip is still posted as name=pdf.
  const std::vector<Row> upload_rows = {
      {"JSON arguments", std::nullopt, {{"x-name", "SKILL.md"}}, {}, "error: send the file's bytes as the call's body"},
      {"no name", skills::testing::skill_md("pdf"), {}, {}, "error: say the file's x-name"},
      {"a name not ASCII", skills::testing::skill_md("pdf"), {{"x-name", "Ã©.md"}}, {},
       "error: say the file's x-name"},
      {"no skill", "plain text", {{"x-name", "my%20notes.txt"}}, {}, "error: my notes.txt is no skill"},
      {"its SKILL.md", skills::testing::skill_md("pdf"), {{"x-name", "SKILL.md"}, {"x-mime", "text/markdown"}},
       {list, version}, R"({"id":"s.1")"},
      {"its archive", skills::testing::skill_archive("pdf"), {{"x-name", "pdf%20v2.zip"}}, {list, version},
       R"({"id":"s.1")"},
  };
  for (const auto& row : upload_rows) {
    // Built by hand because the body and headers are what is tested, and anew for each row because
    // the call is moved away below.
    shell::Call call;
    call.command = "add_skill_bytes";
    call.window = "main";
    call.local = true;
    call.body = row.body;
    call.headers = row.headers;
    const auto before = server.requests().size();
    const std::string got = shown(call_as_given(managed, std::move(call), std::chrono::seconds(30)));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.what << ": " << got;
    EXPECT_EQ(sent_since(before), row.requests) << row.what;
  }
}

// The folder is given only when the skill is enabled and its folder exists on disk; the three
// calls change one of these conditions at a time.
TEST_F(SkillCommands, OpenedSaysWhereAnEnabledMirroredSkillLies) {
  const std::string off = skills::testing::skill_json("s.1", "pdf", "v1", false);
  EXPECT_TRUE(shown(call_command(managed, "skill", {{"name", "pdf"}})).ends_with(R"("folder":null})"));
  // An empty folder is enough here: the text and file list expected below come from the skill's
  // archive, not from this folder.
  std::filesystem::create_directories(store->folder / "pdf");
  const auto opened = Json::parse(shown(call_command(managed, "skill", {{"name", "pdf"}})));
  EXPECT_EQ(opened["folder"], (store->folder / "pdf").string());
  EXPECT_EQ(opened["text"], skills::testing::skill_md("pdf"));
  EXPECT_EQ(opened["files"], Json::parse(R"([{"path":"SKILL.md","bytes":52,"executable":false},)"
                                         R"({"path":"ref/notes.md","bytes":5,"executable":false}])"));
  // Replaces the list for one request only. The folder made above still exists, so a null folder
  // now can only come from the skill being off.
  server.once("GET", skills::testing::skills_org + "/skills", Reply::json(200, skills::testing::skills_json({off})));
  EXPECT_TRUE(shown(call_command(managed, "skill", {{"name", "pdf"}})).ends_with(R"("folder":null})"));
}

}  // namespace
}  // namespace plovern_lib::testing
