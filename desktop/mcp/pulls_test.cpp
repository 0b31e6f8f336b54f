// The pull-request, annotation and GitHub tools against the stand-in cloud:
// the request each sends, its answer, the patch selection, the GraphQL
// answer's size and shape, the differ's wake and progress, and the layer
// changes read and sent whole.
#include "desktop/mcp/pulls.h"

#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "json/cases.h"
#include "testing/source_files.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using plovern_core::diffs::File;
using plovern_testing::Reply;

// Prefix of the routes the tests set up and expect. It is a plain C string, so a test makes a
// std::string of it before adding a path: two C strings cannot be joined with +.
constexpr const char* o = "/v1/orgs/o1";
// Serves both as the server's reply and as the answer the tool must give, compared as text. So its
// key order and its written-out nulls must be just what the tool writes; a key left out here would
// come back as a difference.
constexpr const char* diff_json =
    R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"waiting",)"
    R"("startedBy":"u1","leasedOn":null,"heardAt":null,"leaseUntil":null,"attempts":0,"layers":[],)"
    R"("groups":null,"files":0,"truncated":false,"error":null,"supersededBy":null,"createdAt":1,"updatedAt":1})";
// Like the diff above, sent by the server and expected back unchanged. The POST and the PUT both
// answer it, whatever body they were sent.
constexpr const char* annotation_json =
    R"({"id":"n1","repositoryId":"r1","number":7,"path":"a.rs","side":"head","startLine":1,"endLine":2,)"
    R"("commit":"c","body":null,"createdBy":"u1","createdAt":1,"updatedAt":1,"resolvedBy":null,)"
    R"("resolvedAt":null,"replies":[]})";
// Its owner and name are what lets a tool called with "acme/app" find the id r1, which the later
// routes of the same call carry.
constexpr const char* repository_json =
    R"({"id":"r1","owner":"acme","name":"app","description":"d","context":null,"createdAt":1,"updatedAt":2})";

// A patch of nullopt makes a file that has none to keep. The status and the counts 1 and 0 are
// filler that the patch test does not compare.
File file(std::string path, std::optional<std::string> patch, std::optional<std::string> previous = {}) {
  return File{std::move(path), "modified", 1, 0, std::move(patch), std::move(previous)};
}

// The selection works in place: files stay in their order and number, and those not chosen only
// lose their patch. Twenty is counted over the paths asked for, not over the files found.
TEST(KeepNamedPatches, KeepsOnlyTheFirstTwentyNamedByteForByte) {
  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("f" + std::to_string(i));
  std::vector<File> twenty_five;
  for (const auto& p : many) twenty_five.push_back(file(p, "@@ " + p));
  struct Case {
    const char* what;
    std::vector<File> files;
    std::vector<std::string> paths;
    // One flag per file at the same index. It must be as long as `files`, since the loop below
    // reads it without a bounds check.
    std::vector<bool> kept;
  };
  // With f0 to f24 all asked for, places 0 to 19 keep their patches and f20 to f24 lose theirs.
  std::vector<bool> first_twenty(25, false);
  for (int i = 0; i < 20; ++i) first_twenty[static_cast<std::size_t>(i)] = true;
  // A path matches only when it equals the file's current path exactly: another case, a trailing
  // slash, a parent folder or the name before a rename finds nothing. Asking for no paths keeps no
  // patch, and a file without a patch stays without one even when it is named.
  const std::vector<Case> cases = {
      {"none asked", {file("a", "@@"), file("b", "@@")}, {}, {false, false}},
      {"more than twenty", twenty_five, many, first_twenty},
      {"case", {file("Web/A.ts", "@@")}, {"web/a.ts"}, {false}},
      {"a trailing slash", {file("web/a", "@@")}, {"web/a/"}, {false}},
      {"a folder", {file("web/a.ts", "@@")}, {"web"}, {false}},
      {"previous", {file("new.ts", "@@", "old.ts")}, {"old.ts"}, {false}},
      {"by its path", {file("new.ts", "@@", "old.ts")}, {"new.ts"}, {true}},
      {"a patch already null", {file("bin.png", std::nullopt)}, {"bin.png"}, {false}},
      {"twice takes two places",
       twenty_five,
       [&] {
         // Repeats are not merged. Twenty times "f0" uses up the twenty places, so "f1" in place
         // 21 is not looked at and only file 0 keeps its patch.
         std::vector<std::string> p(20, "f0");
         p.push_back("f1");
         return p;
       }(),
       [] {
         std::vector<bool> k(25, false);
         k[0] = true;
         return k;
       }()},
  };
  // Each case is taken by value because the call changes its files; the copy in `before` is what
  // the result is measured against.
  for (auto c : cases) {
    const auto before = c.files;
    mcp::pulls::keep_named_patches(c.files, c.paths);
    // Stops the test on a changed count, as the loop below uses one index for both lists and the
    // flags.
    ASSERT_EQ(c.files.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(c.files[i].path, before[i].path) << c.what;
      EXPECT_EQ(c.files[i].patch.has_value(), c.kept[i]) << c.what << " " << i;
      if (c.kept[i]) {
        // Having a patch is not enough: a kept one must still hold the same text, neither cut nor
        // rewritten.
        EXPECT_EQ(c.files[i].patch, before[i].patch) << c.what;
      }
    }
  }
}

