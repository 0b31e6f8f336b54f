// The content calls against the stand-in cloud: what each sends, what it
// reads back, and what a 404 (with and without the server's text), a 401 and
// an answer of the wrong shape make of it.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/remote/assets.h"
#include "desktop/remote/content_test_data.h"
#include "desktop/remote/ideas.h"
#include "desktop/remote/publications.h"
#include "desktop/remote/refs.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using namespace content;
using cloud::Method;
using plovern_testing::Reply;

// Put before the path of each row to form its target. The o1 has to match the org of the session
// in use, including the one A401ForgetsTheSessionOfEachCall stores by hand.
constexpr const char* org = "/v1/orgs/o1";
constexpr const char* shape = "the server answered 200 OK in an unexpected shape";
constexpr const char* bare_404 = "Plovern's server failed (404). Try again.";

// What one call answers, as one text: "none", "value" or the sentence.
using Answer = std::function<std::string(const cloud::OrgSession&)>;

// Overload resolution prefers this to the plain Result form for an optional value, as the more
// specialised template. Without it, a successful call that found nothing would read as "value"
// instead of "none".
template <class T>
std::string outcome_of(const Result<std::optional<T>>& r) {
  if (!r) return r.error();
  return *r ? "value" : "none";
}
template <class T>
std::string outcome_of(const Result<T>& r) {
  return r ? "value" : r.error();
}
// Keeps the failure's kind visible, which the sentence alone would hide: a 404 saying "Gone."
// becomes "NotFound: Gone.", while another kind gives the bare text.
template <class T>
std::string outcome_of(const std::expected<T, cloud::CloudError>& r) {
  if (r) return "value";
  return (r.error().kind == cloud::CloudErrorKind::not_found ? "NotFound: " : "") + r.error().text;
}

// One row drives three tests: the good answer, the 404s with the wrong shapes, and the 401. The
// name is more than a label, as A401ForgetsTheSessionOfEachCall picks the expected session state
// by its prefix; a new or renamed row may need that list changed.
struct Call {
  const char* name;
  Answer run;
  const char* method;
  std::string path;  // raw, below the org's path
  const char* body;  // as sent; "" for none
  std::string answer;  // a good answer
  // The outcome of a 404 with the server's text ("none" or the kind's word).
  const char* not_found;
};

class ContentCalls : public SignedInTest {
 protected:
  cloud::OrgSession session() { return cloud::require_org_session(cloud).value(); }

  // Some ids are chosen to need escaping: "a 1/2" must arrive as "a%201%2F2", a single segment,
  // and "p.1" as "p%2E1". The last field follows the form of the result: an optional gives "none",
  // a CloudError "NotFound: Gone.", a plain Result just "Gone.". The extra "more" key in the
  // request_groups answer checks that an unknown key doesn't spoil the reading.
  static std::vector<Call> calls() {
    // The lambdas that use this capture it by value, since they run after calls() has returned and
    // the local is gone.
    const auto put_body = plovern_core::json::Json{{"name", "Ops"}};
    return {
        {"fetch_asset", [](auto& s) { return outcome_of(remote::assets::fetch_asset(s, "a 1/2")); }, "GET",
         "/assets/a%201%2F2", "", asset_json("a1"), "none"},
        {"fetch_publication", [](auto& s) { return outcome_of(remote::publications::fetch_publication(s, "p.1")); },
         "GET", "/publications/p%2E1", "", publication_json("p1"), "none"},
        {"fetch_idea", [](auto& s) { return outcome_of(remote::ideas::fetch_idea(s, "i#1")); }, "GET", "/ideas/i%231",
         "", idea_json("i1", "b"), "none"},
        {"send_ref_request GET",
         [](auto& s) { return outcome_of(remote::refs::send_ref_request({s, Method::get, "/refs/r%201", {}})); }, "GET",
         "/refs/r%201", "", ref_json("r1"), "NotFound: Gone."},
        {"send_ref_request POST",
         [](auto& s) {
           return outcome_of(remote::refs::send_ref_request({s, Method::post, "/refs", plovern_core::json::Json{{"urn", "u"}}}));
         },
         "POST", "/refs", R"({"urn":"u"})", ref_json("r1"), "NotFound: Gone."},
        {"send_ref_change",
         [](auto& s) {
           return outcome_of(remote::refs::send_ref_change({s, Method::post, "/refs/r1/note", plovern_core::json::Json{{"note", nullptr}}}));
         },
         "PUT", "/refs/r1/note", R"({"note":null})", ref_json("r1"), "none"},
        {"post_publication_call",
         [](auto& s) {
           // An empty object must go out as {}, which differs from sending no body, written "" in
           // this table.
           return outcome_of(remote::publications::post_publication_call(s, "/publications/p1/publish",
                                                                   plovern_core::json::Json::object()));
         },
         "POST", "/publications/p1/publish", "{}", publication_json("p1"), "Gone."},
        {"put_idea_call",
         [](auto& s) {
           return outcome_of(remote::ideas::put_idea_call(s, "/ideas/i1/place",
                                                    plovern_core::json::Json{{"groupId", "g"}, {"index", 0}}));
         },
         "PUT", "/ideas/i1/place", R"({"groupId":"g","index":0})", idea_json("i1", "b"), "none"},
        {"request_groups",
         [](auto& s) { return outcome_of(remote::ideas::request_groups(s, Method::get, "/idea-groups")); }, "GET",
         "/idea-groups", "", std::string(R"({"groups":[)") + group_json + R"(],"more":1})", "Gone."},
        {"request_content_tag",
         [put_body](auto& s) { return outcome_of(remote::ideas::request_content_tag(s, Method::put, "/content-tags/t1", put_body)); },
         "PUT", "/content-tags/t1", R"({"name":"Ops"})", tag_json(), "NotFound: Gone."},
        {"request_idea_group",
         [put_body](auto& s) { return outcome_of(remote::ideas::request_idea_group(s, Method::post, "/idea-groups", put_body)); },
         "POST", "/idea-groups", R"({"name":"Ops"})", group_json, "NotFound: Gone."},
        {"request_idea_comment",
         [](auto& s) {
           return outcome_of(remote::ideas::request_idea_comment(
               s, Method::post, "/ideas/i1/comments", plovern_core::json::Json{{"body", "b"}, {"replyTo", nullptr}}));
         },
         "POST", "/ideas/i1/comments", R"({"body":"b","replyTo":null})", comment_json, "NotFound: Gone."},
    };
  }
};

