// The Ideas board through both dispatchers, the window's commands and the
// agents' tools, against the stand-in cloud: the request each sends, what
// each answers, what the window is told, what is refused before sending,
// the edits of an idea's text, and the schemas the tools publish.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "desktop/mcp/two_sides_test_support.h"
#include "desktop/mcp/tools.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/test_board.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
using namespace board;

// The session these tests run with belongs to the org `o1`, so the requests go under this path.
const std::string board_org = "/v1/orgs/o1";
// What the window is told after a change to an idea, a comment or a group, as the test support
// writes it down: the event's name, then its payload as JSON.
const std::string ideas_told = R"(monitor-changed ["ideas"])";
const std::string tags_told = R"(monitor-changed ["content-tags"])";

using BoardRow = TwoSidedRow;
using BoardTest = TwoSidedTest;

// A row reads: the window's command, its arguments and answer; the tool, its arguments and answer;
// then the request's method, path and body, the server's reply, what the window is told and, for a
// removal, the status 204. An empty command or tool leaves that side out, as the rows on limits
// do, which only the tool can set.
TEST_F(BoardTest, IdeasSendTheirRequestsAndAnswerTheirRecords) {
  const std::string o = board_org;
  // The server's form of a page, with the form shown to callers below it. The cursor `i 2` holds a
  // space, so a caller must get it back just as the server wrote it.
  const std::string page = std::string(R"({"ideas":[)") + served_idea + R"(],"next":"i 2"})";
  const std::string shown_page = std::string(R"({"ideas":[)") + shown_idea + R"(],"next":"i 2"})";
  // Also the expected answer where the server leaves `next` out: the key is then filled in as
  // null.
  const std::string empty = R"({"ideas":[],"next":null})";
  // Ids and texts with `/`, spaces and `&` show the encoding: `g/1` goes out as `g%2F1`, `t 1` as
  // `t%201` and the cursor `i&2` as `i%262`. Null is the same as absent, while an empty cursor is
  // sent as `from=`. For update_idea a null list stays out of the PUT and an empty one goes in.
  // The idea given as an array, `B` then `g1`, fills NewIdea's fields by position.
  const std::vector<BoardRow> rows = {
      {"ideas", {{"filter", Json::object()}}, shown_page, "list_ideas", "{}", shown_page, "GET", o + "/ideas?limit=50",
       "", page, {}},
      {"ideas", {{"filter", {{"group", "g/1"}, {"tag", "t 1"}, {"search", "hire slowly"}}}, {"from", "i&2"}}, empty,
       "list_ideas", R"({"group":"g/1","tag":"t 1","search":"hire slowly","cursor":"i&2"})", empty, "GET",
       o + "/ideas?group=g%2F1&tag=t%201&search=hire%20slowly&from=i%262&limit=50", "", R"({"ideas":[]})", {}},
      {"ideas", {{"filter", {{"group", nullptr}}}, {"from", nullptr}}, empty, "list_ideas",
       R"({"group":null,"cursor":null,"limit":null})", empty, "GET", o + "/ideas?limit=50", "", R"({"ideas":[]})", {}},
      {"ideas", {{"filter", {{"search", "x"}}}, {"from", ""}}, empty, "list_ideas", R"({"search":"x","cursor":""})",
       empty, "GET", o + "/ideas?search=x&from=&limit=50", "", R"({"ideas":[],"next":null})", {}},
      {"", {}, "", "list_ideas", R"({"limit":0})", empty, "GET", o + "/ideas?limit=1", "", R"({"ideas":[]})", {}},
      {"", {}, "", "list_ideas", R"({"limit":100})", empty, "GET", o + "/ideas?limit=100", "", R"({"ideas":[]})", {}},
      {"", {}, "", "list_ideas", R"({"limit":101})", empty, "GET", o + "/ideas?limit=100", "", R"({"ideas":[]})", {}},
      {"", {}, "", "list_ideas", R"({"limit":4000000000})", empty, "GET", o + "/ideas?limit=100", "",
       R"({"ideas":[]})", {}},
      {"idea", {{"id", "i/1 x"}}, shown_idea, "get_idea", R"({"id":"i/1 x"})", shown_idea, "GET",
       o + "/ideas/i%2F1%20x", "", served_idea, {}},
      {"add_idea", {{"idea", {{"body", "B"}}}}, shown_idea, "add_idea", R"({"body":"B"})", shown_idea, "POST",
       o + "/ideas", R"({"body":"B","groupId":null,"tagIds":[],"refIds":[]})", served_idea, {ideas_told}},
      {"add_idea", {{"idea", {{"refIds", {"r1"}}, {"body", ""}, {"groupId", "g1"}, {"tagIds", {"t1", "t1"}}}}},
       shown_idea, "add_idea", R"({"refIds":["r1"],"body":"","groupId":"g1","tagIds":["t1","t1"]})", shown_idea,
       "POST", o + "/ideas", R"({"body":"","groupId":"g1","tagIds":["t1","t1"],"refIds":["r1"]})", served_idea,
       {ideas_told}},
      {"add_idea", {{"idea", {"B", "g1"}}}, shown_idea, "", "", "", "POST", o + "/ideas",
       R"({"body":"B","groupId":"g1","tagIds":[],"refIds":[]})", served_idea, {ideas_told}},
      {"update_idea", {{"id", "i1"}, {"change", Json::object()}}, shown_idea, "update_idea", R"({"id":"i1"})",
       shown_idea, "PUT", o + "/ideas/i1", "{}", served_idea, {ideas_told}},
      {"update_idea", {{"id", "i1"}, {"change", {{"tagIds", Json::array()}}}}, shown_idea, "update_idea",
       R"({"id":"i1","tagIds":[]})", shown_idea, "PUT", o + "/ideas/i1", R"({"tagIds":[]})", served_idea,
       {ideas_told}},
      {"update_idea", {{"id", "i1"}, {"change", {{"refIds", {"r2"}}, {"tagIds", nullptr}, {"body", nullptr}}}},
       shown_idea, "update_idea", R"({"id":"i1","tagIds":null,"refIds":["r2"]})", shown_idea, "PUT",
       o + "/ideas/i1", R"({"refIds":["r2"]})", served_idea, {ideas_told}},
      {"update_idea", {{"id", "i1"}, {"change", {{"refIds", {"r2"}}, {"body", "N"}}}}, shown_idea, "", "", "", "PUT",
       o + "/ideas/i1", R"({"body":"N","refIds":["r2"]})", served_idea, {ideas_told}},
      {"move_idea", {{"id", "i1"}, {"groupId", "g 2"}, {"index", 0}}, shown_idea, "move_idea",
       R"({"id":"i1","groupId":"g 2","index":0})", shown_idea, "PUT", o + "/ideas/i1/place",
       R"({"groupId":"g 2","index":0})", served_idea, {ideas_told}},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 4294967295u}}, shown_idea, "move_idea",
       R"({"id":"i1","groupId":"g1","index":4294967295})", shown_idea, "PUT", o + "/ideas/i1/place",
       R"({"groupId":"g1","index":4294967295})", served_idea, {ideas_told}},
      {"remove_idea", {{"id", "i1"}}, "true", "remove_idea", R"({"id":"i1"})", R"({"removed":true})", "DELETE",
       o + "/ideas/i1", "", "", {ideas_told}, 204},
  };
  // Runs both sides of each row against the same expected request, so the window and the agents
  // can't drift apart unseen.
  check(rows);
}