// Gives the pull-request and layer tools a standing reply for each common route. A test that needs
// another outcome puts a single reply over one of them with `once`, and the standing one serves
// the other calls.
class PullTools : public ToolTest {
 protected:
  // The base is set up first, since the routes are then added to the server this fixture inherits.
  void SetUp() override {
    ToolTest::SetUp();
    const std::string org = o;
    server.on("GET", org + "/pulls", Reply::json(200, R"({"pulls":[],"next":null})"));
    server.on("GET", org + "/issues/42/pulls", Reply::json(200, R"({"pulls":[],"problem":null})"));
    // A 404 to a removal is no error for the tool: it answers that nothing was removed, as the
    // rows for unlinking and for removing an annotation expect.
    server.on("DELETE", org + "/issues/42/pulls/r1/7", Reply::refusal(404, "No such link."));
    server.on("POST", org + "/repositories/r1/pulls/7/diffs", Reply::json(200, diff_json));
    server.on("GET", org + "/repositories/r1/pulls/7/diffs", Reply::json(200, R"({"diffs":[]})"));
    server.on("GET", org + "/diffs/d1", Reply::json(200, diff_json));
    // Both files come with a patch, so that a tool asked only for "b" has to clear the patch of
    // "a" itself. The reply has no `previous` key, yet the answer writes it as null: files are
    // read into records and written anew.
    server.on("GET", org + "/diffs/d1/files",
              Reply::json(200, R"({"files":[{"path":"a","status":"added","additions":1,"deletions":0,)"
                               R"("patch":"@@a"},{"path":"b","status":"added","additions":1,"deletions":0,)"
                               R"("patch":"@@b"}],"truncated":false})"));
    server.on("GET", org + "/diffs/d1/views", Reply::json(200, R"({"paths":["a"]})"));
    server.on("PUT", org + "/diffs/d1/views", Reply::json(200, R"({"paths":[]})"));
    server.on("GET", org + "/repositories/r1/contents", Reply::json(200, R"({"text":"x"})"));
    server.on("GET", org + "/repositories/r1/pulls/7/files",
              Reply::json(200, R"({"headSha":"h","baseSha":"b","files":[{"path":"a","status":"added",)"
                               R"("additions":1,"deletions":0,"patch":"@@a"}],"truncated":true})"));
    server.on("GET", org + "/repositories/r1/pulls/7/annotations", Reply::json(200, R"({"annotations":[]})"));
    server.on("POST", org + "/repositories/r1/pulls/7/annotations", Reply::json(200, annotation_json));
    server.on("PUT", org + "/annotations/n1", Reply::json(200, annotation_json));
    server.on("DELETE", org + "/annotations/n1", Reply::refusal(404, "Gone."));
    server.on("GET", org + "/repositories",
              Reply::json(200, R"({"repositories":[)" + std::string(repository_json) + "]}"));
    server.on("GET", org + "/repositories/r1/layers", Reply::json(200, layers_now));
    server.on("PUT", org + "/repositories/r1/layers", Reply::json(200, layers_saved));
    server.on("PUT", org + "/secrets/github-token", Reply::json(200, R"({"hint":"gi…ef"})"));
  }
  // Both lists are members with initialisers, so they are filled when the fixture is built, before
  // SetUp hands them to the server.
  std::string layers_now =
      R"({"layers":[{"id":"l1","name":"Schema","description":"SQL under api/"},)"
      R"({"id":"l2","name":"UI","description":"web/"}]})";
  // The reply to every PUT of layers, whatever list was sent. It holds l3, an id that the list
  // read before did not have, which is where the adding tool gets the id it answers.
  std::string layers_saved =
      R"({"layers":[{"id":"l1","name":"Schema","description":"SQL under api/"},)"
      R"({"id":"l3","name":"Models","description":"m"},{"id":"l2","name":"UI","description":"web/"}]})";
  // Writes each request after the first `before` as "METHOD target body", with the query in the
  // target. An empty body adds no trailing space, so a GET is just "GET /v1/…". Take the count
  // before calling the tool, or its requests are missed.
  std::vector<std::string> since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& rec : server.requests_since(before))
      out.push_back(rec.method + " " + rec.target + (rec.body.empty() ? "" : " " + rec.body));
    return out;
  }
};

