// The issue and project tools against the stand-in cloud: the request each
// sends, what it answers, what it refuses before sending, the edits of a
// description, and the schemas they publish.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/remote/test_work_items.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using namespace work_items;
using plovern_testing::Reply;

// The record as the cloud sends it: fields without a value, such as description, assigneeId or
// parent, are left out altogether.
constexpr const char* served_issue =
    R"({"id":"i1","number":42,"title":"T","status":"todo","priority":"none","labels":[],"ideas":[],)"
    R"("subIssues":{"done":0,"total":0},"createdBy":"u1","createdAt":1,"updatedAt":2})";
// The same record as a tool answers it: each field the cloud left out is there as null. Answers
// are compared as strings, so the order of the keys counts too.
constexpr const char* shown_issue =
    R"({"id":"i1","number":42,"title":"T","description":null,"status":"todo","priority":"none",)"
    R"("assigneeId":null,"dueOn":null,"labels":[],"parent":null,"project":null,"ideas":[],)"
    R"("subIssues":{"done":0,"total":0},"createdBy":"u1","startedAt":null,"completedAt":null,"createdAt":1,)"
    R"("updatedAt":2})";
// The word "error:" marks a call whose arguments could be read but which the tool turned down or
// couldn't carry out. Arguments that can't be read give an "rpc -32602" answer instead.
constexpr const char* issue_refused =
    "error: An issue's description is changed with edit_issue: give only the pieces that change.";
constexpr const char* project_refused =
    "error: A project's description is changed with edit_project: give only the pieces that change.";

class IssueTools : public ToolTest {};