// The two sides differ in names but not in requests: the window's `id` and `from` are the tool's
// `idea` and `cursor`, and edit_idea_comment is update_idea_comment. Texts are not trimmed: ` b `
// arrives with both its spaces.
TEST_F(BoardTest, CommentsSendTheirRequestsAndAnswerTheirRecords) {
  const std::string o = board_org;
  // One thread with its replies, and a cursor to the page after it.
  const std::string page = std::string(R"({"comments":[)") + served_thread + R"(],"next":"c3"})";
  const std::string shown_page = std::string(R"({"comments":[)") + shown_thread + R"(],"next":"c3"})";
  const std::string empty = R"({"comments":[],"next":null})";
  // An opener as the server may send it, with neither `parentId` nor `replies`.
  const std::string served_opener =
      R"({"id":"c9","ideaId":"i1","body":" b ","createdBy":"u1","createdAt":1,"updatedAt":1})";
  // The same comment as callers get it: the missing parent becomes null and the missing replies an
  // empty list, so a reader of the answer finds both keys there.
  const std::string shown_opener =
      R"({"id":"c9","ideaId":"i1","parentId":null,"body":" b ","createdBy":"u1","createdAt":1,"updatedAt":1,)"
      R"("replies":[]})";
  // Leaving `replyTo` out and giving null make the same request, with a null in it. The limits 0
  // and 500 go out as 1 and 100, as they do for ideas. Editing and removing go by the comment's id
  // alone, where listing and adding go under the idea.
  const std::vector<BoardRow> rows = {
      {"idea_comments", {{"id", "i1"}}, shown_page, "list_idea_comments", R"({"idea":"i1"})", shown_page, "GET",
       o + "/ideas/i1/comments?limit=50", "", page, {}},
      {"idea_comments", {{"id", "i 1"}, {"from", "c 1&2"}}, empty, "list_idea_comments",
       R"({"idea":"i 1","cursor":"c 1&2"})", empty, "GET", o + "/ideas/i%201/comments?from=c%201%262&limit=50", "",
       R"({"comments":[]})", {}},
      {"idea_comments", {{"id", "i1"}, {"from", nullptr}}, empty, "list_idea_comments",
       R"({"idea":"i1","cursor":null,"limit":null})", empty, "GET", o + "/ideas/i1/comments?limit=50", "",
       R"({"comments":[],"next":null})", {}},
      {"idea_comments", {{"id", "i1"}, {"from", ""}}, empty, "list_idea_comments", R"({"idea":"i1","cursor":""})",
       empty, "GET", o + "/ideas/i1/comments?from=&limit=50", "", R"({"comments":[]})", {}},
      {"", {}, "", "list_idea_comments", R"({"idea":"i1","limit":0})", empty, "GET",
       o + "/ideas/i1/comments?limit=1", "", R"({"comments":[]})", {}},
      {"", {}, "", "list_idea_comments", R"({"idea":"i1","limit":500})", empty, "GET",
       o + "/ideas/i1/comments?limit=100", "", R"({"comments":[]})", {}},
      {"comment_on_idea", {{"id", "i1"}, {"body", " b "}}, shown_opener, "comment_on_idea",
       R"({"idea":"i1","body":" b "})", shown_opener, "POST", o + "/ideas/i1/comments",
       R"({"body":" b ","replyTo":null})", served_opener, {ideas_told}},
      {"comment_on_idea", {{"id", "i1"}, {"body", " b "}, {"replyTo", nullptr}}, shown_opener, "comment_on_idea",
       R"({"idea":"i1","body":" b ","replyTo":null})", shown_opener, "POST", o + "/ideas/i1/comments",
       R"({"body":" b ","replyTo":null})", served_opener, {ideas_told}},
      {"comment_on_idea", {{"id", "i/1"}, {"body", "b"}, {"replyTo", "c 1"}}, shown_thread, "comment_on_idea",
       R"({"idea":"i/1","body":"b","replyTo":"c 1"})", shown_thread, "POST", o + "/ideas/i%2F1/comments",
       R"({"body":"b","replyTo":"c 1"})", served_thread, {ideas_told}},
      {"edit_idea_comment", {{"id", "c/2"}, {"body", ""}}, shown_thread, "update_idea_comment",
       R"({"id":"c/2","body":""})", shown_thread, "PUT", o + "/idea-comments/c%2F2", R"({"body":""})",
       served_thread, {ideas_told}},
      {"remove_idea_comment", {{"id", "c1"}}, "true", "remove_idea_comment", R"({"id":"c1"})",
       R"({"removed":true})", "DELETE", o + "/idea-comments/c1", "", "", {ideas_told}, 204},
  };
  check(rows);
}

// Here the two sides answer in different forms: the window gets the bare array, the tool the
// object with `groups`. A change to the groups is told as `ideas`, the same word as for the ideas
// in them.
TEST_F(BoardTest, GroupsSendTheirRequestsAndAnswerTheirRecords) {
  const std::string o = board_org;
  // Three groups holding no ideas, so that a count of 0 is seen to come through as a number and
  // not to be dropped.
  const std::string three =
      R"({"groups":[{"id":"g1","name":"New","position":0,"ideas":0,"createdAt":1},)"
      R"({"id":"g2","name":"Drafting","position":1,"ideas":0,"createdAt":1},)"
      R"({"id":"g3","name":"Ready","position":2,"ideas":0,"createdAt":1}]})";
  // The window's answer is cut out of the same JSON, so the two expectations can't disagree.
  const std::string three_shown = Json::parse(three)["groups"].dump();
  const std::string one = std::string(R"({"groups":[)") + served_group + "]}";
  const std::string one_shown = std::string("[") + shown_group + "]";
  // list_idea_groups takes no arguments and passes over the ones it is given, unlike the tools
  // with an argument record. A key the server adds, `more`, doesn't reach the answer. Repeated
  // ids, an empty order and an empty name are sent as they are, for the server to judge.
  const std::vector<BoardRow> rows = {
      {"idea_groups", Json::object(), three_shown, "list_idea_groups", R"({"anything":1,"groupId":"g"})", three,
       "GET", o + "/idea-groups", "", three, {}},
      {"idea_groups", Json::object(), "[]", "list_idea_groups", "{}", R"({"groups":[]})", "GET", o + "/idea-groups",
       "", R"({"groups":[],"more":1})", {}},
      {"add_idea_group", {{"name", ""}}, shown_group, "add_idea_group", R"({"name":""})", shown_group, "POST",
       o + "/idea-groups", R"({"name":""})", served_group, {ideas_told}},
      {"rename_idea_group", {{"id", "g 1"}, {"name", "Ready"}}, shown_group, "rename_idea_group",
       R"({"id":"g 1","name":"Ready"})", shown_group, "PUT", o + "/idea-groups/g%201", R"({"name":"Ready"})",
       served_group, {ideas_told}},
      {"order_idea_groups", {{"ids", {"g2", "g1", "g2"}}}, one_shown, "reorder_idea_groups",
       R"({"ids":["g2","g1","g2"]})", std::string(R"({"groups":[)") + shown_group + "]}", "PUT",
       o + "/idea-groups/order", R"({"ids":["g2","g1","g2"]})", one, {ideas_told}},
      {"order_idea_groups", {{"ids", Json::array()}}, "[]", "reorder_idea_groups", R"({"ids":[]})",
       R"({"groups":[]})", "PUT", o + "/idea-groups/order", R"({"ids":[]})", R"({"groups":[]})", {ideas_told}},
      {"remove_idea_group", {{"id", "g1"}}, "true", "remove_idea_group", R"({"id":"g1"})", R"({"removed":true})",
       "DELETE", o + "/idea-groups/g1", "", "", {ideas_told}, 204},
  };
  check(rows);
}

