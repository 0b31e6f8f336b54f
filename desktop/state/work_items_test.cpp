// The requests of the pull-request, diff, annotation, label and project
// operations against the stand-in cloud server: what goes out, what comes
// back, what the window is told.

#include <functional>

#include "desktop/state/annotations.h"
#include "desktop/state/diffs.h"
#include "desktop/state/issues.h"
#include "desktop/state/projects.h"
#include "desktop/state/pulls.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

using plovern_core::annotations::Side;
using plovern_testing::Reply;
using testing::SignedInTest;

constexpr const char* linked_json =
    R"({"repositoryId":"r1","owner":"acme","name":"app","number":7,"linkedBy":"u1","linkedAt":1})";
constexpr const char* annotation_json =
    R"({"id":"n1","repositoryId":"r1","number":7,"path":"a.rs","side":"head","startLine":1,"endLine":2,)"
    R"("commit":"c","createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* reply_json =
    R"({"id":"p1","annotationId":"n1","body":"b","createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* label_json = R"({"id":"l1","name":"Bug","createdAt":1})";
constexpr const char* project_json =
    R"({"id":"j1","name":"P","status":"planned","priority":"none","issues":{"done":0,"total":0},)"
    R"("createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* diff_json =
    R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"waiting",)"
    R"("startedBy":"u1","attempts":0,"layers":[],"files":0,"truncated":false,"createdAt":1,"updatedAt":1})";
constexpr const char* views_json = R"({"paths":[]})";

// One operation as the server sees it.
struct Row {
  const char* what;
  std::function<std::string(AppState&)> run;  // "" on success, else the failure
  const char* method;
  std::string target;   // the raw target, "" when nothing may be sent
  std::string body;     // exactly as sent
  const char* answer;   // the 200 answer
  std::vector<std::string> told;
  std::string on_404;   // the failure for a 404 with a readable refusal; "false" for a removal
};

template <class T>
std::string outcome(const Result<T>& result) {
  return result ? "" : result.error();
}

std::string outcome(const Result<bool>& result) {
  if (!result) return result.error();
  return *result ? "" : "false";
}

#define RUN(...) [&](AppState& s) { return outcome(__VA_ARGS__); }

class WorkItems : public SignedInTest {
 protected:
  void check(const Row& row) {
    SCOPED_TRACE(row.what);
    const std::string path = row.target.substr(0, row.target.find('?'));
    server.once(row.method, path, Reply::json(200, row.answer));
    const auto before = server.requests().size();
    told.clear();
    EXPECT_EQ(row.run(*state), "");
    ASSERT_EQ(server.requests().size(), before + 1);
    const auto r = server.requests().back();
    EXPECT_EQ(r.method, row.method);
    EXPECT_EQ(r.target, row.target);
    EXPECT_EQ(r.body, row.body);
    std::vector<std::string> expected;
    for (const auto& t : row.told) expected.push_back("monitor-changed " + t);
    EXPECT_EQ(window(), expected);

    server.once(row.method, path, Reply::refusal(404, "The server has none."));
    told.clear();
    EXPECT_EQ(row.run(*state), row.on_404);
    EXPECT_TRUE(window().empty());
  }
};