// Runs one table of calls through a single loop: each row scripts one reply, makes one call, and
// then checks the request that went out, the answer, and what the window was told.
TEST_F(IssueTools, EachSendsItsRequestAndAnswersItsRecord) {
  struct Row {
    const char* tool;
    std::string args;
    const char* method;
    // Path and query exactly as sent, so percent-encoding and the order of the query's parameters
    // are part of what is checked.
    std::string target;
    std::string body;
    std::string served;
    std::string answer;
    // The messages the window gets after the call, in order. It is empty for the reads, which
    // change nothing.
    std::vector<std::string> told;
  };
  const std::string o = "/v1/orgs/o1";
  // Adding, changing or removing an issue tells the window to refresh ideas as well, while a
  // change to a comment touches issues alone.
  const std::string both = R"(monitor-changed ["issues","ideas"])";
  const std::string issues_told = R"(monitor-changed ["issues"])";
  // The rows pin several rules. A limit is 50 when absent and is brought into 1 to 100: 0 goes as
  // 1 and 500 as 100. Several statuses or priorities go as one parameter joined by an encoded
  // comma, and ids are encoded too, so #42 becomes %2342. In a change, null clears assigneeId,
  // dueOn, parentId or a project's summary and is sent, but a null title, name or labelIds counts
  // as not given and is dropped. An empty labelIds list is sent.
  const std::vector<Row> rows = {
      {"list_issues", "{}", "GET", o + "/issues?limit=50", "", std::string(R"({"issues":[)") + served_issue + "]}",
       std::string(R"({"issues":[)") + shown_issue + R"(],"next":null})", {}},
      {"list_issues", R"({"filter":{"statuses":["backlog"],"priorities":["urgent","high"],"assignee":"me"},"limit":0})",
       "GET", o + "/issues?status=backlog&priority=urgent%2Chigh&assignee=me&limit=1", "", R"({"issues":[]})",
       R"({"issues":[],"next":null})", {}},
      {"list_issues", R"({"cursor":"i 2","limit":500,"filter":{"search":null}})", "GET",
       o + "/issues?from=i%202&limit=100", "", R"({"issues":[],"next":"i3"})", R"({"issues":[],"next":"i3"})", {}},
      {"get_issue", R"({"issue":"42"})", "GET", o + "/issues/42", "", served_issue, shown_issue, {}},
      {"add_issue", R"({"title":"T"})", "POST", o + "/issues", R"({"title":"T","labelIds":[]})", served_issue,
       shown_issue, {both}},
      {"update_issue", R"({"issue":"#42","change":{"assigneeId":null,"dueOn":null}})", "PUT", o + "/issues/%2342",
       R"({"assigneeId":null,"dueOn":null})", served_issue, shown_issue, {both}},
      {"update_issue", R"({"issue":"42","change":{"title":null,"labelIds":null}})", "PUT", o + "/issues/42", "{}",
       served_issue, shown_issue, {both}},
      {"update_issue", R"({"issue":"42","change":{"status":"done","title":"X","parentId":null,"labelIds":[]}})",
       "PUT", o + "/issues/42", R"({"title":"X","status":"done","labelIds":[],"parentId":null})", served_issue,
       shown_issue, {both}},
      {"remove_issue", R"({"issue":"42"})", "DELETE", o + "/issues/42", "", "", R"({"removed":true})", {both}},
      {"list_issue_comments", R"({"issue":"42","cursor":null})", "GET", o + "/issues/42/comments?limit=50", "",
       std::string(R"({"comments":[)") + served_comment + "]}",
       std::string(R"({"comments":[)") + shown_comment + R"(],"next":null})", {}},
      {"list_issue_comments", R"({"issue":"42","cursor":"c2","limit":500})", "GET",
       o + "/issues/42/comments?from=c2&limit=100", "", R"({"comments":[]})", R"({"comments":[],"next":null})", {}},
      {"comment_on_issue", R"({"issue":"42","body":"b"})", "POST", o + "/issues/42/comments",
       R"({"body":"b","replyTo":null})", served_comment, shown_comment, {issues_told}},
      {"comment_on_issue", R"({"issue":"42","body":"b","replyTo":"c0"})", "POST", o + "/issues/42/comments",
       R"({"body":"b","replyTo":"c0"})", served_comment, shown_comment, {issues_told}},
      {"update_issue_comment", R"({"id":"c1","body":"n"})", "PUT", o + "/issue-comments/c1", R"({"body":"n"})",
       served_comment, shown_comment, {issues_told}},
      {"remove_issue_comment", R"({"id":"c1"})", "DELETE", o + "/issue-comments/c1", "", "", R"({"removed":true})",
       {issues_told}},
      {"list_issue_labels", R"({"anything":1})", "GET", o + "/issue-labels", "",
       std::string(R"({"labels":[)") + served_label + "]}", std::string(R"({"labels":[)") + served_label + "]}", {}},
      {"add_issue_label", R"({"name":"Bug"})", "POST", o + "/issue-labels", R"({"name":"Bug"})", served_label,
       served_label, {R"(monitor-changed ["issue-labels"])"}},
      {"rename_issue_label", R"({"id":"l1","name":"Bugs"})", "PUT", o + "/issue-labels/l1", R"({"name":"Bugs"})",
       served_label, served_label, {R"(monitor-changed ["issue-labels"])"}},
      {"remove_issue_label", R"({"id":"l1"})", "DELETE", o + "/issue-labels/l1", "", "", R"({"removed":true})",
       {R"(monitor-changed ["issue-labels","issues"])"}},
      {"list_projects", "{}", "GET", o + "/projects?limit=50", "",
       std::string(R"({"projects":[)") + served_project + "]}",
       std::string(R"({"projects":[)") + shown_project + R"(],"next":null})", {}},
      {"list_projects", R"({"statuses":["planned","completed"],"cursor":"j2","limit":0})", "GET",
       o + "/projects?status=planned%2Ccompleted&from=j2&limit=1", "", R"({"projects":[]})",
       R"({"projects":[],"next":null})", {}},
      {"get_project", R"({"id":"j/1"})", "GET", o + "/projects/j%2F1", "", served_project, shown_project, {}},
      {"add_project", R"({"name":"P","summary":null})", "POST", o + "/projects", R"({"name":"P"})", served_project,
       shown_project, {R"(monitor-changed ["projects"])"}},
      {"update_project", R"({"id":"j1","change":{"summary":null,"name":null}})", "PUT", o + "/projects/j1",
       R"({"summary":null})", served_project, shown_project, {R"(monitor-changed ["projects","issues"])"}},
      {"update_project", R"({"id":"j1","change":{}})", "PUT", o + "/projects/j1", "{}", served_project,
       shown_project, {R"(monitor-changed ["projects","issues"])"}},
      {"remove_project", R"({"id":"j1"})", "DELETE", o + "/projects/j1", "", "", R"({"removed":true})",
       {R"(monitor-changed ["projects","issues"])"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.tool) + " " + row.args);
    // Replies are registered by path alone, so the query is cut off: "/v1/orgs/o1/issues?limit=50"
    // gives "/v1/orgs/o1/issues". Without a '?', find returns npos and substr keeps the whole
    // target.
    const std::string path = row.target.substr(0, row.target.find('?'));
    server.once(row.method, path, Reply::json(200, row.served));
    // The server's record of requests grows from row to row, so the check below is on the
    // difference.
    const auto before = count_sent();
    // Emptied before the call, so that messages from the row before don't count towards this one.
    told.clear();
    EXPECT_EQ(ask(row.tool, row.args), row.answer);
    // An assertion rather than an expectation, because the next line takes the last request: had
    // nothing been sent, it would be an earlier row's, or there would be none. A failure here ends
    // the test, leaving the later rows unrun.
    ASSERT_EQ(count_sent(), before + 1);
    const auto r = server.requests().back();
    EXPECT_EQ(r.method, row.method);
    EXPECT_EQ(r.target, row.target);
    EXPECT_EQ(r.body, row.body);
    EXPECT_EQ(window(), row.told);
  }
}