TEST_F(ContentCalls, SendWhatTheyShouldAndReadTheirRecord) {
  for (const auto& c : calls()) {
    SCOPED_TRACE(c.name);
    const std::string target = std::string(org) + c.path;
    server.once(c.method, target, Reply::json(200, c.answer));
    // Requests of earlier rows stay in the server's list, so the check below is for growth by one,
    // not for a fixed total.
    const auto before = server.requests().size();
    EXPECT_EQ(c.run(session()), "value");
    const auto sent = server.requests();
    // Fatal, so that back() isn't called on an empty list when nothing was sent. It also catches a
    // call that sends twice.
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, c.method);
    EXPECT_EQ(sent.back().target, target);
    EXPECT_EQ(sent.back().body, c.body);
    EXPECT_EQ(sent.back().header("Authorization"), "Bearer tok-signed-in");
  }
}

TEST_F(ContentCalls, NotFoundWrongShapesAndBare404s) {
  for (const auto& c : calls()) {
    SCOPED_TRACE(c.name);
    const std::string target = std::string(org) + c.path;
    server.once(c.method, target, Reply::refusal(404, "Gone."));
    EXPECT_EQ(c.run(session()), c.not_found);
    // A record followed by a second value, an empty body, another key
    // missing: the unexpected shape, logged, the reading error dropped.
    for (const std::string& body : {c.answer + " {}", std::string(), std::string("{}")}) {
      server.once(c.method, target, Reply::json(200, body));
      // Drops whatever earlier calls logged, so the count of one below belongs to this call alone.
      log.clear();
      const std::string got = c.run(session());
      EXPECT_TRUE(got == shape || got == std::string("NotFound: ") + shape || got == std::string(shape))
          << body << ": " << got;
      EXPECT_EQ(log.of("api-failed").size(), 1u) << body;
    }
    // A 404 without the server's text mustn't pass for a missing record: fetch_asset answers
    // "none" to "Gone." above, but has to give the bare_404 sentence here.
    server.once(c.method, target, Reply::json(404, "{}"));
    if (std::string_view(c.method) == "GET") server.once(c.method, target, Reply::json(404, "{}"));
    const std::string got = c.run(session());
    EXPECT_NE(got, "none");
    EXPECT_NE(got.find(bare_404), std::string::npos) << got;
  }
  // An empty body of a 204 names that status.
  server.once("GET", std::string(org) + "/ideas/i1", Reply::json(204, ""));
  EXPECT_EQ(remote::ideas::fetch_idea(session(), "i1").error(),
            "the server answered 204 No Content in an unexpected shape");
}

TEST_F(ContentCalls, A401ForgetsTheSessionOfEachCall) {
  for (const auto& c : calls()) {
    SCOPED_TRACE(c.name);
    // Stored anew for each row, since the 401 of the row before may have removed it and session()
    // takes its value without a check.
    keep_session(R"({"token":"tok","org":"o1"})");
    server.once(c.method, std::string(org) + c.path, Reply::refusal(401, "Expired."));
    const auto s = session();
    const std::string got = c.run(s);
    EXPECT_NE(got.find("Expired."), std::string::npos) << got;
    // The helpers that keep the failure's kind leave the forgetting to
    // their caller; every other forgets at once.
    const bool keeps_kind = std::string_view(c.name).starts_with("send_ref_request") ||
                            std::string_view(c.name).starts_with("request_content_tag") ||
                            std::string_view(c.name).starts_with("request_idea_");
    // request_groups matches none of the prefixes, so it is expected to forget the session
    // although request_idea_group keeps it.
    EXPECT_EQ(cloud->session().has_value(), keeps_kind);
  }
}

TEST_F(ContentCalls, UnusableIdsSendNothing) {
  // An empty or dot segment would change which path is meant, and URL parsers can read %2E%2E as
  // ".." too, so escaping can't rescue these ids. A dot inside a longer id is fine, as "p.1" in
  // the table shows.
  for (const char* id : {"", ".", ".."}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(outcome_of(remote::assets::fetch_asset(session(), id)), "none");
    EXPECT_EQ(outcome_of(remote::publications::fetch_publication(session(), id)), "none");
    EXPECT_EQ(outcome_of(remote::ideas::fetch_idea(session(), id)), "none");
  }
  // Needed beside the "none" checks, because a 404 from the server would give "none" as well.
  EXPECT_TRUE(server.requests().empty());
}

TEST(DecodeRef, WhiteSpaceAroundAndNothingAfter) {
  EXPECT_TRUE(remote::refs::decode_ref(" \t\r\n" + ref_json("r1") + "\n "));
  // The record before the x is whole, so only the text after it can make this fail.
  EXPECT_FALSE(remote::refs::decode_ref(ref_json("r1") + " x"));
  EXPECT_FALSE(remote::refs::decode_ref(""));
}

}  // namespace
}  // namespace plovern_lib::testing