// One call per tool: what it sends and a piece of what it answers.
TEST_F(PullTools, EachToolSendsItsRequest) {
  const std::string org = o;
  // Tools that take a repository by name send this first to find its id; those that take a
  // `repositoryId` go straight to their route.
  const std::string list = "GET " + org + "/repositories";
  const std::string layers = "GET " + org + "/repositories/r1/layers";
  struct Row {
    const char* tool;
    const char* args;
    // In the order they must be sent; an extra request fails the row as much as a missing one.
    std::vector<std::string> sent;
    std::string answer;
  };
  // The limit is brought into range rather than refused: left out it is sent as 20, 0 becomes 1
  // and 4294967295 becomes 50. An empty search is still sent, as "search=". A body left out of an
  // annotation goes as null. "ACME/app.git" finds acme/app, so neither case nor the ending ".git"
  // matters, and list_repositories accepts keys it does not know.
  const std::vector<Row> rows = {
      {"search_pull_requests", "{}", {"GET " + org + "/pulls?limit=20"}, R"({"pulls":[],"next":null})"},
      {"search_pull_requests", R"({"limit":0,"filter":{"search":""}})", {"GET " + org + "/pulls?search=&limit=1"},
       R"({"pulls":[],"next":null})"},
      {"search_pull_requests", R"({"limit":4294967295})", {"GET " + org + "/pulls?limit=50"},
       R"({"pulls":[],"next":null})"},
      {"list_issue_pull_requests", R"({"issue":"42"})", {"GET " + org + "/issues/42/pulls"},
       R"({"pulls":[],"problem":null})"},
      {"unlink_pull_request", R"({"issue":"42","repositoryId":"r1","number":7})",
       {"DELETE " + org + "/issues/42/pulls/r1/7"}, R"({"removed":false})"},
      {"list_pull_request_diffs", R"({"repositoryId":"r1","number":7})",
       {"GET " + org + "/repositories/r1/pulls/7/diffs"}, R"({"diffs":[]})"},
      {"read_diff", R"({"diff":"d1"})", {"GET " + org + "/diffs/d1"}, diff_json},
      {"read_diff_files", R"({"diff":"d1","paths":["b"]})", {"GET " + org + "/diffs/d1/files"},
       R"({"files":[{"path":"a","status":"added","additions":1,"deletions":0,"patch":null,"previous":null},)"
       R"({"path":"b","status":"added","additions":1,"deletions":0,"patch":"@@b","previous":null}],"truncated":false})"},
      {"list_viewed_diff_files", R"({"diff":"d1"})", {"GET " + org + "/diffs/d1/views"}, R"({"paths":["a"]})"},
      {"mark_diff_files_viewed", R"({"diff":"d1","paths":[],"viewed":true})",
       {"PUT " + org + R"(/diffs/d1/views {"paths":[],"viewed":true})"}, R"({"paths":[]})"},
      {"read_repository_file", R"({"repositoryId":"r1","path":"a","commit":"c"})",
       {"GET " + org + "/repositories/r1/contents?path=a&ref=c"}, R"({"text":"x"})"},
      {"list_pull_request_files", R"({"repositoryId":"r1","number":7})",
       {"GET " + org + "/repositories/r1/pulls/7/files"},
       R"({"headSha":"h","baseSha":"b","files":[{"path":"a","status":"added","additions":1,"deletions":0,)"
       R"("patch":null,"previous":null}],"truncated":true})"},
      {"list_pull_request_annotations", R"({"repositoryId":"r1","number":7})",
       {"GET " + org + "/repositories/r1/pulls/7/annotations"}, R"({"annotations":[]})"},
      {"annotate_pull_request",
       R"({"repositoryId":"r1","number":7,"annotation":{"path":"a.rs","side":"head","startLine":1,"endLine":2,"commit":"c"}})",
       {"POST " + org +
        R"(/repositories/r1/pulls/7/annotations {"path":"a.rs","side":"head","startLine":1,"endLine":2,"commit":"c","body":null})"},
       annotation_json},
      {"edit_annotation", R"({"annotation":"n1"})", {"PUT " + org + R"(/annotations/n1 {"body":null})"},
       annotation_json},
      {"remove_annotation", R"({"annotation":"n1"})", {"DELETE " + org + "/annotations/n1"}, R"({"removed":false})"},
      {"list_repositories", R"({"anything":1})", {list}, R"({"repositories":[)" + std::string(repository_json) + "]}"},
      {"remove_repository", R"({"repository":"ACME/app.git"})", {list, "DELETE " + org + "/repositories/r1"},
       R"({"removed":true})"},
      {"list_repository_layers", R"({"repository":"acme/app"})", {list, layers}, layers_now},
      {"set_github_token", R"({"token":""})", {"DELETE " + org + "/secrets/github-token"}, R"({"message":"Saved."})"},
  };
  // Two more routes for this test. The repository's removal succeeds, to set against the 404 ones
  // above, and an empty token makes set_github_token send a DELETE where a PUT would store one.
  server.on("DELETE", org + "/repositories/r1", Reply::json(200, "{}"));
  server.on("DELETE", org + "/secrets/github-token", Reply::json(200, "{}"));
  for (const auto& row : rows) {
    const auto before = count_sent();
    // The tool has to be asked before since() is read, as the requests compared next are those
    // this call makes.
    EXPECT_EQ(ask(row.tool, row.args), row.answer) << row.tool << " " << row.args;
    EXPECT_EQ(since(before), row.sent) << row.tool << " " << row.args;
  }
}