TEST_F(IssueTools, RefusalsSendNothing) {
  // A description is refused whatever its value, null included, and also when it comes with a
  // field that could be changed: the title or name beside it isn't saved on its own.
  const std::pair<const char*, const char*> rows[] = {
      {"update_issue", R"({"issue":"42","change":{"description":null}})"},
      {"update_issue", R"({"issue":"42","change":{"title":"X","description":"D"}})"},
      {"update_project", R"({"id":"j1","change":{"description":null}})"},
      {"update_project", R"({"id":"j1","change":{"name":"N","description":"D"}})"},
  };
  // The tool is wrapped in a string_view so that its text is compared; two plain char pointers
  // would be compared by address.
  for (const auto& [tool, args] : rows)
    EXPECT_EQ(ask(tool, args), std::string_view(tool) == "update_issue" ? issue_refused : project_refused) << args;

  // Arguments that fail while being read: a wrong type, a missing or unknown field, a status in
  // the wrong case. Some are close to calls accepted above: limit 0 is raised to 1 but -1 fails,
  // and a null search inside the filter is fine but a null filter isn't.
  const std::pair<const char*, const char*> unreadable[] = {
      {"get_issue", R"({"issue":42})"},
      {"get_issue", "{}"},
      {"remove_issue", R"({"issue":"42","number":1})"},
      {"list_issues", R"({"filter":null})"},
      {"list_issues", R"({"filter":{"state":"open"}})"},
      {"list_issues", R"({"limit":-1})"},
      {"list_issues", R"({"limit":1.5})"},
      {"add_issue", R"({"name":"T"})"},
      {"add_issue", R"({"title":"T","ideaIds":null})"},
      {"update_issue", R"({"issue":"42","change":{"status":"Done"}})"},
      {"update_issue", R"({"issue":"42","change":{"state":"done"}})"},
      {"edit_issue", R"({"issue":"42","edits":[{"old":"a"}]})"},
      {"edit_issue", R"({"issue":"42","edits":[{"old":"a","new":"b","x":1}]})"},
      {"comment_on_issue", R"({"issue":"42","body":"b","parentId":"c"})"},
      {"list_issue_comments", R"({"issue":"42","limit":"5"})"},
      {"add_issue_label", "{}"},
      {"get_project", R"({"projectId":"j1"})"},
      {"add_project", R"({"name":"P","title":"x"})"},
      {"update_project", R"({"id":"j1","change":{"title":"x"}})"},
      {"list_projects", R"({"statuses":["Planned"]})"},
      {"edit_project", R"({"id":"j1"})"},
  };
  for (const auto& [tool, args] : unreadable) {
    const auto got = ask(tool, args);
    // Just the start is compared, since the rest differs with each mistake; the check after the
    // loop pins one message in full.
    EXPECT_TRUE(got.starts_with("rpc -32602 failed to deserialize parameters: ")) << tool << " " << args << ": " << got;
  }
  EXPECT_EQ(ask("get_issue", R"({"issue":42})"),
            "rpc -32602 failed to deserialize parameters: invalid type: integer `42`, expected a string");
  // Counts over the whole test, so it covers the refused descriptions as well as the unreadable
  // arguments.
  EXPECT_EQ(count_sent(), 0u);
  EXPECT_TRUE(window().empty());
}

