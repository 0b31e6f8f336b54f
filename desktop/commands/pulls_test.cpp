// The pull-request, diff, annotation and GitHub window commands against the
// stand-in cloud: the request each sends (line and body), the answer the page
// sees with every field in order and nulls written, what the window is told,
// and the arguments refused before anything is sent.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Calls the window's commands by name through call_command and compares the text that comes back,
// the requests the server recorded and the events the window received. The fixture signs in, hands
// its state to managed and gives each route a standing reply; a test that needs a refusal adds a
// one-time reply with server.once. The JSON constants are both what the server sends and what the
// page should see, so a field lost, added or moved on the way fails an exact string comparison.
// Recorded requests pile up during a test, so tests that make several calls compare against an
// earlier count or a known total.
constexpr const char* pulls_org = "/v1/orgs/o1";
// Spliced into pull_json below as a nested object, so its two keys must also keep their order
// through the round trip.
constexpr const char* author = R"({"login":"mira","avatarUrl":"https://a/m.png"})";
// A full pull as the search answers it. It is compared as text, not as parsed JSON, so the order
// of keys and the absence of spaces matter here.
const std::string pull_json =
    R"({"repositoryId":"r1","owner":"acme","name":"app","number":7,"title":"T","state":"open","url":"u",)"
    R"("author":)" + std::string(author) +
    R"(,"headRef":"h","baseRef":"main","headSha":"s","additions":1,"deletions":2,"changedFiles":3,)"
    R"("createdAt":1,"updatedAt":2})";
// A link between an issue and a pull. Its nested pull is null, which checks that a link without
// those details still reaches the page with the key written out.
const std::string linked_json =
    R"({"repositoryId":"r1","owner":"acme","name":"app","number":7,"linkedBy":"u1","linkedAt":1,"pull":null})";
// A diff no desktop leased yet: every absent value is written as null.
constexpr const char* waiting_diff =
    R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"waiting",)"
    R"("startedBy":"u1","leasedOn":null,"heardAt":null,"leaseUntil":null,"attempts":0,)"
    R"("layers":[{"id":"l1","name":"Schema","description":"d"}],"groups":null,"files":2,"truncated":false,)"
    R"("error":null,"supersededBy":null,"createdAt":1,"updatedAt":1})";
// A renamed file, the case where the previous path has a value: b.rs became a.rs.
constexpr const char* file_json =
    R"({"path":"a.rs","status":"renamed","additions":1,"deletions":0,"patch":"@@","previous":"b.rs"})";
// An annotation with no text of its own and no replies: body must come back as null and replies as
// an empty list, two forms of "nothing" that may not be swapped.
constexpr const char* annotation_json =
    R"({"id":"n1","repositoryId":"r1","number":7,"path":"a.rs","side":"head","startLine":1,"endLine":2,)"
    R"("commit":"c","body":null,"createdBy":"u1","createdAt":1,"updatedAt":1,"resolvedBy":null,)"
    R"("resolvedAt":null,"replies":[]})";
// The record answered for both a new and an edited reply; it points back to its annotation n1.
constexpr const char* reply_json =
    R"({"id":"p1","annotationId":"n1","body":"b","createdBy":"u1","createdAt":1,"updatedAt":1})";
// The one repository the org lists. Commands that take a repository by name find the id r1 by
// matching against this owner and name.
constexpr const char* repository_json =
    R"({"id":"r1","owner":"acme","name":"app","description":"d","context":null,"createdAt":1,"updatedAt":2})";
// A single layer, wrapped in a "layers" object by the server but answered to the page as a bare
// list.
constexpr const char* layer_json = R"({"id":"l1","name":"Schema","description":"d"})";

