/*
 * Runs whole turns through run_chat_task against a scripted claude and a fake server, then checks
 * what both recorded: the program's arguments and input, and the bodies of the requests. The
 * fixture gives every route a good answer, so a test replaces just the route or script it is
 * about. That must happen before run_task, which returns only when the turn is over, so the checks
 * after it need no waiting.
 */
#include "desktop/agent/chat_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "desktop/agent/chat_test_fixture.h"
#include "desktop/log/log.h"

namespace plovern_lib::agent {
namespace {

using plovern_lib::testing::ChatTest;
using plovern_lib::testing::shown_json;
namespace lines = plovern_lib::testing::lines;
namespace fake = plovern_testing::fake;
using plovern_testing::Reply;

using Said = std::pair<std::string, std::string>;

class ChatTask_ : public ChatTest {
 protected:
  // The last message stored: its role and text.
  Said last() const {
    auto posted = bodies("POST", "/v1/orgs/o1/chats/c1/messages");
    // Keeps back() off an empty list and makes a failed comparison say that nothing was posted.
    if (posted.empty()) return {"(none)", ""};
    return {posted.back()["role"].get<std::string>(), posted.back()["text"].get<std::string>()};
  }
  void expect_cleared() {
    EXPECT_FALSE(is_chat_answering(*agent, "c1"));
    // At least one, not exactly one: tool messages send the same notice as the cleared mark.
    EXPECT_GE(chats_told.load(), 1);
  }
};

TEST_F(ChatTask_, ANewSessionIsSavedAfterItAnswers) {
  claude.script({lines::answer("Hi there.")});
  run_task("Hello");
  EXPECT_EQ(last(), Said("claude", "Hi there."));
  const auto posted = bodies("POST", "/v1/orgs/o1/chats/c1/messages").back();
  // The whole body is compared, so a field added, dropped or reordered shows up here, and so do
  // the nulls and empty lists.
  EXPECT_EQ(posted.dump(),
            R"({"role":"claude","text":"Hi there.","proposalId":null,"page":null,"images":[],"files":[],)"
            R"("attachments":[],"compacted":null})");
  const auto id = after(0, "--session-id");
  // A UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(after(0, "--resume"), "(absent)");
  const auto saved = bodies("PUT", "/v1/orgs/o1/chats/c1/session");
  ASSERT_EQ(saved.size(), 1u);
  // The saved id must be the very one the program was given, or the next turn would try to resume
  // a conversation that doesn't exist.
  EXPECT_EQ(saved[0].dump(), R"({"id":")" + id + R"(","device":"Plovern on box"})");
  // No knowledge, skills or files: no built-in tools, no folders.
  EXPECT_EQ(after(0, "--tools"), "");
  EXPECT_EQ(after(0, "--add-dir"), "(absent)");
  EXPECT_EQ(claude.records()[0]["cwd"], (folder.path() / "knowledge").string());
  EXPECT_NE(claude.records()[0]["stdin"].get<std::string>().find("Hello"), std::string::npos);
  expect_cleared();
}

TEST_F(ChatTask_, SessionChoice) {
  struct Case {
    const char* name;
    std::string session;
    bool resumes;
  };
  // The rows share one server and one claude, whose records pile up. That is why run picks the
  // row's own process and the saves are counted as a difference.
  const Case cases[] = {
      {"this computer's", R"({"id":"s-here","device":"Plovern on box"})", true},
      {"another computer's", R"({"id":"s-there","device":"Plovern on other"})", false},
      {"a device differing in case", R"({"id":"s-there","device":"plovern on box"})", false},
      {"none", "null", false},
  };
  std::size_t run = 0;
  for (const auto& c : cases) {
    serve("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown_json(c.session)));
    const auto saves = server.count("PUT", "/v1/orgs/o1/chats/c1/session");
    claude.script({lines::answer("ok")});
    run_task();
    // Both sides are booleans, so one line checks that "s-here" is resumed in the first row and
    // not in the others.
    EXPECT_EQ(after(run, "--resume") == "s-here", c.resumes) << c.name;
    // A resumed session is already known to the server, so only a new one is saved.
    EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/chats/c1/session") - saves, c.resumes ? 0u : 1u) << c.name;
    EXPECT_EQ(last().first, "claude") << c.name;
    ++run;
  }
}

TEST_F(ChatTask_, AConversationClaudeCodeLostStartsAgain) {
  serve("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown_json(R"({"id":"s-here","device":"Plovern on box"})")));
  // Only the first run gets this script; the second falls to the general one below. Runs are
  // numbered from 1 here, while after() and records() count from 0.
  claude.script_run(1, {fake::err("No conversation found with session ID: s-here"), fake::exit(1)});
  claude.script({lines::answer("Again.")});
  run_task();
  ASSERT_EQ(claude.records().size(), 2u);
  EXPECT_EQ(after(0, "--resume"), "s-here");
  const auto fresh = after(1, "--session-id");
  EXPECT_NE(fresh, "(absent)");
  // The id that replaces "s-here" belongs to the second run, the one that answered.
  EXPECT_EQ(bodies("PUT", "/v1/orgs/o1/chats/c1/session").at(0)["id"], fresh);
  EXPECT_EQ(last(), Said("claude", "Again."));
}

TEST_F(ChatTask_, FailuresBecomeTheLastMessage) {
  // The session is resumable, so the turn does reach the check that decides on a second run.
  serve("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown_json(R"({"id":"s-here","device":"Plovern on box"})")));
  // Not at the start: no second run.
  claude.script({fake::err("Oops. No conversation found"), fake::exit(1)});
  run_task();
  EXPECT_EQ(claude.records().size(), 1u);
  EXPECT_EQ(last().first, "error");
  EXPECT_NE(last().second.find("Oops. No conversation found"), std::string::npos);
  expect_cleared();
}

TEST_F(ChatTask_, AFailedSaveDropsTheAnswer) {
  // The run itself succeeds and its answer is ready; only the save that follows is refused, and
  // the server's sentence takes the answer's place in the chat.
  serve("PUT", "/v1/orgs/o1/chats/c1/session", Reply::refusal(409, "The chat moved on."));
  claude.script({lines::answer("Lost.")});
  run_task();
  EXPECT_EQ(last(), Said("error", "The chat moved on."));
  expect_cleared();
}

// Each row has a fixture of its own: a row's reads that were stopped by its
// failure may still be in flight, and identical GETs in flight are shared,
// so a later row in the same connection could be answered by them.
struct PreparationFailure {
  // Also ends the test's name, so it must keep to letters, digits and underscores.
  const char* name;
  const char* method;
  const char* path;
  Reply reply;
  // The exact text expected as the chat's last message.
  std::string sentence;
};

class ChatTaskPreparation : public ChatTask_, public ::testing::WithParamInterface<PreparationFailure> {};

TEST_P(ChatTaskPreparation, RunsNoClaudeCode) {
  const auto& c = GetParam();
  // Replaces the fixture's good answer for this one route; the other reads still succeed.
  serve(c.method, c.path, c.reply);
  run_task();
  // No process was started at all: a failed read ends the turn before any arguments are built.
  EXPECT_TRUE(claude.records().empty());
  EXPECT_EQ(last(), Said("error", c.sentence));
  expect_cleared();
}

// The rows differ in where the sentence comes from: a 404 for the chat counts as a missing chat
// and drops the server's words, a 500 gets a general sentence, and a 403 passes the server's own
// words on.
INSTANTIATE_TEST_SUITE_P(
    ChatTask_, ChatTaskPreparation,
    ::testing::Values(
        PreparationFailure{"chat_gone", "GET", "/v1/orgs/o1/chats/c1", Reply::refusal(404, "No such chat."),
                           "no chat with id c1"},
        PreparationFailure{"settings_fail", "GET", "/v1/orgs/o1/me/settings", Reply::json(500, "{}"),
                           "Plovern's server failed (500). Try again."},
        PreparationFailure{"repositories_fail", "GET", "/v1/orgs/o1/repositories",
                           Reply::refusal(403, "Not yours."), "Not yours."}),
    [](const ::testing::TestParamInfo<PreparationFailure>& info) { return std::string(info.param.name); });

// With no session the turn fails at its first step, and the error can't be posted either. The mark
// still clears, because that hangs on the task's end and not on a request.
TEST_F(ChatTask_, SignedOutStoresNothingButClearsTheMark) {
  claude.script({lines::answer("ok")});
  keep_session("{}");
  agent->cloud = cloud;
  run_task();
  EXPECT_TRUE(claude.records().empty());
  EXPECT_TRUE(bodies("POST", "/v1/orgs/o1/chats/c1/messages").empty());
  expect_cleared();
}

// The server lists no skills, so the bundled one alone must switch on the read tools and add the
// skills folder. The listing names no scratch folder, hence no sandbox settings.
TEST_F(ChatTask_, RepositoriesBringTheGithubSkill) {
  serve("GET", "/v1/orgs/o1/repositories",
        Reply::json(200, R"({"repositories":[{"id":"r1","owner":"acme","name":"app","description":"d",)"
                         R"("context":null,"createdAt":1,"updatedAt":2}]})"));
  claude.script({lines::answer("ok")});
  run_task();
  EXPECT_TRUE(std::filesystem::exists(agent->skills->folder / ".bundled" / "github" / "SKILL.md"));
  EXPECT_EQ(after(0, "--tools"), "Read,Grep,Glob");
  EXPECT_EQ(after(0, "--add-dir"), agent->skills->folder.string());
  const auto prompt = claude.records()[0]["prompt"].get<std::string>();
  EXPECT_NE(prompt.find("github"), std::string::npos);
  EXPECT_EQ(after(0, "--settings"), "(absent)");
}

TEST_F(ChatTask_, FilesAloneOfferTheReadTools) {
  claude.script({lines::answer("ok")});
  // There is no knowledge and no skill here, so has_files is the only thing that can turn the
  // tools on.
  run_task("Look at file:0", true);
  EXPECT_EQ(after(0, "--tools"), "Read,Grep,Glob");
}

TEST_F(ChatTask_, ACompactionIsStoredWithItsCounts) {
  // The script has no result line: the counts come from the boundary and the summary from the
  // message after it, and both are needed. 900 and 90 end up as before and after.
  claude.script({fake::out(R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":900,"post_tokens":90}})"),
                 fake::out(R"({"type":"user","isSynthetic":true,"message":{"content":"Summary."}})")});
  run_task();
  const auto posted = bodies("POST", "/v1/orgs/o1/chats/c1/messages").back();
  EXPECT_EQ(posted["role"], "compaction");
  EXPECT_EQ(posted["text"], "Summary.");
  EXPECT_EQ(posted["compacted"].dump(), R"({"before":900,"after":90})");
}

}  // namespace
}  // namespace plovern_lib::agent