// Arguments are read in full before a tool does anything. Even the layer tools, which otherwise
// begin by listing the repositories, send nothing when one value is wrong.
TEST_F(PullTools, ArgumentsThatDoNotReadSendNothing) {
  // Each row is wrong in a way that might be let through: a null where only leaving out is
  // allowed, a number given as text, an unknown key, a list where an object belongs. 4294967296 is
  // one more than 32 bits hold, and -1 and 2.5 are no whole counts. The code -32602 is JSON-RPC's
  // for invalid params.
  for (const auto& [tool, args] : std::vector<std::pair<const char*, const char*>>{
           {"search_pull_requests", R"({"filter":null})"},
           {"search_pull_requests", R"({"filter":{"repository":"r1"}})"},
           {"search_pull_requests", R"({"limit":-1})"},
           {"link_pull_request", R"({"issue":"42","pull":{"url":"u","title":"t"}})"},
           {"unlink_pull_request", R"({"issue":"42","repositoryId":"r1","number":"7"})"},
           {"start_pull_request_diff", R"({"repositoryId":"r1","number":4294967296})"},
           {"read_diff_files", R"({"diff":"d1","paths":null})"},
           {"list_pull_request_files", R"({"repositoryId":"r1","number":7,"repository":"x"})"},
           {"annotate_pull_request",
            R"({"repositoryId":"r1","number":7,"annotation":{"path":"a","side":"left","startLine":1,"endLine":1,"commit":"c"}})"},
           {"resolve_annotation", "{}"},
           {"query_github", R"({"query":"{ viewer { login } }","variables":[1]})"},
           {"add_repository_layer", R"({"repository":"acme/app","name":"n","description":"d","place":2.5})"},
           {"update_repository_layer", R"({"repository":"acme/app","layer":"l1","place":-1})"},
           {"set_github_token", R"({"token":"x","repo":"y"})"},
       })
    EXPECT_TRUE(ask(tool, args).starts_with("rpc -32602 failed to deserialize parameters: ")) << tool << " " << args;
  // Counted once after all the rows, so it covers every one of them.
  EXPECT_EQ(count_sent(), 0u);
  // A token given as the record never shows in the refusal.
  const std::string refused = ask("set_github_token", R"({"token":["github_pat_secret"]})");
  EXPECT_EQ(refused.find("github_pat_secret"), std::string::npos) << refused;
}