// Reading a missing item is an error in the tool's own words, not the cloud's "none". Removing one
// is no error: it answers false, so a repeated removal does no harm.
TEST_F(IssueTools, NotFoundIsWordedOrFalse) {
  server.on("GET", "/v1/orgs/o1/issues/9", Reply::refusal(404, "none"));
  server.on("DELETE", "/v1/orgs/o1/issues/9", Reply::refusal(404, "none"));
  server.on("GET", "/v1/orgs/o1/projects/j9", Reply::refusal(404, "none"));
  server.on("DELETE", "/v1/orgs/o1/projects/j9", Reply::refusal(404, "none"));
  EXPECT_EQ(ask("get_issue", R"({"issue":"9"})"), "error: no such issue");
  EXPECT_EQ(ask("remove_issue", R"({"issue":"9"})"), R"({"removed":false})");
  EXPECT_EQ(ask("get_project", R"({"id":"j9"})"), "error: no such project");
  EXPECT_EQ(ask("remove_project", R"({"id":"j9"})"), R"({"removed":false})");
  // The unknown issue fails at its read: no write goes.
  EXPECT_EQ(ask("edit_issue", R"({"issue":"9","edits":[]})"), "error: no such issue");
  // With an empty list of edits there is nothing to look for in the text, so this error can come
  // from the read alone.
  EXPECT_EQ(ask("edit_project", R"({"id":"j9","edits":[]})"), "error: no such project");
  // The counts can't be negative, so a sum of zero means that neither path was written.
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/issues/9") + server.count("PUT", "/v1/orgs/o1/projects/j9"), 0u);
  // Nothing was changed, so the window hears nothing, not even from the two removals that answered
  // false.
  EXPECT_TRUE(window().empty());
}

// The description of one item kept by the stand-in: GET answers it, PUT
// replaces it with what the body says.
struct Kept {
  // Guards description, which the server's handlers read and write while two edits may be running.
  std::mutex mutex;
  // Without a value the description is left out of the served record, as the cloud does for an
  // item that has none.
  std::optional<std::string> description;
  bool project = false;
  // Takes no lock itself: both handlers call it with the mutex held, and locking a std::mutex
  // again on the same thread is undefined.
  std::string answer() {
    Json out = Json::parse(project ? served_project : served_issue);
    if (description) out["description"] = *description;
    return out.dump();
  }
};

// Registers the GET and PUT of one item at the path. The handlers hold kept by reference, so it
// must outlive every request made to that path.
void keep(plovern_testing::CloudServer& server, Kept& kept, const std::string& path) {
  auto read = [&kept](const Recorded&) {
    std::lock_guard lock(kept.mutex);
    auto reply = Reply::json(200, kept.answer());
    reply.delay = std::chrono::milliseconds(50);  // widens the window two unguarded edits would share
    return reply;
  };
  server.on("GET", path, read);
  server.on("PUT", path, [&kept](const Recorded& r) {
    std::lock_guard lock(kept.mutex);
    const auto body = Json::parse(r.body);
    const auto& d = body.at("description");
    // Null is kept as no value and a string as it is, even an empty one. That lets a test tell a
    // description sent as null from one sent as "".
    kept.description = d.is_null() ? std::nullopt : std::optional<std::string>(d.get<std::string>());
    return Reply::json(200, kept.answer());
  });
}