// Tags follow the groups' pattern, but their changes are told as `content-tags`, so that the
// window can tell the two lists apart.
TEST_F(BoardTest, ContentTagsSendTheirRequestsAndAnswerTheirRecords) {
  const std::string o = board_org;
  // The id `t.1` goes out as `t%2E1`: a dot in an id is encoded as well, not only the characters
  // that would break a path. The listing passes over the stray `name`, even with a value of the
  // wrong type.
  const std::vector<BoardRow> rows = {
      {"content_tags", Json::object(), "[]", "list_content_tags", R"({"name":1})", R"({"tags":[]})", "GET",
       o + "/content-tags", "", R"({"tags":[]})", {}},
      {"content_tags", Json::object(), std::string("[") + shown_tag + "]", "list_content_tags", "{}",
       std::string(R"({"tags":[)") + shown_tag + "]}", "GET", o + "/content-tags", "",
       std::string(R"({"tags":[)") + served_tag + "]}", {}},
      {"add_content_tag", {{"name", "hiring"}}, shown_tag, "add_content_tag", R"({"name":"hiring"})", shown_tag,
       "POST", o + "/content-tags", R"({"name":"hiring"})", served_tag, {tags_told}},
      {"rename_content_tag", {{"id", "t.1"}, {"name", "N"}}, shown_tag, "rename_content_tag",
       R"({"id":"t.1","name":"N"})", shown_tag, "PUT", o + "/content-tags/t%2E1", R"({"name":"N"})", served_tag,
       {tags_told}},
      {"remove_content_tag", {{"id", "t1"}}, "true", "remove_content_tag", R"({"id":"t1"})", R"({"removed":true})",
       "DELETE", o + "/content-tags/t1", "", "", {tags_told}, 204},
  };
  check(rows);
}

