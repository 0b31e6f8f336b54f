// The issue, comment, label and project commands against the stand-in
// cloud: the request each sends, the body, what the page sees, and what the
// window is told.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_work_items.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using namespace work_items;
using plovern_testing::Reply;

// The server's answers, keys in an order of their own and one it does not name.
constexpr const char* served_issue =
    R"({"updatedAt":2,"id":"i1","number":42,"title":"T","status":"todo","priority":"none","archivedAt":9,)"
    R"("labels":[{"createdAt":1,"name":"Bug","id":"l1"}],"ideas":[],"subIssues":{"total":0,"done":0},)"
    R"("createdBy":"u1","createdAt":1})";
// What the page must see of served_issue, to the character: keys in the app's own order, also
// inside labels and subIssues, null for absent fields such as description and project, and no
// archivedAt.
constexpr const char* shown_issue =
    R"({"id":"i1","number":42,"title":"T","description":null,"status":"todo","priority":"none",)"
    R"("assigneeId":null,"dueOn":null,"labels":[{"id":"l1","name":"Bug","createdAt":1}],"parent":null,)"
    R"("project":null,"ideas":[],"subIssues":{"done":0,"total":0},"createdBy":"u1","startedAt":null,)"
    R"("completedAt":null,"createdAt":1,"updatedAt":2})";

// Sets up no routes of its own: each test gives the server the answers it needs, so a test that
// expects no request prepares none.
class IssueCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
  }
  // Runs a command to its end and gives back what the page would see as one text: the JSON answer,
  // or "error: " and the sentence. Null args count as an empty object.
  std::string run(const char* command, const Json& args) {
    return shown(call_command(managed, command, args.is_null() ? Json::object() : args));
  }
  ManagedState managed;
};