// Runs each row against an issue and then a project, since both tools must treat a description
// alike. The edits apply all together or not at all, and a call that succeeds saves exactly once,
// even with no edits.
TEST_F(IssueTools, EditsOfADescription) {
  const std::string ten = "l1\nl2\nl3\nl4\nl5\nl6 word\nl7\nl8\nl9\nl10";
  struct Row {
    const char* what;
    std::optional<std::string> before;
    std::string edits;
    std::string answer;                      // the hunks, or the error
    std::optional<std::string> written;      // the PUT's description; "-" for no PUT
  };
  const std::vector<Row> rows = {
      {"empty old on none", std::nullopt, R"([{"old":"","new":"One line"}])",
       R"({"hunks":[{"line":1,"lines":[{"kind":"added","text":"One line"}]}]})", "One line"},
      {"empty old on text", "x", R"([{"old":"","new":"y"}])",
       "error: Edit 1's old text is empty, but the text isn't: name the piece to change.", "-"},
      {"three matches", "a\na\na", R"([{"old":"a","new":"b"}])",
       "error: Edit 1's old text is in it 3 times: give more of the text around it, or set all.", "-"},
      {"three matches, all", "a\n\n\n\n\n\na\n\n\n\n\n\na", R"([{"old":"a","new":"b","all":true}])", "3 hunks",
       "b\n\n\n\n\n\nb\n\n\n\n\n\nb"},
      {"line 6 of ten", ten, R"([{"old":"word","new":"WORD"}])",
       R"({"hunks":[{"line":4,"lines":[{"kind":"same","text":"l4"},{"kind":"same","text":"l5"},)"
       R"({"kind":"removed","text":"l6 word"},{"kind":"added","text":"l6 WORD"},{"kind":"same","text":"l7"},)"
       R"({"kind":"same","text":"l8"}]}]})",
       "l1\nl2\nl3\nl4\nl5\nl6 WORD\nl7\nl8\nl9\nl10"},
      {"the whole line to empty", "only", R"([{"old":"only","new":""}])",
       R"({"hunks":[{"line":1,"lines":[{"kind":"removed","text":"only"},{"kind":"added","text":""}]}]})",
       std::nullopt},
      {"left white space", "a", R"([{"old":"a","new":" \n\t"}])", "1 hunks", std::nullopt},
      {"no edits", "kept", "[]", R"({"hunks":[]})", "kept"},
      {"no edits on white space", " ", "[]", R"({"hunks":[]})", std::nullopt},
      {"second of three fails", "a b c", R"([{"old":"a","new":"A"},{"old":"z","new":"Z"},{"old":"c","new":"C"}])",
       "error: Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands.", "-"},
  };
  for (const bool project : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(project ? "project: " : "issue: ") + row.what);
      // A new item for each row, so no row starts from the text an earlier one saved.
      Kept kept;
      kept.project = project;
      kept.description = row.before;
      const std::string path = project ? "/v1/orgs/o1/projects/j1" : "/v1/orgs/o1/issues/42";
      keep(server, kept, path);
      // The same path serves every row of its kind and the server's count goes on rising, so the
      // number is taken before the call.
      const auto puts = server.count("PUT", path);
      const std::string args = project ? R"({"id":"j1","edits":)" + row.edits + "}"
                                       : R"({"issue":"42","edits":)" + row.edits + "}";
      const auto got = ask(project ? "edit_project" : "edit_issue", args);
      // An answer written as "3 hunks" pins just the number of hunks; any other is compared in
      // full. The word stays plural for one, so it matches the string built below.
      if (row.answer.ends_with(" hunks")) {
        const auto hunks = Json::parse(got).at("hunks").size();
        EXPECT_EQ(std::to_string(hunks) + " hunks", row.answer) << got;
      } else {
        EXPECT_EQ(got, row.answer);
      }
      // The mark stands for no save at all. It has to differ from an empty optional, which means a
      // save that sent null.
      if (row.written == "-") {
        EXPECT_EQ(server.count("PUT", path), puts);
        EXPECT_EQ(kept.description, row.before);
      } else {
        EXPECT_EQ(server.count("PUT", path), puts + 1);
        EXPECT_EQ(kept.description, row.written);
        // The description alone goes, null for one left empty.
        const auto sent = Json::parse(server.requests().back().body);
        EXPECT_EQ(sent.size(), 1u);
      }
    }
  }
}