// A 404 with the server's text: each operation's own phrase, the server's
// text, or a removal that answers false; nothing is told.
TEST_F(BoardTest, NotFoundIsWordedOrFalse) {
  struct Row {
    const char* command;
    Json command_args;
    const char* tool;
    const char* tool_args;
    const char* method;
    const char* path;
    // The text the window's command answers, `error: ` included; a removal has `false` here, which
    // is no error.
    const char* window;
    // Kept apart from the window's answer because removals differ: `false` there, an object with
    // `removed` here.
    const char* agent;
  };
  // Three kinds of answer. Operations on one thing by its id say which kind is missing, such as
  // `no such group`. Listings of the whole org, additions and a new order give the server's text,
  // and so does comment_on_idea. Removals answer false. idea_comments goes with the first kind, as
  // it is the idea that is missing.
  const Row rows[] = {
      {"idea", {{"id", "i9"}}, "get_idea", R"({"id":"i9"})", "GET", "/v1/orgs/o1/ideas/i9", "error: no such idea",
       "error: no such idea"},
      {"update_idea", {{"id", "i9"}, {"change", Json::object()}}, "update_idea", R"({"id":"i9"})", "PUT",
       "/v1/orgs/o1/ideas/i9", "error: no such idea", "error: no such idea"},
      {"move_idea", {{"id", "i9"}, {"groupId", "g1"}, {"index", 1}}, "move_idea",
       R"({"id":"i9","groupId":"g1","index":1})", "PUT", "/v1/orgs/o1/ideas/i9/place", "error: no such idea",
       "error: no such idea"},
      {"idea_comments", {{"id", "i9"}}, "list_idea_comments", R"({"idea":"i9"})", "GET",
       "/v1/orgs/o1/ideas/i9/comments", "error: no such idea", "error: no such idea"},
      {"comment_on_idea", {{"id", "i9"}, {"body", "b"}}, "comment_on_idea", R"({"idea":"i9","body":"b"})", "POST",
       "/v1/orgs/o1/ideas/i9/comments", "error: The server has none.", "error: The server has none."},
      {"edit_idea_comment", {{"id", "c9"}, {"body", "b"}}, "update_idea_comment", R"({"id":"c9","body":"b"})", "PUT",
       "/v1/orgs/o1/idea-comments/c9", "error: no such comment", "error: no such comment"},
      {"rename_idea_group", {{"id", "g9"}, {"name", "x"}}, "rename_idea_group", R"({"id":"g9","name":"x"})", "PUT",
       "/v1/orgs/o1/idea-groups/g9", "error: no such group", "error: no such group"},
      {"rename_content_tag", {{"id", "t9"}, {"name", "x"}}, "rename_content_tag", R"({"id":"t9","name":"x"})", "PUT",
       "/v1/orgs/o1/content-tags/t9", "error: no such tag", "error: no such tag"},
      {"ideas", {{"filter", Json::object()}}, "list_ideas", "{}", "GET", "/v1/orgs/o1/ideas",
       "error: The server has none.", "error: The server has none."},
      {"add_idea", {{"idea", {{"body", "b"}, {"groupId", "g9"}}}}, "add_idea", R"({"body":"b","groupId":"g9"})",
       "POST", "/v1/orgs/o1/ideas", "error: The server has none.", "error: The server has none."},
      {"idea_groups", Json::object(), "list_idea_groups", "{}", "GET", "/v1/orgs/o1/idea-groups",
       "error: The server has none.", "error: The server has none."},
      {"add_idea_group", {{"name", "x"}}, "add_idea_group", R"({"name":"x"})", "POST", "/v1/orgs/o1/idea-groups",
       "error: The server has none.", "error: The server has none."},
      {"order_idea_groups", {{"ids", {"g9"}}}, "reorder_idea_groups", R"({"ids":["g9"]})", "PUT",
       "/v1/orgs/o1/idea-groups/order", "error: The server has none.", "error: The server has none."},
      {"content_tags", Json::object(), "list_content_tags", "{}", "GET", "/v1/orgs/o1/content-tags",
       "error: The server has none.", "error: The server has none."},
      {"add_content_tag", {{"name", "x"}}, "add_content_tag", R"({"name":"x"})", "POST", "/v1/orgs/o1/content-tags",
       "error: The server has none.", "error: The server has none."},
      {"remove_idea", {{"id", "i9"}}, "remove_idea", R"({"id":"i9"})", "DELETE", "/v1/orgs/o1/ideas/i9", "false",
       R"({"removed":false})"},
      {"remove_idea_comment", {{"id", "c9"}}, "remove_idea_comment", R"({"id":"c9"})", "DELETE",
       "/v1/orgs/o1/idea-comments/c9", "false", R"({"removed":false})"},
      {"remove_idea_group", {{"id", "g9"}}, "remove_idea_group", R"({"id":"g9"})", "DELETE",
       "/v1/orgs/o1/idea-groups/g9", "false", R"({"removed":false})"},
      {"remove_content_tag", {{"id", "t9"}}, "remove_content_tag", R"({"id":"t9"})", "DELETE",
       "/v1/orgs/o1/content-tags/t9", "false", R"({"removed":false})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // Set again before the second call below: `once` covers a single request, and each side sends
    // its own.
    server.once(row.method, row.path, Reply::refusal(404, "The server has none."));
    // Cleared for each row, so that the check at the end sees only what this row's two calls told
    // the window.
    told.clear();
    EXPECT_EQ(run(row.command, row.command_args), row.window);
    server.once(row.method, row.path, Reply::refusal(404, "The server has none."));
    EXPECT_EQ(ask(row.tool, row.tool_args), row.agent);
    // Covers both calls: neither an error nor a removal that found nothing counts as a change.
    EXPECT_TRUE(window().empty());
  }
  // A 404 without a readable text is the server failing, never "removed: false"
  // nor the item missing.
  const std::string failed = "error: Plovern's server failed (404). Try again.";
  // An empty body and, further down, an object with no message: both are 404s without a text to
  // read. `on` keeps answering, so the removal can be asked for from both sides.
  server.on("DELETE", "/v1/orgs/o1/ideas/i8", Reply::json(404, ""));
  server.on("PUT", "/v1/orgs/o1/content-tags/t8", Reply::json(404, ""));
  server.on("GET", "/v1/orgs/o1/ideas/i8", Reply::json(404, "{}"));
  // The removal must fail here, where the same status with a text answered false. Were it false, a
  // caller would take the idea for gone while the server was merely broken.
  EXPECT_EQ(run("remove_idea", {{"id", "i8"}}), failed);
  EXPECT_EQ(ask("remove_idea", R"({"id":"i8"})"), failed);
  EXPECT_EQ(ask("rename_content_tag", R"({"id":"t8","name":"x"})"), failed);
  EXPECT_EQ(ask("get_idea", R"({"id":"i8"})"), failed);
  EXPECT_TRUE(window().empty());
}

// Every reply here has status 200, so only the reading of the body can fail. A body that can't be
// read has to end in an error, not in a record with gaps.
TEST_F(BoardTest, AnswersOfAnotherShapeFailTheCall) {
  const std::string shape = "error: the server answered 200 OK in an unexpected shape";
  // What is amiss in each: a group without its count of ideas, a `tag` key where `tags` belongs, a
  // comment without `createdBy`, and an idea with nothing but its id. The comment also lacks
  // `parentId` and `replies`, but those may be absent.
  const std::tuple<const char*, const char*, std::string> rows[] = {
      {"GET", "/v1/orgs/o1/idea-groups", R"({"groups":[{"id":"g1","name":"N","position":0,"createdAt":1}]})"},
      {"GET", "/v1/orgs/o1/content-tags", R"({"tag":[]})"},
      {"GET", "/v1/orgs/o1/ideas/i1/comments",
       R"({"comments":[{"id":"c1","ideaId":"i1","body":"b","createdAt":1,"updatedAt":1}]})"},
      {"POST", "/v1/orgs/o1/ideas", R"({"id":"i1"})"},
  };
  // All the replies are set before the calls, as each is at a path and method of its own.
  for (const auto& [method, path, body] : rows) server.on(method, path, Reply::json(200, body));
  EXPECT_EQ(run("idea_groups", Json::object()), shape);
  EXPECT_EQ(ask("list_idea_groups"), shape);
  EXPECT_EQ(run("content_tags", Json::object()), shape);
  EXPECT_EQ(run("idea_comments", {{"id", "i1"}}), shape);
  // The server took this write, yet the call still fails, because the idea it should answer can't
  // be read.
  EXPECT_EQ(ask("add_idea", R"({"body":"b"})"), shape);
  // Holds for the add_idea above too: the window is told of a change only once its answer has been
  // read.
  EXPECT_TRUE(window().empty());
}

// An id becomes one segment of the path. An empty one would leave the segment out and name the
// whole list, and `.` or `..` would be resolved as steps within the path, so such ids are answered
// without asking the server.
TEST_F(BoardTest, UnusableIdsSendNothing) {
  // The three unusable ids are spread over the commands that take one and answer a record, ideas,
  // comments, groups and tags alike.
  const std::pair<const char*, Json> rows[] = {
      {"idea", {{"id", ""}}},
      {"update_idea", {{"id", "."}, {"change", Json::object()}}},
      {"move_idea", {{"id", ".."}, {"groupId", "g1"}, {"index", 0}}},
      {"idea_comments", {{"id", ""}}},
      {"comment_on_idea", {{"id", ".."}, {"body", "b"}}},
      {"edit_idea_comment", {{"id", "."}, {"body", "b"}}},
      {"rename_idea_group", {{"id", ""}, {"name", "x"}}},
      {"rename_content_tag", {{"id", ".."}, {"name", "x"}}},
  };
  for (const auto& [command, args] : rows) {
    // Only the start is compared, as the last word differs: idea, comment, group or tag.
    const auto got = run(command, args);
    EXPECT_TRUE(got.starts_with("error: no such ")) << command << ": " << got;
  }
  // To a removal, an id that can't exist is the same as one that doesn't: there was nothing to
  // remove, so the answer is false and no error.
  for (const char* command : {"remove_idea", "remove_idea_comment", "remove_idea_group", "remove_content_tag"})
    EXPECT_EQ(run(command, {{"id", ".."}}), "false") << command;
  // edit_idea would begin with a read, so the id has to be refused before that as well.
  EXPECT_EQ(ask("edit_idea", R"({"id":".","edits":[]})"), "error: no such idea");
  // Counts the requests of the whole test, so a single one let through by any row shows here.
  EXPECT_EQ(count_sent(), 0u);
  EXPECT_TRUE(window().empty());
}

// The window's records read strictly: each refusal names its key and the
// command, and nothing is sent.
TEST_F(BoardTest, WindowArgumentsReadStrictly) {
  // `args` is the command's whole argument object; the refusal then names the one key in it that
  // couldn't be read.
  struct Row {
    const char* command;
    Json args;
    const char* shown;  // exactly, or a prefix ending in "…"
  };
  // A missing key, a null and a wrong type are worded differently, and each has its rows. Unknown
  // fields are refused inside `filter`, `idea` and `change`, with the known ones listed in their
  // order. As arrays these records go by position: four elements are too many for the filter's
  // three fields, none is too few for an idea, which needs its body. For `index`, 4294967296 is
  // one past the largest u32.
  const Row rows[] = {
      {"ideas", Json::object(), "error: invalid args `filter` for command `ideas`: command ideas missing required key filter"},
      {"ideas", {{"filter", nullptr}}, "error: invalid args `filter` for command `ideas`: invalid type: null, expected struct IdeaFilter"},
      {"ideas", {{"filter", "g1"}}, "error: invalid args `filter` for command `ideas`: invalid type: string \"g1\", expected struct IdeaFilter"},
      {"ideas", {{"filter", {{"query", "x"}}}}, "error: invalid args `filter` for command `ideas`: unknown field `query`, expected one of `group`, `tag`, `search`"},
      {"ideas", {{"filter", {{"group", 1}}}}, "error: invalid args `filter` for command `ideas`: invalid type: integer `1`, expected a string"},
      {"ideas", {{"filter", {"g1", "t1", "s", "x"}}}, "error: invalid args `filter` for command `ideas`: invalid length 4, expected fewer elements in array"},
      {"ideas", {{"filter", Json::object()}, {"from", 3}}, "error: invalid args `from` for command `ideas`: invalid type: integer `3`, expected a string"},
      {"add_idea", Json::object(), "error: invalid args `idea` for command `add_idea`: command add_idea missing required key idea"},
      {"add_idea", {{"idea", Json::object()}}, "error: invalid args `idea` for command `add_idea`: missing field `body`"},
      {"add_idea", {{"idea", Json::array()}}, "error: invalid args `idea` for command `add_idea`: invalid length 0, expected struct NewIdea with 4 elements"},
      {"add_idea", {{"idea", 5}}, "error: invalid args `idea` for command `add_idea`: invalid type: integer `5`, expected struct NewIdea"},
      {"add_idea", {{"idea", {{"body", "b"}, {"tagIds", nullptr}}}}, "error: invalid args `idea` for command `add_idea`: invalid type: null, expected a sequence"},
      {"add_idea", {{"idea", {{"body", "b"}, {"refIds", nullptr}}}}, "error: invalid args `idea` for command `add_idea`: invalid type: null, expected a sequence"},
      {"add_idea", {{"idea", {{"body", "b"}, {"tags", Json::array()}}}}, "error: invalid args `idea` for command `add_idea`: unknown field `tags`, expected one of `body`, `groupId`, `tagIds`, `refIds`"},
      {"update_idea", {{"change", Json::object()}}, "error: invalid args `id` for command `update_idea`: command update_idea missing required key id"},
      {"update_idea", {{"id", "i1"}}, "error: invalid args `change` for command `update_idea`: command update_idea missing required key change"},
      {"update_idea", {{"id", "i1"}, {"change", {{"groupId", "g2"}}}}, "error: invalid args `change` for command `update_idea`: unknown field `groupId`, expected one of `body`, `tagIds`, `refIds`"},
      {"update_idea", {{"id", "i1"}, {"change", "x"}}, "error: invalid args `change` for command `update_idea`: invalid type: string \"x\", expected struct IdeaChange"},
      {"update_idea", {{"id", "i1"}, {"change", {{"tagIds", "t1"}}}}, "error: invalid args `change` for command `update_idea`: invalid type: string \"t1\", expected a sequence"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", -1}}, "error: invalid args `index` for command `move_idea`: invalid value: integer `-1`, expected u32"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 4294967296}}, "error: invalid args `index` for command `move_idea`: invalid value: integer `4294967296`, expected u32"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 1.5}}, "error: invalid args `index` for command `move_idea`: invalid type: floating point `1.5`, expected u32"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", "0"}}, "error: invalid args `index` for command `move_idea`: invalid type: string \"0\", expected u32"},
      {"move_idea", {{"id", "i1"}, {"index", 0}}, "error: invalid args `groupId` for command `move_idea`: command move_idea missing required key groupId"},
      {"idea", {{"id", 1}}, "error: invalid args `id` for command `idea`: invalid type: integer `1`, expected a string"},
      {"comment_on_idea", {{"id", "i1"}}, "error: invalid args `body` for command `comment_on_idea`: command comment_on_idea missing required key body"},
      {"comment_on_idea", {{"id", "i1"}, {"body", nullptr}}, "error: invalid args `body` for command `comment_on_idea`: invalid type: null, expected a string"},
      {"comment_on_idea", {{"id", "i1"}, {"body", "b"}, {"replyTo", 1}}, "error: invalid args `replyTo` for command `comment_on_idea`: invalid type: integer `1`, expected a string"},
      {"edit_idea_comment", {{"id", "c1"}}, "error: invalid args `body` for command `edit_idea_comment`: command edit_idea_comment missing required key body"},
      {"order_idea_groups", Json::object(), "error: invalid args `ids` for command `order_idea_groups`: command order_idea_groups missing required key ids"},
      {"order_idea_groups", {{"ids", "g1"}}, "error: invalid args `ids` for command `order_idea_groups`: invalid type: string \"g1\", expected a sequence"},
      {"order_idea_groups", {{"ids", {1}}}, "error: invalid args `ids` for command `order_idea_groups`: invalid type: integer `1`, expected a string"},
      {"rename_content_tag", {{"id", "t1"}, {"name", nullptr}}, "error: invalid args `name` for command `rename_content_tag`: invalid type: null, expected a string"},
      {"add_idea_group", Json::object(), "error: invalid args `name` for command `add_idea_group`: command add_idea_group missing required key name"},
      {"remove_content_tag", {{"id", 3}}, "error: invalid args `id` for command `remove_content_tag`: invalid type: integer `3`, expected a string"},
  };
  for (const auto& row : rows) {
    const auto got = run(row.command, row.args);
    // The whole text is compared, so a reordered field or a reworded refusal shows up here. The
    // arguments are printed with it, as many rows share a command.
    EXPECT_EQ(got, row.shown) << row.command << " " << row.args.dump();
  }
  // The arguments are read in full before an operation starts, so not one of these rows may reach
  // the server.
  EXPECT_EQ(count_sent(), 0u);
}