// Holds the signed-in state and the standing replies shared by the tests below. GoogleTest builds
// a new fixture for each test, so one-time replies and recorded requests do not carry over.
class PullCommands : public SignedInTest {
 protected:
  // Registers routes by path alone: search_pulls sends /pulls?limit=20 and is still answered by
  // the route for /pulls. A query therefore cannot pick a different reply; it is checked from the
  // recorded target instead.
  void SetUp() override {
    // The base part runs first, since the lines below use the state and server it provides.
    SignedInTest::SetUp();
    // Commands receive their state through managed, so this has to come before the first
    // call_command.
    managed.manage(state);
    const std::string org = pulls_org;
    server.on("GET", org + "/pulls", Reply::json(200, R"({"pulls":[)" + pull_json + R"(],"next":null})"));
    server.on("GET", org + "/issues/42/pulls",
              Reply::json(200, R"({"pulls":[)" + linked_json + R"(],"problem":null})"));
    server.on("POST", org + "/issues/42/pulls", Reply::json(200, linked_json));
    // The deletes answer an empty object. What the page sees, such as true or null, is thus made
    // by the command and not copied from the server.
    server.on("DELETE", org + "/issues/42/pulls/r1/7", Reply::json(200, "{}"));
    server.on("POST", org + "/repositories/r1/pulls/7/diffs", Reply::json(200, waiting_diff));
    server.on("GET", org + "/repositories/r1/pulls/7/diffs",
              Reply::json(200, R"({"diffs":[)" + std::string(waiting_diff) + "]}"));
    server.on("GET", org + "/diffs/d1", Reply::json(200, waiting_diff));
    server.on("GET", org + "/diffs/d1/files",
              Reply::json(200, R"({"files":[)" + std::string(file_json) + R"(],"truncated":true})"));
    server.on("GET", org + "/diffs/d1/views", Reply::json(200, R"({"paths":[]})"));
    // The reply names only a.rs whatever was sent. The row that marks a.rs and b/ expects this
    // list back, which shows that the answer is the server's and not an echo of the arguments.
    server.on("PUT", org + "/diffs/d1/views", Reply::json(200, R"({"paths":["a.rs"]})"));
    server.on("GET", org + "/repositories/r1/contents", Reply::json(200, R"({"text":null})"));
    server.on("GET", org + "/repositories/r1/pulls/7/files",
              Reply::json(200, R"({"headSha":"h","baseSha":"b","files":[)" + std::string(file_json) +
                                   R"(],"truncated":false})"));
    server.on("GET", org + "/repositories/r1/pulls/7/annotations",
              Reply::json(200, R"({"annotations":[)" + std::string(annotation_json) + "]}"));
    server.on("POST", org + "/repositories/r1/pulls/7/annotations", Reply::json(200, annotation_json));
    // Pull number 0 gets a refusal from the server, so the row that uses it shows that zero passes
    // the argument check and that the server's sentence reaches the page as an error.
    server.on("POST", org + "/repositories/r1/pulls/0/annotations", Reply::refusal(422, "Lines start at 1."));
    server.on("PUT", org + "/annotations/n1", Reply::json(200, annotation_json));
    server.on("PUT", org + "/annotations/n1/resolved", Reply::json(200, annotation_json));
    server.on("DELETE", org + "/annotations/n1", Reply::json(200, "{}"));
    server.on("POST", org + "/annotations/n1/replies", Reply::json(200, reply_json));
    server.on("PUT", org + "/annotation-replies/p1", Reply::json(200, reply_json));
    server.on("DELETE", org + "/annotation-replies/p1", Reply::json(200, "{}"));
    // Also the lookup that comes before updating, removing or reading the layers of a repository
    // given by name.
    server.on("GET", org + "/repositories",
              Reply::json(200, R"({"repositories":[)" + std::string(repository_json) + "]}"));
    server.on("POST", org + "/repositories", Reply::json(200, repository_json));
    server.on("PUT", org + "/repositories/r1", Reply::json(200, repository_json));
    server.on("DELETE", org + "/repositories/r1", Reply::json(200, "{}"));
    server.on("GET", org + "/repositories/r1/layers",
              Reply::json(200, R"({"layers":[)" + std::string(layer_json) + "]}"));
    server.on("PUT", org + "/repositories/r1/layers",
              Reply::json(200, R"({"layers":[)" + std::string(layer_json) + "]}"));
    // The hint in this reply stays behind: set_github_token answers null to the page.
    server.on("PUT", org + "/secrets/github-token", Reply::json(200, R"({"hint":"gi…ef"})"));
    server.on("DELETE", org + "/secrets/github-token", Reply::json(200, "{}"));
  }
  // The holder that call_command reads the state from.
  ManagedState managed;
};