// The wake tells the differ that work is waiting, so it must follow a start the server accepted
// and must not follow one it refused.
TEST_F(PullTools, StartingWakesTheDifferOnceARefusalNever) {
  EXPECT_EQ(ask("start_pull_request_diff", R"({"repositoryId":"r1","number":7})"), diff_json);
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["diffs"])"});
  // take() uses up the wake: the first call finds it and the second finds none, so one start left
  // exactly one. It also leaves the flag down for the refusal below.
  EXPECT_TRUE(state->workers.differ->wake.take());
  EXPECT_FALSE(state->workers.differ->wake.take());
  server.once("POST", std::string(o) + "/repositories/r1/pulls/7/diffs", Reply::refusal(409, "Already started."));
  // Forgets the event of the first start; otherwise window() would still report it after the
  // refusal.
  told.clear();
  EXPECT_EQ(ask("start_pull_request_diff", R"({"repositoryId":"r1","number":7})"), "error: Already started.");
  EXPECT_TRUE(window().empty());
  EXPECT_FALSE(state->workers.differ->wake.take());
}

// Progress is kept in this process, not in the cloud, so it can be read while signed out and costs
// no request. Unknown arguments are ignored here.
TEST_F(PullTools, DiffProgressIsReadWithoutASession) {
  keep_session("");
  EXPECT_EQ(ask("read_diff_progress", R"({"ignored":true})"), R"({"progress":null})");
  {
    // The lock covers only the write and is let go at the end of the block, before the next ask
    // reads the same progress.
    std::lock_guard lock(state->diff_progress->lock);
    // The last two numbers are patches read and patches in all: 3 of 9 comes back as "read":3 and
    // "patches":9.
    state->diff_progress->progress = differ::progress::Progress{"d1", "Ordering UI", 3, 9};
  }
  EXPECT_EQ(ask("read_diff_progress"), R"({"progress":{"diff":"d1","step":"Ordering UI","read":3,"patches":9}})");
  EXPECT_EQ(count_sent(), 0u);
}

// The server has no route here for a single layer, so each change finds the repository, reads its
// layers, alters the list and puts it back whole. A layer missing from the list that is sent would
// be lost.
TEST_F(PullTools, LayerChangesReadAndSendTheWholeList) {
  const std::string org = o;
  const std::string put = "PUT " + org + "/repositories/r1/layers ";
  const std::string reads = "GET " + org + "/repositories";
  struct Row {
    const char* tool;
    const char* args;
    std::string body;  // the list sent, or none
    // Left empty when only the "error: " start is checked and the wording is left open.
    std::string answer;
  };
  // Places count from 1: place 2 puts Models between l1 and l2, place 1 moves l2 to the front, and
  // place 0 puts a new layer last. A new layer is sent without an id, while the others keep
  // theirs. Ids are matched with their case, so "L2" is not l2. Edits hold together: "SQL" would
  // match, but as "nowhere" does not, nothing is saved.
  const std::vector<Row> rows = {
      {"add_repository_layer", R"({"repository":"acme/app","name":"Models","description":"m","place":2})",
       R"({"layers":[{"id":"l1","name":"Schema","description":"SQL under api/"},{"name":"Models","description":"m"},{"id":"l2","name":"UI","description":"web/"}]})",
       R"({"id":"l3","name":"Models","description":"m"})"},
      {"add_repository_layer", R"({"repository":"acme/app","name":"Models","description":"m","place":0})",
       R"({"layers":[{"id":"l1","name":"Schema","description":"SQL under api/"},{"id":"l2","name":"UI","description":"web/"},{"name":"Models","description":"m"}]})",
       R"({"id":"l3","name":"Models","description":"m"})"},
      {"update_repository_layer", R"({"repository":"acme/app","layer":"l2","place":1})",
       R"({"layers":[{"id":"l2","name":"UI","description":"web/"},{"id":"l1","name":"Schema","description":"SQL under api/"}]})",
       R"({"id":"l2","name":"UI","description":"web/"})"},
      {"update_repository_layer", R"({"repository":"acme/app","layer":"L2","name":"x"})", "",
       "error: no layer L2 in this repository: its layers' ids are in list_repository_layers"},
      {"edit_repository_layer",
       R"({"repository":"acme/app","layer":"l1","edits":[{"old":"SQL","new":"Migrations"}]})",
       R"({"layers":[{"id":"l1","name":"Schema","description":"Migrations under api/"},{"id":"l2","name":"UI","description":"web/"}]})",
       R"({"hunks":[{"line":1,"lines":[{"kind":"removed","text":"SQL under api/"},{"kind":"added","text":"Migrations under api/"}]}]})"},
      {"edit_repository_layer",
       R"({"repository":"acme/app","layer":"l1","edits":[{"old":"SQL","new":"x"},{"old":"nowhere","new":"y"}]})", "",
       ""},
      {"remove_repository_layer", R"({"repository":"acme/app","layer":"l1"})",
       R"({"layers":[{"id":"l2","name":"UI","description":"web/"}]})", R"({"removed":true})"},
  };
  for (const auto& row : rows) {
    const auto before = count_sent();
    const std::string got = ask(row.tool, row.args);
    if (row.answer.empty()) {
      EXPECT_TRUE(got.starts_with("error: ")) << row.tool << ": " << got;
    } else {
      EXPECT_EQ(got, row.answer) << row.tool << " " << row.args;
    }
    const auto sent = since(before);
    // The refused rows make both reads too, since an unknown layer or a failed edit shows only
    // once the list is there.
    std::vector<std::string> expected = {reads, reads + "/r1/layers"};
    // The repository is looked up once, its list saved where it was read.
    if (!row.body.empty()) expected.push_back(put + row.body);
    EXPECT_EQ(sent, expected) << row.tool << " " << row.args;
  }
}