// The agents' side of the strict reading, where a bad argument is an error of the protocol and not
// an answer of the tool.
TEST_F(BoardTest, ToolArgumentsReadStrictly) {
  // Several rows give keys that would be right elsewhere: `change` is the window's form of
  // update_idea, `parentId` is how a comment names its opener in answers, and `body` must not get
  // an idea's text past edit_idea. A limit of 4294967296 doesn't fit its type and is refused,
  // where 4000000000 fits and is narrowed to 100.
  const std::pair<const char*, const char*> rows[] = {
      {"list_ideas", R"({"query":"x"})"},
      {"list_ideas", R"({"limit":-1})"},
      {"list_ideas", R"({"limit":1.5})"},
      {"list_ideas", R"({"limit":4294967296})"},
      {"get_idea", "{}"},
      {"get_idea", R"({"id":1})"},
      {"remove_idea", R"({"id":"i1","groupId":"g1"})"},
      {"add_idea", R"({"groupId":"g1"})"},
      {"add_idea", R"({"body":"b","tagIds":null})"},
      {"add_idea", R"({"body":"b","refIds":null})"},
      {"update_idea", R"({"id":"i1","body":"b"})"},
      {"update_idea", R"({"id":"i1","change":{}})"},
      {"edit_idea", R"({"id":"i1"})"},
      {"edit_idea", R"({"id":"i1","edits":[{"old":"a"}]})"},
      {"move_idea", R"({"id":"i1","index":0})"},
      {"move_idea", R"({"id":"i1","groupId":"g1","index":-1})"},
      {"move_idea", R"({"id":"i1","groupId":"g1","index":4294967296})"},
      {"list_idea_comments", "{}"},
      {"list_idea_comments", R"({"idea":"i1","limit":"5"})"},
      {"comment_on_idea", R"({"idea":"i1","text":"b"})"},
      {"comment_on_idea", R"({"idea":"i1","body":"b","parentId":"c1"})"},
      {"update_idea_comment", R"({"id":"c1"})"},
      {"remove_idea_comment", R"({"id":"c1","idea":"i1"})"},
      {"add_idea_group", "{}"},
      {"rename_idea_group", R"({"id":"g1"})"},
      {"reorder_idea_groups", R"({"ids":"g1"})"},
      {"remove_idea_group", R"({"id":"g1","groupId":"g1"})"},
      {"add_content_tag", R"({"name":1})"},
      {"remove_content_tag", R"({"id":"t1","name":"x"})"},
  };
  for (const auto& [tool, args] : rows) {
    const auto got = ask(tool, args);
    // -32602 is JSON-RPC's code for invalid params. The rows check only this common start; the
    // three kinds of refusal are spelled out after the loop.
    EXPECT_TRUE(got.starts_with("rpc -32602 failed to deserialize parameters: ")) << tool << " " << args << ": " << got;
  }
  // An unknown field: the list of known ones follows the order of the fields in IdeasArgs'
  // description.
  EXPECT_EQ(ask("list_ideas", R"({"query":"x"})"),
            "rpc -32602 failed to deserialize parameters: unknown field `query`, expected one of `group`, `tag`, "
            "`search`, `cursor`, `limit`");
  // A value out of range: the number is named, with the type it had to fit.
  EXPECT_EQ(ask("move_idea", R"({"id":"i1","groupId":"g1","index":-1})"),
            "rpc -32602 failed to deserialize parameters: invalid value: integer `-1`, expected u32");
  // A missing field: the key is named as the caller would write it.
  EXPECT_EQ(ask("list_idea_comments", "{}"), "rpc -32602 failed to deserialize parameters: missing field `idea`");
  // None of the refused calls got as far as a request, the edits included, which would have begun
  // with a read.
  EXPECT_EQ(count_sent(), 0u);
  EXPECT_TRUE(window().empty());
}