// Runs one table through a single server and state. Each row fixes the requests, the answer and
// the events of one call, so a new command can be covered by adding a row and its route.
TEST_F(PullCommands, EachSendsItsRequestAndAnswersItsRecord) {
  const std::string org = pulls_org;
  // One call and everything it should cause. An empty told list is a check too: reads and failed
  // calls must leave the window untouched.
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;  // "METHOD target body", in order
    std::string answer;                 // the whole answer the page sees
    std::vector<std::string> told;      // what the window was told
  };
  // An event is written as its name, a space and its JSON payload. These four name the part of the
  // window that has to reload after a change.
  const std::string diffs_told = R"(monitor-changed ["diffs"])";
  const std::string issues_told = R"(monitor-changed ["issues"])";
  const std::string notes_told = R"(monitor-changed ["annotations"])";
  const std::string settings_told = R"(monitor-changed ["settings"])";
  // Ends in a space because a request is joined as method, target and body, and a GET has an empty
  // body. The other rows without a body end the same way.
  const std::string repositories = "GET " + org + "/repositories ";
  const std::string annotated = std::string(annotation_json);
  // Query values are percent-encoded one by one: "a b" becomes a%20b, "r/1" becomes r%2F1 and
  // "c#2" becomes c%232. A null cursor is left out just like a missing one, while a missing
  // annotation body is sent as null and an empty one as "". A repository may be given as acme/app
  // or as a web address with other capitals and .git; both lead to r1 after one listing. An
  // unlisted name stops after that listing, and a token made only of spaces deletes the secret.
  const std::vector<Row> rows = {
      {"search_pulls", {{"filter", Json::object()}}, {"GET " + org + "/pulls?limit=20 "},
       R"({"pulls":[)" + pull_json + R"(],"next":null})", {}},
      {"search_pulls", {{"filter", {{"search", "a b"}, {"repositoryId", "r/1"}}}, {"cursor", "c#2"}},
       {"GET " + org + "/pulls?search=a%20b&repository=r%2F1&cursor=c%232&limit=20 "},
       R"({"pulls":[)" + pull_json + R"(],"next":null})", {}},
      {"search_pulls", {{"filter", Json::object()}, {"cursor", nullptr}}, {"GET " + org + "/pulls?limit=20 "},
       R"({"pulls":[)" + pull_json + R"(],"next":null})", {}},
      {"issue_pulls", {{"key", "42"}}, {"GET " + org + "/issues/42/pulls "},
       R"({"pulls":[)" + linked_json + R"(],"problem":null})", {}},
      {"link_pull", {{"key", "42"}, {"pull", {{"url", "acme/app#7"}}}},
       {"POST " + org + R"(/issues/42/pulls {"url":"acme/app#7"})"}, linked_json, {issues_told}},
      {"link_pull", {{"key", "42"}, {"pull", {{"number", 7}, {"repositoryId", "r1"}}}},
       {"POST " + org + R"(/issues/42/pulls {"repositoryId":"r1","number":7})"}, linked_json, {issues_told}},
      {"link_pull", {{"key", "42"}, {"pull", Json::object()}}, {"POST " + org + "/issues/42/pulls {}"},
       linked_json, {issues_told}},
      {"unlink_pull", {{"key", "42"}, {"repositoryId", "r1"}, {"number", 7}},
       {"DELETE " + org + "/issues/42/pulls/r1/7 "}, "true", {issues_told}},
      {"start_diff", {{"repositoryId", "r1"}, {"number", 7}},
       {"POST " + org + "/repositories/r1/pulls/7/diffs {}"}, waiting_diff, {diffs_told}},
      {"pull_diffs", {{"repositoryId", "r1"}, {"number", 7}}, {"GET " + org + "/repositories/r1/pulls/7/diffs "},
       R"({"diffs":[)" + std::string(waiting_diff) + "]}", {}},
      {"diff", {{"id", "d1"}}, {"GET " + org + "/diffs/d1 "}, waiting_diff, {}},
      {"diff_files", {{"id", "d1"}}, {"GET " + org + "/diffs/d1/files "},
       R"({"files":[)" + std::string(file_json) + R"(],"truncated":true})", {}},
      {"diff_views", {{"id", "d1"}}, {"GET " + org + "/diffs/d1/views "}, R"({"paths":[]})", {}},
      {"mark_diff_views", {{"id", "d1"}, {"paths", {"a.rs", "b/"}}, {"viewed", false}},
       {"PUT " + org + R"(/diffs/d1/views {"paths":["a.rs","b/"],"viewed":false})"}, R"({"paths":["a.rs"]})", {}},
      {"repository_content", {{"repositoryId", "r1"}, {"path", "web/a b.svg"}, {"commit", "c1"}},
       {"GET " + org + "/repositories/r1/contents?path=web%2Fa%20b%2Esvg&ref=c1 "}, R"({"text":null})", {}},
      {"pull_files", {{"repositoryId", "r1"}, {"number", 7}}, {"GET " + org + "/repositories/r1/pulls/7/files "},
       R"({"headSha":"h","baseSha":"b","files":[)" + std::string(file_json) + R"(],"truncated":false})", {}},
      {"annotations", {{"repositoryId", "r1"}, {"number", 7}},
       {"GET " + org + "/repositories/r1/pulls/7/annotations "}, R"({"annotations":[)" + annotated + "]}", {}},
      {"annotate",
       {{"repositoryId", "r1"},
        {"number", 0},
        {"annotation", {{"path", "a.rs"}, {"side", "base"}, {"startLine", 9}, {"endLine", 2}, {"commit", "c"}}}},
       {"POST " + org +
        R"(/repositories/r1/pulls/0/annotations {"path":"a.rs","side":"base","startLine":9,"endLine":2,"commit":"c","body":null})"},
       "error: Lines start at 1.", {}},
      {"annotate",
       {{"repositoryId", "r1"},
        {"number", 7},
        {"annotation",
         {{"path", "a.rs"}, {"side", "head"}, {"startLine", 1}, {"endLine", 2}, {"commit", "c"}, {"body", "Why?"}}}},
       {"POST " + org +
        R"(/repositories/r1/pulls/7/annotations {"path":"a.rs","side":"head","startLine":1,"endLine":2,"commit":"c","body":"Why?"})"},
       annotated, {notes_told}},
      {"edit_annotation", {{"id", "n1"}}, {"PUT " + org + R"(/annotations/n1 {"body":null})"}, annotated,
       {notes_told}},
      {"edit_annotation", {{"id", "n1"}, {"body", ""}}, {"PUT " + org + R"(/annotations/n1 {"body":""})"},
       annotated, {notes_told}},
      {"resolve_annotation", {{"id", "n1"}, {"resolved", true}},
       {"PUT " + org + R"(/annotations/n1/resolved {"resolved":true})"}, annotated, {notes_told}},
      {"remove_annotation", {{"id", "n1"}}, {"DELETE " + org + "/annotations/n1 "}, "true", {notes_told}},
      {"reply_to_annotation", {{"id", "n1"}, {"body", ""}}, {"POST " + org + R"(/annotations/n1/replies {"body":""})"},
       reply_json, {notes_told}},
      {"edit_annotation_reply", {{"id", "p1"}, {"body", "c"}},
       {"PUT " + org + R"(/annotation-replies/p1 {"body":"c"})"}, reply_json, {notes_told}},
      {"remove_annotation_reply", {{"id", "p1"}}, {"DELETE " + org + "/annotation-replies/p1 "}, "true",
       {notes_told}},
      {"repositories", Json::object(), {repositories}, "[" + std::string(repository_json) + "]", {}},
      {"add_repository", {{"repository", " acme/app "}, {"description", "d"}},
       {"POST " + org + R"(/repositories {"repository":" acme/app ","description":"d","context":null})"},
       repository_json, {settings_told}},
      {"update_repository", {{"repository", "https://github.com/Acme/App.git"}, {"description", "d"}, {"context", ""}},
       {repositories, "PUT " + org + R"(/repositories/r1 {"description":"d","context":""})"}, repository_json,
       {settings_told}},
      {"remove_repository", {{"repository", "acme/app"}}, {repositories, "DELETE " + org + "/repositories/r1 "},
       "null", {settings_told}},
      {"remove_repository", {{"repository", "acme/none"}}, {repositories},
       "error: the org lists no repository acme/none: list_repositories gives those it does", {}},
      {"repository_layers", {{"repository", "acme/app"}}, {repositories, "GET " + org + "/repositories/r1/layers "},
       "[" + std::string(layer_json) + "]", {}},
      {"set_repository_layers",
       {{"repository", "acme/app"}, {"layers", {{{"name", "UI"}, {"description", "web/"}}, {{"id", "l1"}, {"name", "S"}, {"description", "d"}}}}},
       {repositories,
        "PUT " + org +
            R"(/repositories/r1/layers {"layers":[{"name":"UI","description":"web/"},{"id":"l1","name":"S","description":"d"}]})"},
       "[" + std::string(layer_json) + "]", {settings_told}},
      {"set_repository_layers", {{"repository", "acme/app"}, {"layers", Json::array()}},
       {repositories, "PUT " + org + R"(/repositories/r1/layers {"layers":[]})"},
       "[" + std::string(layer_json) + "]", {settings_told}},
      {"set_github_token", {{"token", "   "}}, {"DELETE " + org + "/secrets/github-token "}, "null", {settings_told}},
  };
  // Rows share one server, so the request count is taken before each call to tell its requests
  // from those of earlier rows.
  for (const auto& row : rows) {
    const auto before = server.requests().size();
    // Drops the events of the row before; otherwise they would be counted against this one.
    told.clear();
    // shown turns the outcome into one string, with "error: " in front of a refusal, so successes
    // and failures fit the same column.
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_EQ(got, row.answer) << row.command << " " << row.args.dump();
    std::vector<std::string> sent;
    // Method, target and body are joined with single spaces to match the form used in the table.
    for (const auto& rec : server.requests_since(before))
      sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    // Compares the whole list, so an extra request, a missing one or a changed order fails. For
    // acme/none this proves that no DELETE follows the listing.
    EXPECT_EQ(sent, row.requests) << row.command << " " << row.args.dump();
    // Rows that end in an error expect no event, so the window is told only once the change has
    // succeeded.
    EXPECT_EQ(window(), row.told) << row.command << " " << row.args.dump();
  }
}

// Starting a diff must wake the worker that runs it, and only when the server accepted the start.
TEST_F(PullCommands, StartingWakesTheDifferOnceAndARefusalNever) {
  EXPECT_EQ(shown(call_command(managed, "start_diff", {{"repositoryId", "r1"}, {"number", 7}})), waiting_diff);
  // take both reads and clears the wake. The first call finds the one left by start_diff and the
  // second finds nothing, so a single start leaves a single wake.
  EXPECT_TRUE(state->workers.differ->wake.take());
  EXPECT_FALSE(state->workers.differ->wake.take());
  // Takes the place of the standing reply for the next matching request, so the same arguments are
  // now refused.
  server.once("POST", std::string(pulls_org) + "/repositories/r1/pulls/7/diffs", Reply::refusal(409, "Already started."));
  EXPECT_EQ(shown(call_command(managed, "start_diff", {{"repositoryId", "r1"}, {"number", 7}})),
            "error: Already started.");
  // The wake was already cleared above, so a true here could only come from the refused start.
  EXPECT_FALSE(state->workers.differ->wake.take());
}

// The token goes only into the secret's body, trimmed; a refusal never
// quotes it.
TEST_F(PullCommands, TheTokenIsTrimmedAndNeverAnswered) {
  // Spaces in front and a space and tab behind are removed before sending.
  EXPECT_EQ(shown(call_command(managed, "set_github_token", {{"token", "  github_pat_abcdef \t"}})), "null");
  // ASSERT stops the test here when nothing was sent; the lines below read the first request and
  // would index past the end of an empty list.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, std::string(pulls_org) + "/secrets/github-token");
  // The search includes both quotation marks, so any space left around the token inside the JSON
  // string would make it fail.
  EXPECT_NE(server.requests()[0].body.find("\"github_pat_abcdef\""), std::string::npos);
  // A space inside the token is refused, not removed: only the ends are trimmed. The sentence is
  // compared whole, so it cannot contain the value.
  EXPECT_EQ(shown(call_command(managed, "set_github_token", {{"token", "github_pat_ab cdef"}})),
            "error: a GitHub token has no spaces in it");
  // A number is stopped earlier, when the arguments are read. Only the start of the message is
  // fixed here; the rest may be reworded.
  const std::string refused = shown(call_command(managed, "set_github_token", {{"token", 42}}));
  EXPECT_TRUE(refused.starts_with("error: invalid args `token` for command `set_github_token`")) << refused;
  // Still the single request from the first call, so neither refusal reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

// Removing a link that is already gone counts as an ordinary answer, false, and not as an error.
TEST_F(PullCommands, UnlinkingTwiceAnswersTrueThenFalse) {
  // Both calls use the same arguments; only the server's reply differs between them.
  const Json args = {{"key", "42"}, {"repositoryId", "r1"}, {"number", 7}};
  EXPECT_EQ(shown(call_command(managed, "unlink_pull", args)), "true");
  // The standing route would accept the delete again, so the second call needs its own 404.
  server.once("DELETE", std::string(pulls_org) + "/issues/42/pulls/r1/7", Reply::refusal(404, "No such link."));
  // The first unlink sent an event; it has to be cleared for the last check to speak of the second
  // call alone.
  told.clear();
  EXPECT_EQ(shown(call_command(managed, "unlink_pull", args)), "false");
  // Nothing changed on the second call, so the window has no reason to reload.
  EXPECT_TRUE(window().empty());
}

// A 404 is put into the command's own words, and the server's "Gone." does not reach the page.
TEST_F(PullCommands, NotFoundIsWordedByWhatWasNamed) {
  const std::string org = pulls_org;
  // Each path gets one 404, used up by the one case below that reads it. The order here does not
  // need to follow the order of the cases.
  for (const char* path : {"/diffs/d1", "/diffs/d1/files", "/diffs/d1/views", "/issues/42/pulls",
                           "/repositories/r1/pulls/7/files", "/repositories/r1/pulls/7/diffs"})
    server.once("GET", org + path, Reply::refusal(404, "Gone."));
  // Read side by side with worded: case i expects sentence i, so an entry added to one list needs
  // its partner at the same place in the other.
  const std::pair<const char*, Json> cases[] = {
      {"diff", {{"id", "d1"}}},
      {"diff_files", {{"id", "d1"}}},
      {"diff_views", {{"id", "d1"}}},
      {"issue_pulls", {{"key", "42"}}},
      {"pull_files", {{"repositoryId", "r1"}, {"number", 7}}},
      {"pull_diffs", {{"repositoryId", "r1"}, {"number", 7}}},
  };
  // The sentence follows what the arguments name: a diff id, an issue key or a repository id. A
  // missing pull is therefore reported as a missing repository.
  const char* worded[] = {"no such diff", "no such diff", "no such diff", "no such issue", "no such repository",
                          "no such repository"};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(shown(call_command(managed, cases[i].first, cases[i].second)), std::string("error: ") + worded[i])
        << cases[i].first;
  // An id that cannot be a path segment sends nothing.
  const auto before = server.requests().size();
  // As a path segment ".." would climb to the parent, so the command answers as if the server had
  // found no such diff.
  EXPECT_EQ(shown(call_command(managed, "diff", {{"id", ".."}})), "error: no such diff");
  // A removal answers false for such an id, the same answer unlinking gives for something that is
  // not there.
  EXPECT_EQ(shown(call_command(managed, "remove_annotation", {{"id", "."}})), "false");
  EXPECT_EQ(server.requests().size(), before);
}

// Checks that wrongly shaped arguments are caught while they are read, with an error naming the
// top-level key at fault.
TEST_F(PullCommands, UnreadableArgumentsNameTheKeyAndSendNothing) {
  // The third value is the key the message must name. Trouble inside an object is reported under
  // the outer key: an unknown "title" in pull gives `pull`. Numbers must be whole and fit 32
  // unsigned bits, so -1, 1.5, the text "7" and 4294967296, one above the maximum, are refused.
  // Unknown keys inside filter, pull, annotation and layers are refused as well, not ignored.
  const std::vector<std::tuple<const char*, Json, const char*>> cases = {
      {"search_pulls", Json::object(), "filter"},
      {"search_pulls", {{"filter", nullptr}}, "filter"},
      {"search_pulls", {{"filter", {{"repository", "r1"}}}}, "filter"},
      {"search_pulls", {{"filter", Json::object()}, {"cursor", 5}}, "cursor"},
      {"link_pull", {{"key", "42"}, {"pull", {{"url", "u"}, {"title", "t"}}}}, "pull"},
      {"link_pull", {{"key", "42"}, {"pull", {{"number", -1}}}}, "pull"},
      {"unlink_pull", {{"key", "42"}, {"repositoryId", "r1"}, {"number", -1}}, "number"},
      {"unlink_pull", {{"key", "42"}, {"repositoryId", "r1"}, {"number", 1.5}}, "number"},
      {"start_diff", {{"repositoryId", "r1"}, {"number", 4294967296}}, "number"},
      {"pull_diffs", {{"repositoryId", "r1"}, {"number", "7"}}, "number"},
      {"pull_files", {{"number", 7}}, "repositoryId"},
      {"mark_diff_views", {{"id", "d1"}, {"paths", {"a"}}, {"viewed", "yes"}}, "viewed"},
      {"repository_content", {{"repositoryId", "r1"}, {"path", "a"}}, "commit"},
      {"annotations", {{"repositoryId", "r1"}, {"number", 4294967296}}, "number"},
      {"annotate",
       {{"repositoryId", "r1"}, {"number", 7},
        {"annotation", {{"path", "a"}, {"side", "left"}, {"startLine", 1}, {"endLine", 1}, {"commit", "c"}}}},
       "annotation"},
      {"annotate",
       {{"repositoryId", "r1"}, {"number", 7},
        {"annotation", {{"path", "a"}, {"side", "head"}, {"startLine", 1}, {"endLine", 1}, {"commit", "c"},
                        {"note", "n"}}}},
       "annotation"},
      {"annotate",
       {{"repositoryId", "r1"}, {"number", 7},
        {"annotation", {{"path", "a"}, {"side", "head"}, {"startLine", 1}, {"endLine", 1}}}},
       "annotation"},
      {"resolve_annotation", {{"id", "n1"}, {"resolved", "true"}}, "resolved"},
      {"reply_to_annotation", {{"id", "n1"}}, "body"},
      {"edit_annotation", {{"id", "n1"}, {"body", 3}}, "body"},
      {"add_repository", {{"repository", "acme/app"}}, "description"},
      {"update_repository", {{"repository", "acme/app"}, {"description", "d"}, {"context", 1}}, "context"},
      {"set_repository_layers", {{"repository", "acme/app"}}, "layers"},
      {"set_repository_layers",
       {{"repository", "acme/app"}, {"layers", {{{"name", "UI"}, {"description", "d"}, {"place", 1}}}}}, "layers"},
      {"set_repository_layers", {{"repository", "acme/app"}, {"layers", {{{"name", "UI"}}}}}, "layers"},
      {"set_github_token", Json::object(), "token"},
  };
  for (const auto& [command, args, key] : cases) {
    const std::string got = shown(call_command(managed, command, args));
    // Matches only the opening of the message, up to the command's name; the explanation after it
    // is left free.
    EXPECT_TRUE(got.starts_with(std::string("error: invalid args `") + key + "` for command `" + command + "`"))
        << command << " " << args.dump() << ": " << got;
  }
  // One check for the whole table. It also covers update_repository and set_repository_layers,
  // whose arguments must be read before the repository is looked up by a request.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
