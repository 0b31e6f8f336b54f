/*
 * Drives the account calls against a scripted server and checks the request sent, the parsed
 * answer or error sentence, and the events the window received. The fixture signs in with org o1,
 * while the tests that reach an org's paths name other orgs, so a call that fell back on the
 * working org would ask for the wrong path. Window events add up within a test, so an unchanged
 * count after a refusal shows that no event was sent.
 */
#include "desktop/state/org_people.h"

#include "desktop/state/account_test_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::AccountTest;

// Starts each test signed in; a test that needs another state calls keep_session again.
class OrgPeople : public AccountTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so without this call the base's own preparation would
    // not run.
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o1"})");
  }
};

// The empty request log shows that the session is checked before any traffic, and the empty window
// log that a failed change announces nothing.
TEST_F(OrgPeople, SignedOutEveryCallAnswersSoAndSendsNothing) {
  keep_session("");
  const std::string out = "You're signed out. Sign in again.";
  EXPECT_EQ(state::sessions(*state).error(), out);
  EXPECT_EQ(state::end_session(*state, "s1").error(), out);
  EXPECT_EQ(state::org_invitations(*state, "o1").error(), out);
  EXPECT_EQ(state::invite(*state, "o1", "a@x.io", cloud::Role::admin).error(), out);
  EXPECT_EQ(state::revoke_invitation(*state, "o1", "i1").error(), out);
  EXPECT_EQ(state::remove_member(*state, "o1", "u2").error(), out);
  EXPECT_EQ(state::set_member_role(*state, "o1", "u2", cloud::Role::member).error(), out);
  EXPECT_EQ(state::list_org_members(*state, {"o1"}).error(), out);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

TEST_F(OrgPeople, Sessions) {
  server.once("GET", "/v1/sessions", Reply::json(200, R"({"sessions":[]})"));
  EXPECT_EQ(json::to_text(state::sessions(*state).value()), "[]");
  // One session comes as an object with an extra `ip` key, the other as an array in field order.
  // Both must be read, and both are written back as objects without the extra key.
  server.once(
      "GET", "/v1/sessions",
      Reply::json(200, R"({"sessions":[{"id":"s1","device":"Plovern on box","createdAt":1,"usedAt":2,)"
                       R"("current":true,"ip":"x"},["s2","Phone",3,4,false]]})"));
  EXPECT_EQ(json::to_text(state::sessions(*state).value()),
            R"([{"id":"s1","device":"Plovern on box","createdAt":1,"usedAt":2,"current":true},)"
            R"({"id":"s2","device":"Phone","createdAt":3,"usedAt":4,"current":false}])");
  // `usedAt` is missing, so the whole answer is refused as misshapen although its status is 200.
  server.once("GET", "/v1/sessions",
              Reply::json(200, R"({"sessions":[{"id":"s1","device":"d","createdAt":1,"current":true}]})"));
  EXPECT_EQ(state::sessions(*state).error(), "the server answered 200 OK in an unexpected shape");
  // Nothing but reads so far, and reads send no event.
  EXPECT_TRUE(window().empty());

  // The id `a/b c` has to arrive as `a%2Fb%20c`, since a bare slash would add a path segment. The
  // body isn't JSON, so success can't depend on parsing it.
  server.on("DELETE", "/v1/sessions/a%2Fb%20c", Reply::json(200, "ended"));
  ASSERT_TRUE(state::end_session(*state, "a/b c"));
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["settings"])"}));
  server.on("DELETE", "/v1/sessions/s9", Reply::refusal(404, "No such session."));
  EXPECT_EQ(state::end_session(*state, "s9").error(), "No such session.");
  // Still the one event of the successful end: the refusal added none.
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(OrgPeople, Invitations) {
  server.once("GET", "/v1/orgs/o%201/invitations", Reply::json(200, R"({"invitations":[]})"));
  EXPECT_EQ(json::to_text(state::org_invitations(*state, "o 1").value()), "[]");
  // The listing carries an extra `code`, and the expected text shows it is not passed on. The
  // answer to an invite, further down, does keep its code.
  server.once(
      "GET", "/v1/orgs/o2/invitations",
      Reply::json(200, R"({"invitations":[{"id":"i1","email":"b@x.io","role":"admin","createdBy":"Ann",)"
                       R"("createdAt":1,"expiresAt":2,"code":"SECRET"}]})"));
  EXPECT_EQ(json::to_text(state::org_invitations(*state, "o2").value()),
            R"([{"id":"i1","email":"b@x.io","role":"admin","createdBy":"Ann","createdAt":1,"expiresAt":2}])");
  // Here `expiresAt` is missing, which again refuses the whole list.
  server.once("GET", "/v1/orgs/o2/invitations",
              Reply::json(200, R"({"invitations":[{"id":"i1","email":"b","role":"admin","createdBy":"A",)"
                               R"("createdAt":1}]})"));
  EXPECT_EQ(state::org_invitations(*state, "o2").error(),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(window().empty());

  // The leading space in the address must reach the server as typed, so nothing on this side trims
  // it.
  server.on("POST", "/v1/orgs/o2/invitations",
            Reply::json(201, R"({"id":"i2","code":"C0DE","email":" b@x.io","role":"member","expiresAt":9})"));
  auto made = state::invite(*state, "o2", " b@x.io", cloud::Role::member);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(server.requests().back().body, R"({"email":" b@x.io","role":"member"})");
  EXPECT_EQ(json::to_text(*made),
            R"({"id":"i2","code":"C0DE","email":" b@x.io","role":"member","expiresAt":9})");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["members"])"}));

  // A 204 without a body counts as success, and the revocation adds the second event.
  server.on("DELETE", "/v1/orgs/o2/invitations/i%2F2", Reply::json(204, ""));
  ASSERT_TRUE(state::revoke_invitation(*state, "o2", "i/2"));
  EXPECT_EQ(window().size(), 2u);
  // A 401 returns the server's sentence and also ends the kept session, as the next check shows,
  // still without an event.
  server.on("DELETE", "/v1/orgs/o2/invitations/i3", Reply::refusal(401, "expired"));
  EXPECT_EQ(state::revoke_invitation(*state, "o2", "i3").error(), "expired");
  EXPECT_FALSE(cloud->session());
  EXPECT_EQ(window().size(), 2u);
}

TEST_F(OrgPeople, Members) {
  server.on("DELETE", "/v1/orgs/o2/members/u%202", Reply::json(200, "gone"));
  ASSERT_TRUE(state::remove_member(*state, "o2", "u 2"));
  EXPECT_EQ(server.requests().back().body, "");
  server.on("PUT", "/v1/orgs/o2/members/u2", Reply::json(204, ""));
  ASSERT_TRUE(state::set_member_role(*state, "o2", "u2", cloud::Role::member));
  EXPECT_EQ(server.requests().back().body, R"({"role":"member"})");
  // Two changes give two events: equal ones are not merged.
  EXPECT_EQ(window(),
            (std::vector<std::string>{R"(monitor-changed ["members"])", R"(monitor-changed ["members"])"}));
  // A 409 passes on the server's own sentence and leaves the event count at two.
  server.on("PUT", "/v1/orgs/o2/members/u3", Reply::refusal(409, "The org needs an admin."));
  EXPECT_EQ(state::set_member_role(*state, "o2", "u3", cloud::Role::member).error(),
            "The org needs an admin.");
  EXPECT_EQ(window().size(), 2u);

  // The reply has no `pictureAt`, yet it is accepted and the field is written back as null, unlike
  // the missing `usedAt` and `expiresAt` above.
  server.on("GET", "/v1/orgs/o%2F9/members",
            Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@x.io","name":"Ann","role":"admin",)"
                             R"("createdAt":5}]})"));
  auto members = state::list_org_members(*state, {"o/9"});
  ASSERT_TRUE(members) << members.error();
  EXPECT_EQ(json::to_text(*members),
            R"({"members":[{"userId":"u1","email":"ann@x.io","name":"Ann","pictureAt":null,"role":"admin",)"
            R"("createdAt":5}]})");
}

}  // namespace
}  // namespace plovern_lib