// One 401 ends the session for the whole app. The calls after it have to be answered from that
// alone, with no request.
TEST_F(BoardTest, SignedOutForgetsTheSessionAndSendsNoMore) {
  // The body has no message, so the app's own words for being signed out are expected.
  server.on("GET", "/v1/orgs/o1/ideas/i1", Reply::json(401, "{}"));
  EXPECT_EQ(run("idea", {{"id", "i1"}}), std::string("error: ") + signed_out);
  // `cloud` is two things here: before `::` only a namespace or a type is looked for, so the first
  // is the namespace and the second the test's object. A false result means that no session with
  // an org is left.
  EXPECT_FALSE(cloud::require_org_session(cloud));
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"ideas", {{"filter", Json::object()}}},
           {"add_idea", {{"idea", {{"body", "b"}}}}},
           {"idea_comments", {{"id", "i1"}}},
           {"remove_idea_group", {{"id", "g1"}}},
           {"content_tags", Json::object()}})
    EXPECT_EQ(run(command, args), fmt::format("error: {}", signed_out)) << command;
  // The agents share the session with the window: a 401 met by a command stops the tools too.
  EXPECT_EQ(ask("edit_idea", R"({"id":"i1","edits":[]})"), std::string("error: ") + signed_out);
  // The one request is the first, which got the 401.
  EXPECT_EQ(count_sent(), 1u);
}

// Every change answered 401 forgets the session, whichever helper sent it.
TEST_F(BoardTest, EachWriteAnsweredSignedOutForgetsTheSession) {
  // One write for each kind of thing and each method: an idea, a comment, the groups' order, a tag
  // and a removal. Each must treat a 401 the same way, though they differ in what they do with a
  // 404.
  const std::tuple<const char*, const char*, const char*, const char*> rows[] = {
      {"PUT", "/v1/orgs/o1/ideas/i1", "update_idea", R"({"id":"i1"})"},
      {"POST", "/v1/orgs/o1/ideas/i1/comments", "comment_on_idea", R"({"idea":"i1","body":"b"})"},
      {"PUT", "/v1/orgs/o1/idea-groups/order", "reorder_idea_groups", R"({"ids":[]})"},
      {"PUT", "/v1/orgs/o1/content-tags/t1", "rename_content_tag", R"({"id":"t1","name":"x"})"},
      {"DELETE", "/v1/orgs/o1/idea-comments/c1", "remove_idea_comment", R"({"id":"c1"})"},
  };
  for (const auto& [method, path, tool, args] : rows) {
    SCOPED_TRACE(tool);
    // Put back for every row, because the row before has just made the app forget it; without
    // this, the later calls would never be sent.
    keep_session(R"({"token":"tok","org":"o1"})");
    // This 401 has a text, which is shown in place of the app's own wording.
    server.once(method, path, Reply::refusal(401, "Your session ended."));
    EXPECT_EQ(ask(tool, args), "error: Your session ended.");
    EXPECT_FALSE(cloud::require_org_session(cloud));
  }
  // Told nothing over all five rows: a write turned down for want of a session has changed
  // nothing.
  EXPECT_TRUE(window().empty());
}

