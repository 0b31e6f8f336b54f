/*
 * Checks how strategy answers are decoded and how failures reach the caller, against a scripted
 * server. Each test sets the replies for exact paths, makes the call and looks at the value or the
 * error text. The member test also follows the session, since a 401 must end it and a 404 must
 * not.
 */
#include "desktop/remote/strategy.h"

#include "desktop/state/signed_in_fixture.h"
#include "desktop/state/strategy.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

using plovern_testing::Reply;

class StrategyReads : public testing::SignedInTest {
 protected:
  // Asks for the session afresh at each call; value() throws if nobody is signed in.
  cloud::OrgSession session() { return cloud::require_org_session(cloud).value(); }
};

TEST_F(StrategyReads, NeverSavedIsEmptyWithANullVersion) {
  // The spaces around this body are deliberate input: whitespace outside the JSON value must not
  // fail the read.
  server.on("GET", "/v1/orgs/o1/strategy", Reply::json(200, R"( {"strategy":{},"version":null} )"));
  server.on("GET", "/v1/orgs/o1/me/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
  auto org = remote::fetch_org_strategy(session());
  ASSERT_TRUE(org) << org.error();
  EXPECT_EQ(*org, remote::OrgStrategy{});
  auto own = remote::fetch_own_strategy(session());
  ASSERT_TRUE(own) << own.error();
  EXPECT_FALSE(own->version);
  // The one-time reply is served ahead of the standing one above. Its extra member "x" must fail
  // the whole read, not be ignored.
  server.once("GET", "/v1/orgs/o1/strategy", Reply::json(200, R"({"strategy":{},"version":null,"x":1})"));
  EXPECT_EQ(remote::fetch_org_strategy(session()).error(),
            "the server answered 200 OK in an unexpected shape");
}

TEST_F(StrategyReads, Drafts) {
  using cloud::Method;
  // `reads` is whether the body decodes at all, `draft` whether it then holds a draft. A missing
  // basedOn and a null one count the same, while missing required members, unknown members, a
  // blank body and two values in a row are errors.
  struct Case {
    const char* body;
    bool reads;
    bool draft;
  } cases[] = {
      {"null", true, false},
      {R"({"strategy":{},"updatedBy":"Ann","updatedAt":5})", true, true},
      {R"({"strategy":{},"basedOn":null,"updatedBy":"Ann","updatedAt":5})", true, true},
      {"{}", false, false},
      {R"({"strategy":{},"updatedBy":"Ann","updatedAt":5,"more":1})", false, false},
      {" ", false, false},
      {"null null", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.once("GET", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, c.body));
    auto read = remote::decode_own_strategy_draft(session(), Method::get, "/me/strategy/draft");
    ASSERT_EQ(read.has_value(), c.reads);
    if (read) {
      EXPECT_EQ(read->has_value(), c.draft);
      if (c.draft) {
        EXPECT_FALSE((*read)->based_on);
      }
    } else {
      EXPECT_EQ(read.error(), "the server answered 200 OK in an unexpected shape");
    }
  }
  // A PUT may also answer null, which is a success without a draft. The last check proves that the
  // empty object went out as "{}" and was not dropped as an absent body.
  server.once("PUT", "/v1/orgs/o1/strategy/draft", Reply::json(200, "null"));
  EXPECT_FALSE(remote::decode_org_strategy_draft(session(), Method::put, "/strategy/draft",
                                                 plovern_core::json::Json::object())
                   .value());
  EXPECT_EQ(server.requests().back().body, "{}");
}

// The order matters: the 404 for "u9" must leave the session in place, then the 401 for "u8"
// removes it, so the second try of "u9" fails as signed out instead of repeating the 404 wording.
TEST_F(StrategyReads, AMembersStrategy) {
  server.on("GET", "/v1/orgs/o1/members/u%201%2F2/strategy",
            Reply::json(200, R"({"strategy":{},"version":null})"));
  server.on("GET", "/v1/orgs/o1/members/u9/strategy", Reply::refusal(404, "Not found."));
  server.on("GET", "/v1/orgs/o1/members/u8/strategy", Reply::refusal(401, "Expired."));
  // The space and the slash must be escaped, giving u%201%2F2, or the id would split into two path
  // segments.
  EXPECT_TRUE(state::member_strategy(*state, "u 1/2"));
  EXPECT_EQ(state::member_strategy(*state, "u9").error(), "No member of this org has that id.");
  EXPECT_TRUE(cloud->session());
  EXPECT_EQ(state::member_strategy(*state, "u8").error(), "Expired.");
  EXPECT_FALSE(cloud->session());
  EXPECT_EQ(state::member_strategy(*state, "u9").error(), testing::signed_out);
}

}  // namespace
}  // namespace plovern_lib