// Each row is a full round trip: the page's arguments, the one request they lead to, a canned 200
// answer, the text the page gets and the notices. All are compared whole, so a changed key order
// fails as much as a changed value.
TEST_F(IssueCommands, EachSendsItsRequestAndAnswersItsRecord) {
  struct Row {
    const char* command;
    Json args;
    const char* method;
    // With the query, which is cut off again to find the path the answer is registered under.
    std::string target;
    std::string body;    // exactly as sent
    std::string served;  // the 200 answer
    std::string shown;   // exactly what the page sees
    // Whole notices, so that one notice of two kinds is told apart from two notices of one kind.
    std::vector<std::string> told;
  };
  const std::string o = "/v1/orgs/o1";
  const std::string issue_page = std::string(R"({"issues":[)") + served_issue + R"(]})";
  const std::string shown_page = std::string(R"({"issues":[)") + shown_issue + R"(],"next":null})";
  // One notice for both kinds: adding, changing or removing an issue reports ideas too, whether or
  // not the call names one.
  const std::string both = R"(monitor-changed ["issues","ideas"])";
  const std::string issues_told = R"(monitor-changed ["issues"])";
  // What a null does depends on the field. In the first update_issue row a null title and a null
  // ideaIds are left out of the body, while a null description and a null assigneeId go out as
  // null, and an empty labelIds as []. In add_issue an empty ideaIds is left out, but labelIds is
  // written even when absent. Body keys follow the record's order, not the page's. Lists keep
  // duplicates, so urgent twice becomes urgent%2Curgent, and an empty assignee or from is still
  // sent, as assignee= and from=.
  const std::vector<Row> rows = {
      {"issues", {{"filter", Json::object()}}, "GET", o + "/issues?limit=50", "", issue_page, shown_page, {}},
      {"issues",
       {{"filter",
         {{"statuses", {"todo", "in-progress"}},
          {"priorities", {"urgent", "urgent"}},
          {"assignee", ""},
          {"label", "l/1"},
          {"parent", "none"},
          {"project", nullptr},
          {"search", "hiring post"}}},
        {"from", "i#9"}},
       "GET",
       o + "/issues?status=todo%2Cin-progress&priority=urgent%2Curgent&assignee=&label=l%2F1&parent=none&"
           "search=hiring%20post&from=i%239&limit=50",
       "",
       R"({"issues":[],"next":"i2"})",
       R"({"issues":[],"next":"i2"})",
       {}},
      {"issues", {{"filter", Json::object()}, {"from", nullptr}}, "GET", o + "/issues?limit=50", "",
       R"({"issues":[]})", R"({"issues":[],"next":null})", {}},
      {"issue", {{"key", "#42"}}, "GET", o + "/issues/%2342", "", served_issue, shown_issue, {}},
      {"add_issue", {{"issue", {{"title", "T"}, {"status", nullptr}, {"ideaIds", Json::array()}}}}, "POST",
       o + "/issues", R"({"title":"T","labelIds":[]})", served_issue, shown_issue, {both}},
      {"add_issue",
       {{"issue",
         {{"ideaIds", {"d1"}},
          {"title", "T"},
          {"priority", "high"},
          {"dueOn", "soon"},
          {"parentId", "12"},
          {"labelIds", {"l1", "l1"}}}}},
       "POST", o + "/issues",
       R"({"title":"T","priority":"high","dueOn":"soon","labelIds":["l1","l1"],"parentId":"12","ideaIds":["d1"]})",
       served_issue, shown_issue, {both}},
      {"update_issue",
       {{"key", "42"},
        {"change",
         {{"status", "done"},
          {"title", nullptr},
          {"description", nullptr},
          {"assigneeId", nullptr},
          {"labelIds", Json::array()},
          {"ideaIds", nullptr},
          {"projectId", "j1"}}}},
       "PUT", o + "/issues/42",
       R"({"description":null,"status":"done","assigneeId":null,"labelIds":[],"projectId":"j1"})", served_issue,
       shown_issue, {both}},
      {"update_issue", {{"key", "i/1"}, {"change", {{"description", "New"}}}}, "PUT", o + "/issues/i%2F1",
       R"({"description":"New"})", served_issue, shown_issue, {both}},
      {"update_issue", {{"key", "42"}, {"change", Json::object()}}, "PUT", o + "/issues/42", "{}", served_issue,
       shown_issue, {both}},
      {"remove_issue", {{"key", "42"}}, "DELETE", o + "/issues/42", "", "", "true", {both}},
      {"issue_comments", {{"key", "42"}}, "GET", o + "/issues/42/comments?limit=50", "",
       std::string(R"({"comments":[)") + served_comment + "]}",
       std::string(R"({"comments":[)") + shown_comment + R"(],"next":null})", {}},
      {"issue_comments", {{"key", "42"}, {"from", "c 1"}}, "GET", o + "/issues/42/comments?from=c%201&limit=50", "",
       R"({"comments":[],"next":"c2"})", R"({"comments":[],"next":"c2"})", {}},
      {"issue_comments", {{"key", "42"}, {"from", ""}}, "GET", o + "/issues/42/comments?from=&limit=50", "",
       R"({"comments":[]})", R"({"comments":[],"next":null})", {}},
      {"comment_on_issue", {{"key", "42"}, {"body", " b "}}, "POST", o + "/issues/42/comments",
       R"({"body":" b ","replyTo":null})", served_comment, shown_comment, {issues_told}},
      {"comment_on_issue", {{"key", "42"}, {"body", "b"}, {"replyTo", "c0"}}, "POST", o + "/issues/42/comments",
       R"({"body":"b","replyTo":"c0"})", served_comment, shown_comment, {issues_told}},
      {"edit_issue_comment", {{"id", "c1"}, {"body", ""}}, "PUT", o + "/issue-comments/c1", R"({"body":""})",
       served_comment, shown_comment, {issues_told}},
      {"remove_issue_comment", {{"id", "c1"}}, "DELETE", o + "/issue-comments/c1", "", "", "true", {issues_told}},
      {"issue_labels", Json::object(), "GET", o + "/issue-labels", "", R"({"labels":[]})", "[]", {}},
      {"issue_labels", Json::object(), "GET", o + "/issue-labels", "",
       std::string(R"({"labels":[)") + served_label + "]}", std::string("[") + served_label + "]", {}},
      {"add_issue_label", {{"name", ""}}, "POST", o + "/issue-labels", R"({"name":""})", served_label, served_label,
       {R"(monitor-changed ["issue-labels"])"}},
      {"rename_issue_label", {{"id", "l 1"}, {"name", "Bug"}}, "PUT", o + "/issue-labels/l%201", R"({"name":"Bug"})",
       served_label, served_label, {R"(monitor-changed ["issue-labels"])"}},
      {"remove_issue_label", {{"id", "l1"}}, "DELETE", o + "/issue-labels/l1", "", "", "true",
       {R"(monitor-changed ["issue-labels","issues"])"}},
      {"projects", {{"statuses", Json::array()}}, "GET", o + "/projects?limit=50", "",
       std::string(R"({"projects":[)") + served_project + "]}",
       std::string(R"({"projects":[)") + shown_project + R"(],"next":null})", {}},
      {"projects", {{"statuses", {"planned", "in-progress", "planned"}}, {"from", "j/2"}}, "GET",
       o + "/projects?status=planned%2Cin-progress%2Cplanned&from=j%2F2&limit=50", "",
       R"({"projects":[],"next":"j3"})", R"({"projects":[],"next":"j3"})", {}},
      {"project", {{"id", "j1"}}, "GET", o + "/projects/j1", "", served_project, shown_project, {}},
      {"add_project", {{"project", {{"name", "P"}, {"status", nullptr}}}}, "POST", o + "/projects", R"({"name":"P"})",
       served_project, shown_project, {R"(monitor-changed ["projects"])"}},
      {"add_project", {{"project", {{"targetOn", "b"}, {"name", "P"}, {"leadId", "u1"}, {"priority", "low"}}}},
       "POST", o + "/projects", R"({"name":"P","priority":"low","leadId":"u1","targetOn":"b"})", served_project,
       shown_project, {R"(monitor-changed ["projects"])"}},
      {"update_project",
       {{"id", "j1"}, {"change", {{"summary", nullptr}, {"name", nullptr}, {"status", nullptr}, {"description", "D"}}}},
       "PUT", o + "/projects/j1", R"({"summary":null,"description":"D"})", served_project, shown_project,
       {R"(monitor-changed ["projects","issues"])"}},
      {"remove_project", {{"id", "j1"}}, "DELETE", o + "/projects/j1", "", "", "true",
       {R"(monitor-changed ["projects","issues"])"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.args.dump());
    // The answer is registered by path alone: /v1/orgs/o1/issues?limit=50 becomes
    // /v1/orgs/o1/issues. For a target without a query, find gives npos and substr keeps the whole
    // string.
    const std::string path = row.target.substr(0, row.target.find('?'));
    // An answer for one request, since many rows share a path, as the issues rows do, and each
    // needs its own.
    server.once(row.method, path, Reply::json(200, row.served));
    // The log grows over the rows, so only the difference counts.
    const auto before = server.requests().size();
    told.clear();
    EXPECT_EQ(run(row.command, row.args), row.shown);
    // ASSERT, because back() below needs an entry, and with exactly one new request the last entry
    // is this row's.
    ASSERT_EQ(server.requests().size(), before + 1);
    const auto r = server.requests().back();
    EXPECT_EQ(r.method, row.method);
    EXPECT_EQ(r.target, row.target);
    EXPECT_EQ(r.body, row.body);
    EXPECT_EQ(window(), row.told);
  }
}

// One 404 refusal reads three ways. Commands that read or change a named record answer in their
// own words, such as "no such issue"; lists, adds and comment_on_issue pass on the server's
// sentence; removals answer false, since what was to go is not there.
TEST_F(IssueCommands, NotFoundIsWordedOrFalse) {
  struct Row {
    const char* command;
    Json args;
    const char* method;
    const char* path;
    const char* shown;
  };
  const Row rows[] = {
      {"issue", {{"key", "42"}}, "GET", "/v1/orgs/o1/issues/42", "error: no such issue"},
      {"update_issue", {{"key", "42"}, {"change", Json::object()}}, "PUT", "/v1/orgs/o1/issues/42",
       "error: no such issue"},
      {"issue_comments", {{"key", "42"}}, "GET", "/v1/orgs/o1/issues/42/comments", "error: no such issue"},
      {"comment_on_issue", {{"key", "42"}, {"body", "b"}}, "POST", "/v1/orgs/o1/issues/42/comments",
       "error: The server has none."},
      {"edit_issue_comment", {{"id", "c1"}, {"body", "b"}}, "PUT", "/v1/orgs/o1/issue-comments/c1",
       "error: no such comment"},
      {"issues", {{"filter", Json::object()}}, "GET", "/v1/orgs/o1/issues", "error: The server has none."},
      {"add_issue", {{"issue", {{"title", "T"}}}}, "POST", "/v1/orgs/o1/issues", "error: The server has none."},
      {"rename_issue_label", {{"id", "l1"}, {"name", "x"}}, "PUT", "/v1/orgs/o1/issue-labels/l1",
       "error: no such label"},
      {"project", {{"id", "j1"}}, "GET", "/v1/orgs/o1/projects/j1", "error: no such project"},
      {"update_project", {{"id", "j1"}, {"change", Json::object()}}, "PUT", "/v1/orgs/o1/projects/j1",
       "error: no such project"},
      {"projects", {{"statuses", Json::array()}}, "GET", "/v1/orgs/o1/projects", "error: The server has none."},
      {"remove_issue", {{"key", "42"}}, "DELETE", "/v1/orgs/o1/issues/42", "false"},
      {"remove_issue_comment", {{"id", "c1"}}, "DELETE", "/v1/orgs/o1/issue-comments/c1", "false"},
      {"remove_issue_label", {{"id", "l1"}}, "DELETE", "/v1/orgs/o1/issue-labels/l1", "false"},
      {"remove_project", {{"id", "j1"}}, "DELETE", "/v1/orgs/o1/projects/j1", "false"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // A refusal holds a sentence of the server's own, which sets a missing record apart from the
    // bare 404 after the loop.
    server.once(row.method, row.path, Reply::refusal(404, "The server has none."));
    told.clear();
    EXPECT_EQ(run(row.command, row.args), row.shown);
    // Nothing changed, so nothing may be told, not even for the removals, which answer false
    // without an error.
    EXPECT_TRUE(window().empty());
  }
  // A bare 404 is the server failing, never "removed: false".
  server.once("DELETE", "/v1/orgs/o1/issues/43", Reply::json(404, ""));
  // The empty 404 has no sentence to pass on, so the page gets the general failure text with the
  // status in it.
  EXPECT_EQ(run("remove_issue", {{"key", "43"}}), "error: Plovern's server failed (404). Try again.");
}

// An empty key or a dot segment cannot stand as one part of a path: /issues/.. would resolve to
// the org itself and /issues/ has no key at all. Such keys are answered as not found before a
// request is made.
TEST_F(IssueCommands, UnusableKeysSendNothing) {
  const std::pair<const char*, Json> rows[] = {
      {"issue", {{"key", ""}}},
      {"update_issue", {{"key", "."}, {"change", Json::object()}}},
      {"issue_comments", {{"key", ".."}}},
      {"comment_on_issue", {{"key", ""}, {"body", "b"}}},
      {"edit_issue_comment", {{"id", "."}, {"body", "b"}}},
      {"project", {{"id", ".."}}},
  };
  for (const auto& [command, args] : rows) {
    const auto got = run(command, args);
    // A prefix, as the noun differs by row: issue, comment or project.
    EXPECT_TRUE(got.starts_with("error: no such ")) << command << ": " << got;
  }
  // Removals treat an unusable key like a 404 refusal and answer false instead of an error.
  EXPECT_EQ(run("remove_issue", {{"key", ".."}}), "false");
  EXPECT_EQ(run("remove_issue_comment", {{"id", ""}}), "false");
  // Shows that the answers above came from the keys alone; no route was set up either.
  EXPECT_TRUE(server.requests().empty());
}

// Arguments are read in the order of the row's keys and the first bad one is reported:
// update_issue without a key and with an unknown number in change complains of key, and of change
// only once key is there. Nothing is sent until all of them have been read.
TEST_F(IssueCommands, ArgumentsReadInOrderAndRefusedSendNothing) {
  struct Row {
    const char* command;
    Json args;
    const char* shown;  // a prefix
  };
  const Row rows[] = {
      {"issues", Json::object(),
       "error: invalid args `filter` for command `issues`: command issues missing required key filter"},
      {"issues", {{"filter", {{"status", {"todo"}}}}}, "error: invalid args `filter` for command `issues`: unknown field `status`"},
      {"issues", {{"filter", {{"statuses", {"Todo"}}}}}, "error: invalid args `filter` for command `issues`: unknown variant `Todo`"},
      {"issues", {{"filter", {{"statuses", nullptr}}}}, "error: invalid args `filter` for command `issues`: invalid type: null"},
      {"issues", {{"filter", Json::object()}, {"from", 3}}, "error: invalid args `from` for command `issues`:"},
      {"update_issue", {{"change", {{"number", 1}}}}, "error: invalid args `key` for command `update_issue`"},
      {"update_issue", {{"key", "42"}, {"change", {{"number", 1}}}},
       "error: invalid args `change` for command `update_issue`: unknown field `number`, expected one of `title`, "
       "`description`, `status`, `priority`, `assigneeId`, `dueOn`, `labelIds`, `parentId`, `projectId`, `ideaIds`"},
      {"update_issue", {{"key", "42"}, {"change", {{"status", "Done"}}}}, "error: invalid args `change`"},
      {"add_issue", {{"issue", {{"status", "todo"}}}}, "error: invalid args `issue` for command `add_issue`: missing field `title`"},
      {"add_issue", {{"issue", {{"title", "T"}, {"labels", Json::array()}}}}, "error: invalid args `issue`"},
      {"add_issue", {{"issue", {{"title", "T"}, {"labelIds", nullptr}}}}, "error: invalid args `issue`"},
      {"issue", {{"key", 42}}, "error: invalid args `key` for command `issue`: invalid type: integer `42`"},
      {"comment_on_issue", {{"body", "b"}}, "error: invalid args `key` for command `comment_on_issue`"},
      {"comment_on_issue", {{"key", "42"}}, "error: invalid args `body` for command `comment_on_issue`"},
      {"comment_on_issue", {{"key", "42"}, {"body", "b"}, {"replyTo", 1}}, "error: invalid args `replyTo`"},
      {"rename_issue_label", {{"id", "l1"}}, "error: invalid args `name` for command `rename_issue_label`"},
      {"rename_issue_label", {{"id", "l1"}, {"name", 3}}, "error: invalid args `name`"},
      {"add_issue_label", Json::object(), "error: invalid args `name`"},
      {"projects", Json::object(), "error: invalid args `statuses` for command `projects`: command projects missing required key statuses"},
      {"projects", {{"statuses", {"Planned"}}}, "error: invalid args `statuses`"},
      {"update_project", {{"change", {{"title", "x"}}}}, "error: invalid args `id` for command `update_project`"},
      {"update_project", {{"id", "j1"}, {"change", {{"title", "x"}}}}, "error: invalid args `change`"},
      {"add_project", {{"project", {{"summary", "s"}}}}, "error: invalid args `project` for command `add_project`: missing field `name`"},
      {"add_project", {{"project", {{"name", nullptr}}}}, "error: invalid args `project`"},
      {"remove_project", Json::object(), "error: invalid args `id`"},
  };
  for (const auto& row : rows) {
    const auto got = run(row.command, row.args);
    EXPECT_TRUE(got.starts_with(row.shown)) << row.command << " " << row.args.dump() << ": " << got;
  }
  EXPECT_TRUE(server.requests().empty());
}

// A 401 ends the session for the commands that follow, not just for the call that met it: they
// answer with the same sentence without asking the server.
TEST_F(IssueCommands, SignedOutForgetsTheSessionAndSendsNoMore) {
  // Only this path gets an answer; the commands in the loop have none and must not need one.
  server.on("GET", "/v1/orgs/o1/issues/42", Reply::json(401, "{}"));
  EXPECT_EQ(run("issue", {{"key", "42"}}), std::string("error: ") + signed_out);
  // Asks the cloud object itself, past the commands, to see that the session is gone.
  EXPECT_FALSE(cloud::require_org_session(cloud));
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"issues", {{"filter", Json::object()}}},
           {"add_issue", {{"issue", {{"title", "T"}}}}},
           {"projects", {{"statuses", Json::array()}}},
           {"remove_project", {{"id", "j1"}}},
           {"issue_labels", Json::object()}})
    EXPECT_EQ(run(command, args), fmt::format("error: {}", signed_out)) << command;
  // The one request is the issue read that got the 401.
  EXPECT_EQ(server.requests().size(), 1u);
}

// Two adds with the same body are two issues, even when the second starts while the first is still
// waiting for its answer.
TEST_F(IssueCommands, IdenticalAddsAreNeverMerged) {
  // The closing true holds the answers back until release_held, which keeps the first add open
  // while the second is sent.
  server.on("POST", "/v1/orgs/o1/issues", Reply{200, served_issue, "application/json", {},
                                                 std::chrono::milliseconds(0), true});
  std::thread first([&] { EXPECT_EQ(run("add_issue", {{"issue", {{"title", "T"}}}}), shown_issue); });
  // Makes the overlap certain: the second thread starts only after the first request has arrived,
  // with its answer still held.
  ASSERT_TRUE(server.wait_for_requests(1));
  std::thread second([&] { EXPECT_EQ(run("add_issue", {{"issue", {{"title", "T"}}}}), shown_issue); });
  // Fails if the second add was folded into the first. EXPECT lets the test run on to the release
  // and the joins, because a std::thread destroyed while joinable ends the process.
  EXPECT_TRUE(server.wait_for_requests(2));
  // Has to come before the joins, which would otherwise wait for answers that are still held.
  server.release_held();
  first.join();
  second.join();
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/issues"), 2u);
}

}  // namespace
}  // namespace plovern_lib::testing