TEST_F(PullTools, ALayerTheServerGaveNoNewIdIsSaidSo) {
  // The server keeps the list but answers only the layers it had.
  server.once("PUT", std::string(o) + "/repositories/r1/layers", Reply::json(200, layers_now));
  // The reply names just l1 and l2, so there is no id to give back. The error says that the layer
  // was saved, so that the caller does not take it for a failed save and add it twice.
  EXPECT_EQ(ask("add_repository_layer", R"({"repository":"acme/app","name":"Models","description":"m"})"),
            "error: the layer was saved without an id");
}

// Sets up no GraphQL route of its own: each test gives the reply it needs.
class GithubQuery : public ToolTest {
 protected:
  // The reply is queued before the tool asks, and for one request only, so no case can be answered
  // with the body of the one before. The query stays the same because only the reply matters.
  std::string answered(const std::string& body) {
    server.once("POST", std::string(o) + "/github/graphql", Reply::json(200, body));
    return ask("query_github", R"({"query":"{ viewer { login } }"})");
  }
  // An answer of exactly `count` characters, each `letter`.
  static std::string sized(std::size_t count, const std::string& letter) {
    // The frame itself is 11 characters, so a count of 100000 is filled with 99989 letters.
    // `letter` is a string because one character may take several bytes in UTF-8.
    const std::string frame = R"({"data":""})";
    std::string text;
    for (std::size_t i = frame.size(); i < count; ++i) text += letter;
    return R"({"data":")" + text + R"("})";
  }
};

TEST_F(GithubQuery, TheBodyIsTheQueryThenItsVariables) {
  // A standing reply, as the tool is asked more than once. It also means that the signed-out call
  // below would be answered if it were sent.
  server.on("POST", std::string(o) + "/github/graphql", Reply::json(200, R"({"data":{"a":1}})"));
  EXPECT_EQ(ask("query_github", R"({"query":"mutation { x }"})"), R"({"data":{"a":1}})");
  // Variables left out are written as null, not dropped. Those given go on with their keys in the
  // order received, "z" before "a".
  EXPECT_EQ(last_body(), R"({"query":"mutation { x }","variables":null})");
  EXPECT_EQ(ask("query_github", R"({"query":"q","variables":{"z":1,"a":[2]}})"), R"({"data":{"a":1}})");
  EXPECT_EQ(last_body(), R"({"query":"q","variables":{"z":1,"a":[2]}})");
  keep_session("");
  const auto before = count_sent();
  EXPECT_EQ(ask("query_github", R"({"query":"q"})"), std::string("error: ") + signed_out);
  EXPECT_EQ(count_sent(), before);
}