TEST_F(WorkItems, RequestTable) {
  remote::pulls::PullFilter both{"hiring post", "r/1"};
  remote::pulls::PullFilter empty_search{"", std::nullopt};
  remote::annotations::NewAnnotation bare{"src/a.rs", Side::base, 5000, 4, "c1", std::nullopt};
  remote::annotations::NewAnnotation commented{"a", Side::head, 0, 1, "c", "Why?"};
  remote::projects::ProjectChange lead_off;
  lead_off.lead_id = plovern_core::json::Patch<std::string>::null();
  remote::projects::ProjectChange named_only;
  named_only.name = "N";
  remote::projects::ProjectChange status_only;
  status_only.status = plovern_core::issues::ProjectStatus::completed;
  status_only.priority = plovern_core::issues::Priority::urgent;
  const char* empty_pulls = R"({"pulls":[]})";
  const Row rows[] = {
      {"page, empty filter", RUN(state::fetch_pull_page(s, {}, std::nullopt, 20)), "GET",
       "/v1/orgs/o1/pulls?limit=20", "", empty_pulls, {}, "The server has none."},
      {"page, both and a cursor", RUN(state::fetch_pull_page(s, both, "c/2", 1000)), "GET",
       "/v1/orgs/o1/pulls?search=hiring%20post&repository=r%2F1&cursor=c%2F2&limit=50", "", empty_pulls, {},
       "The server has none."},
      {"page, 0 and an empty search", RUN(state::fetch_pull_page(s, empty_search, std::nullopt, 0)), "GET",
       "/v1/orgs/o1/pulls?search=&limit=1", "", empty_pulls, {}, "The server has none."},
      {"page, 51", RUN(state::fetch_pull_page(s, {}, std::nullopt, 51)), "GET", "/v1/orgs/o1/pulls?limit=50", "",
       empty_pulls, {}, "The server has none."},
      {"an issue's links", RUN(state::fetch_issue_pulls(s, "4/2#")), "GET", "/v1/orgs/o1/issues/4%2F2%23/pulls",
       "", R"({"pulls":[],"problem":"The org has no GitHub token yet: add one"})", {}, "no such issue"},
      {"link by url", RUN(state::create_pull_link(s, "42", {"acme/app#1", std::nullopt, std::nullopt})), "POST",
       "/v1/orgs/o1/issues/42/pulls", R"({"url":"acme/app#1"})", linked_json, {R"(["issues"])"},
       "The server has none."},
      {"link by number", RUN(state::create_pull_link(s, "42", {std::nullopt, "r1", 7})), "POST",
       "/v1/orgs/o1/issues/42/pulls", R"({"repositoryId":"r1","number":7})", linked_json, {R"(["issues"])"},
       "The server has none."},
      {"link by nothing", RUN(state::create_pull_link(s, "42", {})), "POST", "/v1/orgs/o1/issues/42/pulls", "{}",
       linked_json, {R"(["issues"])"}, "The server has none."},
      {"unlink", RUN(state::delete_pull_link(s, "42", "r/1", 7)), "DELETE", "/v1/orgs/o1/issues/42/pulls/r%2F1/7",
       "", "", {R"(["issues"])"}, "false"},

      {"pull files", RUN(state::fetch_pull_files(s, "r.1", 7)), "GET", "/v1/orgs/o1/repositories/r%2E1/pulls/7/files",
       "", R"({"headSha":"h","baseSha":"b","files":[],"truncated":false})", {}, "no such repository"},
      {"repository file", RUN(state::fetch_repository_content(s, "r1", "docs/guide.md", "")), "GET",
       "/v1/orgs/o1/repositories/r1/contents?path=docs%2Fguide%2Emd&ref=", "", "{}", {}, "no such repository"},
      {"pull diffs", RUN(state::fetch_pull_diffs(s, "r1", 4294967295u)), "GET",
       "/v1/orgs/o1/repositories/r1/pulls/4294967295/diffs", "", R"({"diffs":[]})", {}, "no such repository"},
      {"a diff", RUN(state::fetch_diff(s, "d/1")), "GET", "/v1/orgs/o1/diffs/d%2F1", "", diff_json, {},
       "no such diff"},
      {"a diff's files", RUN(state::fetch_diff_files(s, "d1")), "GET", "/v1/orgs/o1/diffs/d1/files", "",
       R"({"files":[],"truncated":true})", {}, "no such diff"},
      {"viewed", RUN(state::fetch_diff_views(s, "d1")), "GET", "/v1/orgs/o1/diffs/d1/views", "", views_json, {},
       "no such diff"},
      {"mark viewed", RUN(state::save_diff_views(s, "d1", {"a", "a", "b/"}, true)), "PUT",
       "/v1/orgs/o1/diffs/d1/views", R"({"paths":["a","a","b/"],"viewed":true})", views_json, {},
       "The server has none."},
      {"unmark none", RUN(state::save_diff_views(s, "d1", {}, false)), "PUT", "/v1/orgs/o1/diffs/d1/views",
       R"({"paths":[],"viewed":false})", views_json, {}, "The server has none."},
      {"start a diff", RUN(state::request_diff_build(s, "r1", 7)), "POST", "/v1/orgs/o1/repositories/r1/pulls/7/diffs",
       "{}", diff_json, {R"(["diffs"])"}, "The server has none."},

      {"annotations", RUN(state::fetch_pull_annotations(s, "r1", 7)), "GET",
       "/v1/orgs/o1/repositories/r1/pulls/7/annotations", "", R"({"annotations":[]})", {}, "no such repository"},
      {"annotate without a comment", RUN(state::create_annotation(s, "r1", 7, bare)), "POST",
       "/v1/orgs/o1/repositories/r1/pulls/7/annotations",
       R"({"path":"src/a.rs","side":"base","startLine":5000,"endLine":4,"commit":"c1","body":null})",
       annotation_json, {R"(["annotations"])"}, "The server has none."},
      {"annotate with one", RUN(state::create_annotation(s, "r1", 7, commented)), "POST",
       "/v1/orgs/o1/repositories/r1/pulls/7/annotations",
       R"({"path":"a","side":"head","startLine":0,"endLine":1,"commit":"c","body":"Why?"})", annotation_json,
       {R"(["annotations"])"}, "The server has none."},
      {"comment off", RUN(state::change_annotation_body(s, "n/1", std::nullopt)), "PUT",
       "/v1/orgs/o1/annotations/n%2F1", R"({"body":null})", annotation_json, {R"(["annotations"])"},
       "no such annotation"},
      {"comment", RUN(state::change_annotation_body(s, "n1", "x")), "PUT", "/v1/orgs/o1/annotations/n1",
       R"({"body":"x"})", annotation_json, {R"(["annotations"])"}, "no such annotation"},
      {"resolve", RUN(state::set_annotation_resolved(s, "n1", true)), "PUT", "/v1/orgs/o1/annotations/n1/resolved",
       R"({"resolved":true})", annotation_json, {R"(["annotations"])"}, "no such annotation"},
      {"reopen", RUN(state::set_annotation_resolved(s, "n1", false)), "PUT", "/v1/orgs/o1/annotations/n1/resolved",
       R"({"resolved":false})", annotation_json, {R"(["annotations"])"}, "no such annotation"},
      {"remove an annotation", RUN(state::delete_annotation(s, "n1")), "DELETE", "/v1/orgs/o1/annotations/n1", "",
       "", {R"(["annotations"])"}, "false"},
      {"reply", RUN(state::create_annotation_reply(s, "n1", "b")), "POST", "/v1/orgs/o1/annotations/n1/replies",
       R"({"body":"b"})", reply_json, {R"(["annotations"])"}, "The server has none."},
      {"change a reply", RUN(state::change_annotation_reply(s, "p1", "c")), "PUT",
       "/v1/orgs/o1/annotation-replies/p1", R"({"body":"c"})", reply_json, {R"(["annotations"])"},
       "no such reply"},
      {"remove a reply", RUN(state::delete_annotation_reply(s, "p1")), "DELETE",
       "/v1/orgs/o1/annotation-replies/p1", "", "", {R"(["annotations"])"}, "false"},

      {"labels", RUN(state::fetch_issue_labels(s)), "GET", "/v1/orgs/o1/issue-labels", "", R"({"labels":[]})", {},
       "The server has none."},
      {"add a label", RUN(state::create_issue_label(s, " bug ")), "POST", "/v1/orgs/o1/issue-labels",
       R"({"name":" bug "})", label_json, {R"(["issue-labels"])"}, "The server has none."},
      {"rename a label", RUN(state::change_issue_label_name(s, "l1", "Bug")), "PUT", "/v1/orgs/o1/issue-labels/l1",
       R"({"name":"Bug"})", label_json, {R"(["issue-labels"])"}, "no such label"},
      {"remove a label", RUN(state::delete_issue_label(s, "l1")), "DELETE", "/v1/orgs/o1/issue-labels/l1", "", "",
       {R"(["issue-labels","issues"])"}, "false"},

      {"take the lead off", RUN(state::change_project(s, "j1", lead_off)), "PUT", "/v1/orgs/o1/projects/j1",
       R"({"leadId":null})", project_json, {R"(["projects","issues"])"}, "no such project"},
      {"a name alone", RUN(state::change_project(s, "j1", named_only)), "PUT", "/v1/orgs/o1/projects/j1",
       R"({"name":"N"})", project_json, {R"(["projects","issues"])"}, "no such project"},
      {"words, never positions", RUN(state::change_project(s, "j1", status_only)), "PUT", "/v1/orgs/o1/projects/j1",
       R"({"status":"completed","priority":"urgent"})", project_json, {R"(["projects","issues"])"},
       "no such project"},
      {"nothing", RUN(state::change_project(s, "j1", {})), "PUT", "/v1/orgs/o1/projects/j1", "{}", project_json,
       {R"(["projects","issues"])"}, "no such project"},
      {"remove a project", RUN(state::delete_project(s, "j1")), "DELETE", "/v1/orgs/o1/projects/j1", "", "",
       {R"(["projects","issues"])"}, "false"},
  };
  for (const auto& row : rows) check(row);
}