// Were both edits to read "a b" before either saved, one would write "A b" and the other "a B",
// and the later save would undo the earlier. The delay on each read makes that overlap likely
// unless the tools take turns.
TEST_F(IssueTools, TwoEditsOfOneItemEachSeeTheOthersWrite) {
  for (const bool project : {false, true}) {
    Kept kept;
    kept.project = project;
    kept.description = "a b";
    const std::string path = project ? "/v1/orgs/o1/projects/j1" : "/v1/orgs/o1/issues/42";
    keep(server, kept, path);
    // The texts go into the JSON unescaped, so this suits plain letters but not quotes,
    // backslashes or line breaks.
    auto edit = [&](const char* old_text, const char* new_text) {
      const std::string edits = std::string(R"([{"old":")") + old_text + R"(","new":")" + new_text + R"("}])";
      const std::string args =
          project ? R"({"id":"j1","edits":)" + edits + "}" : R"({"issue":"42","edits":)" + edits + "}";
      EXPECT_TRUE(ask(project ? "edit_project" : "edit_issue", args).starts_with(R"({"hunks":)"));
    };
    std::thread first([&] { edit("a", "A"); });
    std::thread second([&] { edit("b", "B"); });
    // Both threads use edit and kept by reference, so they are joined before the result is read
    // and before either goes out of scope.
    first.join();
    second.join();
    // Holds whichever edit goes first, as each replaces a different letter.
    EXPECT_EQ(kept.description, "A B");
  }
}

TEST_F(IssueTools, SchemasAsPublished) {
  const auto& tools = mcp::full_tool_set();
  const auto* update = tools.find("update_issue");
  ASSERT_NE(update, nullptr);
  // Kept in a variable because change, below, refers into it.
  const auto input = update->input_schema();
  const auto& change = (*input)["$defs"]["IssueChange"];
  EXPECT_EQ(change["additionalProperties"], false);
  std::vector<std::string> keys;
  for (const auto& [key, value] : change["properties"].items()) keys.push_back(key);
  // The order is compared as well as the names. There is no description among them: update_issue
  // turns it down and points to edit_issue.
  EXPECT_EQ(keys, (std::vector<std::string>{"title", "status", "priority", "assigneeId", "dueOn", "labelIds",
                                            "parentId", "projectId", "ideaIds"}));
  EXPECT_TRUE((*tools.find("edit_issue")->input_schema())["$defs"].contains("Edit"));
  // Reading and removing take the same arguments, so a field added to one has to be added to the
  // other or this fails.
  EXPECT_EQ(tools.find("get_issue")->input_schema(), tools.find("remove_issue")->input_schema());
  EXPECT_EQ(tools.find("get_project")->input_schema(), tools.find("remove_project")->input_schema());
  EXPECT_EQ(tools.find("get_issue")->output_schema(), tools.find("add_issue")->output_schema());
  for (const char* name : {"list_issues", "get_issue", "add_issue", "update_issue", "edit_issue", "remove_issue",
                           "list_issue_comments", "comment_on_issue", "update_issue_comment", "remove_issue_comment",
                           "list_issue_labels", "add_issue_label", "rename_issue_label", "remove_issue_label",
                           "list_projects", "get_project", "add_project", "update_project", "edit_project",
                           "remove_project"}) {
    SCOPED_TRACE(name);
    const auto* tool = tools.find(name);
    ASSERT_NE(tool, nullptr);
    // Checks that the function is set, without calling it; the loop below does call it.
    ASSERT_TRUE(tool->output_schema) << "still a placeholder";
    for (const auto& schema : {tool->input_schema(), tool->output_schema()}) {
      // Looks at the top level of the schema alone, so a property that is itself called title or
      // description is no failure.
      EXPECT_FALSE(schema->contains("title"));
      EXPECT_FALSE(schema->contains("description"));
    }
    // list_issue_labels is left out because it takes any arguments and ignores them, as the
    // {"anything":1} row of the first test shows. The others must publish that they refuse unknown
    // fields.
    if (std::string_view(name) != "list_issue_labels") {
      EXPECT_EQ((*tool->input_schema())["additionalProperties"], false);
    }
  }
}

}  // namespace
}  // namespace plovern_lib::testing