TEST_F(GithubQuery, AnswersAreCountedInCharactersThenReadStrictly) {
  // The size is judged first and the shape second. The limit is the last size let through: 100000
  // passes and 100001 is refused.
  const std::string too_long =
      "error: GitHub answered 100001 characters, more than the 100000 that can be read at once: ask again for "
      "fewer items (`first`), fewer fields, or a file's part rather than all of it";
  const std::string shape = "error: GitHub answered in a shape it never does: ";
  struct Case {
    std::string body;
    std::string answer;  // whole, or a prefix ending in ": "
  };
  // Missing data is written as null, an empty errors list is left out and other keys such as
  // extensions are dropped. A list is read by position, data then errors, so three items are too
  // many. Column 37 is the closing quote of the token in the body as it came, counted before the
  // token is hidden. The two-byte letter makes 199989 bytes and still passes, as characters are
  // counted.
  const std::vector<Case> cases = {
      {R"({"errors":[{"type":"NOT_FOUND","path":["other"],"message":"m"}]})",
       R"({"data":null,"errors":[{"type":"NOT_FOUND","path":["other"],"message":"m"}]})"},
      {R"({"data":{"a":1},"extensions":{"cost":1}})", R"({"data":{"a":1}})"},
      {R"({"data":"text"})", R"({"data":"text"})"},
      {R"({"data":5,"errors":[]})", R"({"data":5})"},
      {R"([{"a":1},[{"message":"m"}]])", R"({"data":{"a":1},"errors":[{"message":"m"}]})"},
      {R"([1,[],3])", shape},
      {R"({"data":null,"errors":null})", shape},
      {R"({"errors":{"message":"m"}})", shape},
      {R"("just text")", shape},
      // The reading's quote of the session token the request carried goes.
      {R"({"data":null,"errors":"tok-signed-in"})",
       shape + "invalid type: string \"(hidden)\", expected a sequence at line 1 column 37"},
      {sized(100000, "a"), sized(100000, "a")},
      {sized(100001, "a"), too_long},
      {sized(100000, "\xC3\xA9"), sized(100000, "\xC3\xA9")},
      // Too long and of the wrong shape: refused for its size.
      {"\"" + std::string(99999, 'a') + "\"", too_long},
  };
  for (const auto& c : cases) {
    const std::string got = answered(c.body);
    // Only the bare `shape` text ends this way. The row with the hidden token goes on after it and
    // so is compared whole.
    if (c.answer.ends_with(": ")) {
      // Bodies and answers are cut in the message, since some are 100000 characters long.
      EXPECT_TRUE(got.starts_with(c.answer)) << c.body.substr(0, 80) << ": " << got.substr(0, 200);
    } else {
      EXPECT_EQ(got, c.answer) << c.body.substr(0, 80);
    }
  }
  // Hiding the token in the answer is not enough: it must not reach the log either.
  EXPECT_EQ(log.text().find("tok-signed-in"), std::string::npos) << log.text();
}

// The schemas written by hand from the records: arguments with their defaults,
// the progress, the diffs and the GitHub answers whole, in both tool sets; the
// tools without arguments hold the one shared empty schema.
TEST(PullToolSchemas, AsWrittenByHand) {
  const Json goldens =
      Json::parse(read_text(plovern_testing::desktop_source_file("mcp/testdata/pull_tool_schemas.json")));
  // Without this count, an empty or shortened file would let the loop pass having checked little
  // or nothing.
  ASSERT_EQ(goldens.size(), 9u);
  for (const auto& [key, expected] : goldens.items()) {
    // A key is the tool's name, a space and which schema is meant. One that does not end in "
    // input" is compared with the output schema.
    const std::string name = key.substr(0, key.find(' '));
    const bool input = key.ends_with(" input");
    for (const mcp::ToolSet* set : {&mcp::full_tool_set(), &mcp::extension_tool_set()}) {
      const mcp::Tool* tool = set->find(name);
      // Ends the test when a set lacks the tool, because the pointer is followed right after.
      ASSERT_NE(tool, nullptr) << key;
      EXPECT_TRUE(plovern_core::json::cases::same_schema(*(input ? tool->input_schema() : tool->output_schema()),
                                                         expected.dump()))
          << key;
      // An input schema with just two top-level keys is taken as one without arguments. This
      // compares the handles, not the text, so an equal schema built separately would fail.
      if (input && expected.size() == 2) {
        EXPECT_EQ(tool->input_schema(), mcp::empty_input_schema()) << key;
      }
    }
  }
}

}  // namespace
}  // namespace plovern_lib::testing