// Writes are never shared: two identical ones in flight are two requests.
TEST_F(BoardTest, IdenticalWritesAreNeverMerged) {
  // The last column is the status of a success. The removals answer 204 and so have no body, while
  // the comment needs a thread that can be read.
  const std::tuple<const char*, const char*, const char*, Json, int> rows[] = {
      {"POST", "/v1/orgs/o1/ideas/i1/comments", "comment_on_idea", {{"id", "i1"}, {"body", "b"}}, 200},
      {"DELETE", "/v1/orgs/o1/idea-comments/c1", "remove_idea_comment", {{"id", "c1"}}, 204},
      {"DELETE", "/v1/orgs/o1/ideas/i1", "remove_idea", {{"id", "i1"}}, 204},
  };
  for (const auto& [method, path, command, args, status] : rows) {
    SCOPED_TRACE(command);
    server.hold_again();
    Reply held = Reply::json(status, status == 200 ? served_thread : "");
    // The reply is kept back until release_held, so the first write is still in flight when the
    // second one starts. Otherwise the two could simply follow each other and the test would show
    // nothing.
    held.hold = true;
    server.on(method, path, held);
    const auto before = count_sent();
    // The first six characters are enough to tell a failure. A removal answers `true` and a
    // comment its record, so the rows can share this check.
    std::thread first([&] { EXPECT_NE(run(command, args).substr(0, 6), "error:"); });
    ASSERT_TRUE(server.wait_for_requests(before + 1));
    std::thread second([&] { EXPECT_NE(run(command, args).substr(0, 6), "error:"); });
    // The heart of the test: a second request arrives while the first is unanswered. Were the
    // writes merged, it would never come and this wait would fail.
    EXPECT_TRUE(server.wait_for_requests(before + 2));
    // Both calls are blocked until this, so it has to come before the joins.
    server.release_held();
    first.join();
    second.join();
    // Exactly two at this path, which no other row uses.
    EXPECT_EQ(server.count(method, path), 2u);
  }
}

// An idea's text kept by the stand-in: GET answers it, PUT replaces it with
// the body sent.
struct KeptIdea {
  std::mutex mutex;
  std::string body;
  // Reads `body` without locking, so a handler calls it with the mutex already held. Locking here
  // as well would take it twice on one thread, which std::mutex doesn't allow.
  std::string answer() {
    // The rest of the idea comes from the common sample, so that the answer has every field the
    // reader asks for and only the text varies.
    Json out = Json::parse(served_idea);
    out["body"] = body;
    return out.dump();
  }
};

// The handlers hold a reference to `kept`, so it has to live as long as requests may come, or
// until other handlers take their place. `hold_reads` marks every GET's reply as held and leaves
// the PUTs free.
void keep_idea(plovern_testing::CloudServer& server, KeptIdea& kept, bool hold_reads = false) {
  // The answer is made at each request and not once, so a read after a write sees the new text.
  server.on("GET", "/v1/orgs/o1/ideas/i1", [&kept, hold_reads](const Recorded&) {
    std::lock_guard lock(kept.mutex);
    auto reply = Reply::json(200, kept.answer());
    reply.hold = hold_reads;
    return reply;
  });
  server.on("PUT", "/v1/orgs/o1/ideas/i1", [&kept](const Recorded& r) {
    std::lock_guard lock(kept.mutex);
    kept.body = Json::parse(r.body).at("body").get<std::string>();
    return Reply::json(200, kept.answer());
  });
}