TEST_F(WorkItems, UnusableIdsSendNothing) {
  struct Case {
    std::function<std::string(AppState&)> run;
    const char* answer;
  } cases[] = {
      {RUN(state::fetch_issue_pulls(s, "")), "no such issue"},
      {RUN(state::create_pull_link(s, ".", {})), "no such issue"},
      {RUN(state::delete_pull_link(s, "42", "..", 1)), "false"},
      {RUN(state::fetch_pull_files(s, "", 1)), "no such repository"},
      {RUN(state::fetch_repository_content(s, ".", "a", "b")), "no such repository"},
      {RUN(state::request_diff_build(s, "..", 1)), "no such repository"},
      {RUN(state::fetch_diff(s, "")), "no such diff"},
      {RUN(state::fetch_diff_files(s, ".")), "no such diff"},
      {RUN(state::save_diff_views(s, "..", {}, true)), "no such diff"},
      {RUN(state::create_annotation(s, "", 1, {})), "no such repository"},
      {RUN(state::change_annotation_body(s, ".", std::nullopt)), "no such annotation"},
      {RUN(state::set_annotation_resolved(s, "..", true)), "no such annotation"},
      {RUN(state::delete_annotation(s, "")), "false"},
      {RUN(state::create_annotation_reply(s, "", "b")), "no such annotation"},
      {RUN(state::change_annotation_reply(s, ".", "b")), "no such reply"},
      {RUN(state::delete_annotation_reply(s, "..")), "false"},
      {RUN(state::change_issue_label_name(s, "", "b")), "no such label"},
      {RUN(state::delete_issue_label(s, ".")), "false"},
      {RUN(state::change_project(s, "..", {})), "no such project"},
      {RUN(state::delete_project(s, "")), "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(*state), c.answer);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
  EXPECT_FALSE(state->workers.differ->wake.take());
}

TEST_F(WorkItems, StartingWakesTheDifferAfterTelling) {
  server.on("POST", "/v1/orgs/o1/repositories/r1/pulls/7/diffs", Reply::json(200, diff_json));
  ASSERT_TRUE(state::request_diff_build(*state, "r1", 7));
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["diffs"])"});
  EXPECT_TRUE(state->workers.differ->wake.take());
  EXPECT_FALSE(state->workers.differ->wake.take());
  told.clear();
  server.once("POST", "/v1/orgs/o1/repositories/r1/pulls/7/diffs", Reply::refusal(409, "Already started."));
  EXPECT_EQ(state::request_diff_build(*state, "r1", 7).error(), "Already started.");
  EXPECT_TRUE(window().empty());
  EXPECT_FALSE(state->workers.differ->wake.take());
  // Reading and marking never wake it.
  server.on("GET", "/v1/orgs/o1/diffs/d1", Reply::json(200, diff_json));
  ASSERT_TRUE(state::fetch_diff(*state, "d1"));
  EXPECT_FALSE(state->workers.differ->wake.take());
}

TEST_F(WorkItems, OneGetRepeatNoPostRepeat) {
  server.once("GET", "/v1/orgs/o1/diffs/d1", Reply::json(503, "{}"));
  server.once("GET", "/v1/orgs/o1/diffs/d1", Reply::json(503, "{}"));
  server.on("GET", "/v1/orgs/o1/diffs/d1", Reply::json(200, diff_json));
  EXPECT_EQ(state::fetch_diff(*state, "d1").error(), "Plovern's server failed (503). Try again.");
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/diffs/d1"), 2u);
  ASSERT_TRUE(state::fetch_diff(*state, "d1"));

  server.once("POST", "/v1/orgs/o1/issue-labels", Reply::json(503, "{}"));
  server.on("POST", "/v1/orgs/o1/issue-labels", Reply::json(200, label_json));
  EXPECT_EQ(state::create_issue_label(*state, "x").error(), "Plovern's server failed (503). Try again.");
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/issue-labels"), 1u);
  EXPECT_TRUE(window().empty());

  // A bare 404 is a server failure: repeated as a GET, never "no such".
  server.on("GET", "/v1/orgs/o1/diffs/d2", Reply::json(404, ""));
  EXPECT_EQ(state::fetch_diff(*state, "d2").error(), "Plovern's server failed (404). Try again.");
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/diffs/d2"), 2u);
  server.on("DELETE", "/v1/orgs/o1/projects/j2", Reply::json(404, "not json"));
  EXPECT_EQ(state::delete_project(*state, "j2").error(), "Plovern's server failed (404). Try again.");
  EXPECT_TRUE(window().empty());
}

TEST_F(WorkItems, UnexpectedShapesAreLoggedOnce) {
  struct Case {
    const char* what;
    std::function<std::string(AppState&)> run;
    const char* path;
    const char* answer;
  } cases[] = {
      {"a state outside the four", RUN(state::fetch_pull_page(s, {}, std::nullopt, 1)), "/v1/orgs/o1/pulls",
       R"({"pulls":[{"repositoryId":"r","owner":"a","name":"b","number":1,"title":"t","state":"gone","url":"u",)"
       R"("headRef":"h","baseRef":"b","headSha":"s","additions":0,"deletions":0,"changedFiles":0,"createdAt":1,)"
       R"("updatedAt":1}]})"},
      {"a status word unknown", RUN(state::fetch_diff(s, "d1")), "/v1/orgs/o1/diffs/d1",
       R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"queued",)"
       R"("startedBy":"u1","attempts":0,"layers":[],"files":0,"truncated":false,"createdAt":1,"updatedAt":1})"},
      {"a number out of range", RUN(state::fetch_pull_annotations(s, "r1", 7)),
       "/v1/orgs/o1/repositories/r1/pulls/7/annotations",
       R"({"annotations":[{"id":"n1","repositoryId":"r1","number":-1,"path":"a","side":"head","startLine":1,)"
       R"("endLine":2,"commit":"c","createdBy":"u1","createdAt":1,"updatedAt":1}]})"},
      {"replies null", RUN(state::fetch_pull_annotations(s, "r1", 8)),
       "/v1/orgs/o1/repositories/r1/pulls/8/annotations",
       R"({"annotations":[{"id":"n1","repositoryId":"r1","number":1,"path":"a","side":"head","startLine":1,)"
       R"("endLine":2,"commit":"c","createdBy":"u1","createdAt":1,"updatedAt":1,"replies":null}]})"},
      {"an extra key in a placed file", RUN(state::fetch_diff(s, "d2")), "/v1/orgs/o1/diffs/d2",
       R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"built",)"
       R"("startedBy":"u1","attempts":0,"layers":[],"groups":[{"files":[{"path":"a","why":"w","x":1}]}],)"
       R"("files":0,"truncated":false,"createdAt":1,"updatedAt":1})"},
      {"a layer's extra key", RUN(state::fetch_diff(s, "d3")), "/v1/orgs/o1/diffs/d3",
       R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"built",)"
       R"("startedBy":"u1","attempts":0,"layers":[{"id":"l","name":"n","description":"d","createdAt":1}],)"
       R"("files":0,"truncated":false,"createdAt":1,"updatedAt":1})"},
      {"a viewed without paths", RUN(state::fetch_diff_views(s, "d1")), "/v1/orgs/o1/diffs/d1/views", "{}"},
      {"a file without status", RUN(state::fetch_pull_files(s, "r1", 7)), "/v1/orgs/o1/repositories/r1/pulls/7/files",
       R"({"headSha":"h","baseSha":"b","files":[{"path":"a","additions":1,"deletions":0}],"truncated":false})"},
      {"labels trailing", RUN(state::fetch_issue_labels(s)), "/v1/orgs/o1/issue-labels", R"({"labels":[]} [])"},
      {"a priority unknown", RUN(state::change_project(s, "j1", {})), "/v1/orgs/o1/projects/j1",
       R"({"id":"j1","name":"P","status":"planned","priority":"critical","issues":{"done":0,"total":0},)"
       R"("createdBy":"u1","createdAt":1,"updatedAt":1})"},
      {"progress without total", RUN(state::change_project(s, "j2", {})), "/v1/orgs/o1/projects/j2",
       R"({"id":"j1","name":"P","status":"planned","priority":"none","issues":{"done":0},)"
       R"("createdBy":"u1","createdAt":1,"updatedAt":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool put = std::string_view(c.what).find("priority") != std::string_view::npos ||
                     std::string_view(c.what).find("progress") != std::string_view::npos;
    server.on(put ? "PUT" : "GET", c.path, Reply::json(200, c.answer));
    log.clear();
    EXPECT_EQ(c.run(*state), "the server answered 200 OK in an unexpected shape");
    EXPECT_EQ(log.of("api-failed").size(), 1u);
  }
  EXPECT_TRUE(window().empty());
}

TEST_F(WorkItems, SignedOutForgetsTheSession) {
  server.on("PUT", "/v1/orgs/o1/annotations/n1", Reply::json(401, "{}"));
  EXPECT_EQ(state::change_annotation_body(*state, "n1", "x").error(), testing::signed_out);
  EXPECT_FALSE(cloud::require_org_session(cloud));
  EXPECT_EQ(state::fetch_diff_files(*state, "d1").error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WorkItems, DiffFilesSignedOutForgets) {
  server.on("GET", "/v1/orgs/o1/diffs/d1/files", Reply::json(401, "{}"));
  EXPECT_EQ(state::fetch_diff_files(*state, "d1").error(), testing::signed_out);
  EXPECT_FALSE(cloud::require_org_session(cloud));
}

}  // namespace
}  // namespace plovern_lib