// The whole way of an edit: read the idea, make the edits on its text, write the text back, answer
// the hunks. Each row starts from a text of its own.
TEST_F(BoardTest, EditsOfAnIdeasText) {
  struct Row {
    const char* what;
    std::string before;
    // The `edits` array as JSON text, put into the call as it is.
    std::string edits;
    std::string answer;                 // the hunks, or the error
    std::optional<std::string> after;   // the PUT's body; none for no PUT
  };
  // Hunks come from each edit and not from comparing the first text with the last: x to y to z
  // gives two, though one line changed once in the end. Edits that fail are numbered from 1. An
  // empty `old` is taken only on an empty text, where there is nothing to name. An edit that
  // changes nothing, or no edit at all, still writes the text.
  const std::vector<Row> rows = {
      {"once", "Why we hire slowly", R"([{"old":"slowly","new":"with care"}])",
       R"({"hunks":[{"line":1,"lines":[{"kind":"removed","text":"Why we hire slowly"},)"
       R"({"kind":"added","text":"Why we hire with care"}]}]})",
       "Why we hire with care"},
      {"twice without all", "a\na", R"([{"old":"a","new":"b"}])",
       "error: Edit 1's old text is in it 2 times: give more of the text around it, or set all.", std::nullopt},
      {"twice with all", "a\n\n\n\n\n\n\na", R"([{"old":"a","new":"b","all":true}])", "2 hunks",
       "b\n\n\n\n\n\n\nb"},
      {"the second names what the first put in", "x", R"([{"old":"x","new":"y"},{"old":"y","new":"z"}])",
       "2 hunks", "z"},
      {"the second missing keeps the first out", "a b", R"([{"old":"a","new":"A"},{"old":"q","new":"Q"}])",
       "error: Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands.",
       std::nullopt},
      {"empty old on a text", "x", R"([{"old":"","new":"y"}])",
       "error: Edit 1's old text is empty, but the text isn't: name the piece to change.", std::nullopt},
      {"empty old on an empty text", "", R"([{"old":"","new":"y"}])", "1 hunks", "y"},
      {"old equal to new", "keep it", R"([{"old":"keep","new":"keep"}])", R"({"hunks":[]})", "keep it"},
      {"no edits", "kept", "[]", R"({"hunks":[]})", "kept"},
      {"to nothing", "only", R"([{"old":"only","new":""}])", "1 hunks", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh one for each row; keep_idea then replaces the handlers that referred to the last
    // row's.
    KeptIdea kept;
    kept.body = row.before;
    keep_idea(server, kept);
    const auto puts = server.count("PUT", "/v1/orgs/o1/ideas/i1");
    told.clear();
    const auto got = ask("edit_idea", R"({"id":"i1","edits":)" + row.edits + "}");
    // An expectation such as `2 hunks` compares only their number, which saves writing them out. A
    // full answer or an error doesn't end this way and is compared whole.
    if (row.answer.ends_with(" hunks")) {
      EXPECT_EQ(std::to_string(Json::parse(got).at("hunks").size()) + " hunks", row.answer) << got;
    } else {
      EXPECT_EQ(got, row.answer);
    }
    // A refused edit must leave no trace: no write, the same text, and nothing told to the window.
    // This is what keeps the first of two edits out when the second fails.
    if (!row.after) {
      EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/ideas/i1"), puts);
      EXPECT_EQ(kept.body, row.before);
      EXPECT_TRUE(window().empty());
    } else {
      // One write for the whole list of edits, not one for each.
      EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/ideas/i1"), puts + 1);
      EXPECT_EQ(kept.body, *row.after);
      // The text alone goes, even when nothing changed.
      EXPECT_EQ(server.requests().back().body, (Json{{"body", *row.after}}.dump()));
      // Told once, even where the text came out the same, since the write was made.
      EXPECT_EQ(window(), (std::vector<std::string>{ideas_told}));
    }
  }
}

// The edits here can be made, but the server turns the write down. The hunks must then be dropped,
// or the agent would believe in a change that was never kept.
TEST_F(BoardTest, AFailedWriteOfAnEditAnswersNoHunks) {
  server.on("GET", "/v1/orgs/o1/ideas/i1", Reply::json(200, served_idea));
  // The server's own text is passed on for a 422, which is how a limit on the length reaches the
  // agent.
  server.once("PUT", "/v1/orgs/o1/ideas/i1", Reply::refusal(422, "The text is too long."));
  EXPECT_EQ(ask("edit_idea", R"({"id":"i1","edits":[{"old":"slowly","new":"fast"}]})"),
            "error: The text is too long.");
  // The read succeeds and the write finds nothing, as when the idea is removed in between. The
  // answer is the operation's phrase, not the server's `Gone.`.
  server.once("PUT", "/v1/orgs/o1/ideas/i1", Reply::refusal(404, "Gone."));
  EXPECT_EQ(ask("edit_idea", R"({"id":"i1","edits":[]})"), "error: no such idea");
  server.once("GET", "/v1/orgs/o1/ideas/i2", Reply::refusal(404, "Gone."));
  EXPECT_EQ(ask("edit_idea", R"({"id":"i2","edits":[]})"), "error: no such idea");
  // The read of `i2` failed, so there was no text to edit and nothing may be written.
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/ideas/i2"), 0u);
  EXPECT_TRUE(window().empty());
}

// Two edits of one idea overlap: the second waits for the first's write and
// starts from it, so both land.
TEST_F(BoardTest, TwoOverlappingEditsOfOneIdeaBothLand) {
  // Declared ahead of the threads and joined with them below, so it outlives every request that
  // refers to it.
  KeptIdea kept;
  kept.body = "a b";
  // With the reads held, the first edit stops halfway, having asked for the text but not yet
  // written: the moment when a second edit could read the old one.
  keep_idea(server, kept, true);
  auto edit = [&](const char* old_text, const char* new_text) {
    const std::string args = std::string(R"({"id":"i1","edits":[{"old":")") + old_text + R"(","new":")" + new_text +
                             R"("}]})";
    // An answer with at least one hunk; an error would not begin this way. Run on both threads, so
    // both edits must succeed.
    EXPECT_TRUE(ask("edit_idea", args).starts_with(R"({"hunks":[{)"));
  };
  std::thread first([&] { edit("a", "A"); });
  ASSERT_TRUE(server.wait_for_requests(1));  // the first read, held
  std::thread second([&] { edit("b", "B"); });
  // The second waits at the idea's gate, not at the server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (state->edits.waiting() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // The loop above also ends at its deadline, so this tells whether the second edit really came to
  // the gate.
  EXPECT_EQ(state->edits.waiting(), 1u);
  // Still only the first edit's read: the second hasn't asked for the text, so it can't have an
  // old one.
  EXPECT_EQ(count_sent(), 1u);
  // Lets the first edit read and write, which opens the gate to the second. The second's read is
  // marked as held too, but after the release it goes through.
  server.release_held();
  first.join();
  second.join();
  // `a b` became `A b` and then `A B`. Had both started from `a b`, the later write would have
  // undone the earlier and left `a B` or `A b`.
  EXPECT_EQ(kept.body, "A B");
  // Two reads show that the second edit fetched the text anew, after the first one's write, and
  // didn't take over what the first had read.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/ideas/i1"), 2u);
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/ideas/i1"), 2u);
}

// The schemas an agent sees, taken from the full set of tools, so this also shows that the board's
// table is part of it.
TEST_F(BoardTest, SchemasAsPublished) {
  const auto& tools = mcp::full_tool_set();
  // Tools that share an argument record have to publish the same schema.
  const auto same_input = [&](const char* a, const char* b) {
    return tools.find(a)->input_schema() == tools.find(b)->input_schema();
  };
  const auto same_output = [&](const char* a, const char* b) {
    return tools.find(a)->output_schema() == tools.find(b)->output_schema();
  };
  // Pairs on the same record: if one of two tools were given a record of its own, or a shared one
  // were changed for one tool only, its line here would fail.
  EXPECT_TRUE(same_input("get_idea", "remove_idea"));
  EXPECT_TRUE(same_input("add_idea_group", "add_content_tag"));
  EXPECT_TRUE(same_input("rename_idea_group", "rename_content_tag"));
  EXPECT_TRUE(same_input("remove_idea_group", "remove_content_tag"));
  // Neither takes arguments, so both publish the empty object checked below.
  EXPECT_TRUE(same_input("list_idea_groups", "list_content_tags"));
  EXPECT_TRUE(same_output("get_idea", "add_idea"));
  EXPECT_TRUE(same_output("update_idea", "move_idea"));
  EXPECT_TRUE(same_output("comment_on_idea", "update_idea_comment"));
  EXPECT_TRUE(same_output("list_idea_groups", "reorder_idea_groups"));
  EXPECT_TRUE(same_output("add_content_tag", "rename_content_tag"));
  // edit_issue is not one of the board's tools: edits of any text answer in one form, wherever the
  // text belongs.
  EXPECT_TRUE(same_output("edit_idea", "edit_issue"));
  EXPECT_TRUE(same_output("remove_idea", "remove_content_tag"));
  // A tool without arguments still publishes an object, with no properties, rather than no schema
  // at all.
  EXPECT_EQ(*tools.find("list_content_tags")->input_schema(), Json::parse(R"({"type":"object","properties":{}})"));
  // All twenty tools of the board's table, by name: a tool added to the table has to be added here
  // to be checked.
  for (const char* name : {"list_ideas", "get_idea", "add_idea", "update_idea", "edit_idea", "move_idea",
                           "remove_idea", "list_idea_comments", "comment_on_idea", "update_idea_comment",
                           "remove_idea_comment", "list_idea_groups", "add_idea_group", "rename_idea_group",
                           "reorder_idea_groups", "remove_idea_group", "list_content_tags", "add_content_tag",
                           "rename_content_tag", "remove_content_tag"}) {
    SCOPED_TRACE(name);
    const auto* tool = tools.find(name);
    // Stops the test at a missing name, as the lines after it read through the pointer.
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->output_schema) << "still a placeholder";
    // The records' descriptions do carry names, and some a text; neither may show at the top of
    // what is published, in arguments or in answers. Only the top is looked at, so the fields keep
    // their own descriptions.
    for (const auto& schema : {tool->input_schema(), tool->output_schema()}) {
      EXPECT_FALSE(schema->contains("title"));
      EXPECT_FALSE(schema->contains("description"));
    }
  }
}

}  // namespace
}  // namespace plovern_lib::testing
