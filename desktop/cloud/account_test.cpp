#include "desktop/cloud/account.h"

#include <gtest/gtest.h>

#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// A user with a field the reader does not know, `extra`, and no picture; CreateOrg checks that
// `extra` is gone when the user is written back.
const char* me = R"({"id":"u1","email":"a@b.c","name":"Ann","pictureAt":null,"extra":true})";

TEST_F(CloudTest, MembersAreReadLeniently) {
  server.once(
      "GET", "/v1/orgs/org%201/members",
      Reply::json(
          200,
          R"({"members":[{"userId":"u1","email":"a@b.c","name":"Ann","role":"admin","createdAt":5,"phone":"123"},
                                   {"userId":"u2","email":"d@e.f","name":"Dan","pictureAt":9,"role":"member","createdAt":6}]})"));
  auto members = fetch_members(*client, "org 1");
  ASSERT_TRUE(members) << members.error();
  ASSERT_EQ(members->size(), 2u);
  EXPECT_EQ((*members)[0].pictureAt, std::nullopt);
  EXPECT_EQ((*members)[1].pictureAt, 9);
  // Written back, the first member has lost the unknown `phone` and gained an explicit null for
  // the `pictureAt` its answer left out.
  EXPECT_EQ(plovern_core::json::to_text((*members)[0]),
            R"({"userId":"u1","email":"a@b.c","name":"Ann","pictureAt":null,"role":"admin","createdAt":5})");

  // Leniency ends at what a member needs: without `createdAt` the whole answer fails, and so it
  // does below for the role "owner".
  server.once("GET", "/v1/orgs/org%201/members",
              Reply::json(200, R"({"members":[{"userId":"u1","email":"a","name":"A","role":"admin"}]})"));
  EXPECT_EQ(fetch_members(*client, "org 1").error(), "the server answered 200 OK in an unexpected shape");
  server.once(
      "GET", "/v1/orgs/org%201/members",
      Reply::json(200,
                  R"({"members":[{"userId":"u1","email":"a","name":"A","role":"owner","createdAt":1}]})"));
  EXPECT_EQ(fetch_members(*client, "org 1").error(), "the server answered 200 OK in an unexpected shape");
}

// A slash in the org must become %2F, or "a/b c" would reach the server as two path segments.
TEST_F(CloudTest, MembersPathEncodesTheOrg) {
  server.on("GET", "/v1/orgs/a%2Fb%20c/members", Reply::json(200, R"({"members":[]})"));
  EXPECT_TRUE(fetch_members(*client, "a/b c"));
  EXPECT_EQ(requests().back().target, "/v1/orgs/a%2Fb%20c/members");
  server.on("GET", "/v1/orgs/x/members", Reply::json(401, ""));
  EXPECT_EQ(fetch_members(*client, "x").error(), "You're signed out. Sign in again.");
  EXPECT_FALSE(client->session());
  // The first 401 dropped the session, so this call fails with the same sentence before sending,
  // and the request count stays at 1.
  EXPECT_EQ(fetch_members(*client, "x").error(), "You're signed out. Sign in again.");
  EXPECT_EQ(server.count("GET", "/v1/orgs/x/members"), 1u);
}

TEST_F(CloudTest, SignInAnswers) {
  // The three answers are used up in order: `orgId` absent, `orgId` null, and no `token`, which is
  // not a session.
  server.once("POST", "/v1/sessions", Reply::json(200, std::string(R"({"token":"t","user":)") + me + "}"));
  server.once("POST", "/v1/sessions",
              Reply::json(200, std::string(R"({"token":"t","orgId":null,"user":)") + me + "}"));
  server.once("POST", "/v1/sessions", Reply::json(200, std::string(R"({"user":)") + me + "}"));
  auto a = read_started_session(*conn, Method::post, "/v1/sessions", Json{{"email", "a"}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->orgId, std::nullopt);
  EXPECT_TRUE(read_started_session(*conn, Method::post, "/v1/sessions", Json::object()));
  EXPECT_FALSE(read_started_session(*conn, Method::post, "/v1/sessions", Json::object()));
  EXPECT_FALSE(requests()[0].header("Authorization"));
}

TEST_F(CloudTest, SetWorkingOrg) {
  EXPECT_TRUE(set_working_org(*client, "o2"));
  EXPECT_EQ(client->session()->org, "o2");
  EXPECT_EQ(store->kept()->org, "o2");

  // When the store fails, the session in memory stays at o2, so it does not run ahead of what is
  // kept.
  store->fail_with("the session file s failed: disk full");
  EXPECT_EQ(set_working_org(*client, "o3").error(), "the session file s failed: disk full");
  EXPECT_EQ(client->session()->org, "o2");

  store->fail_with(std::nullopt);
  store->keep(std::nullopt);
  // A client without a session takes the call as a success and still has no session after it.
  auto out = std::make_shared<CloudClient>(conn, "d", std::make_unique<MemorySessionStore>());
  EXPECT_TRUE(set_working_org(*out, "o4"));
  EXPECT_FALSE(out->session());
}

TEST_F(CloudTest, CreateOrg) {
  server.on("POST", "/v1/orgs", [](const Recorded& r) {
    EXPECT_EQ(r.body, R"({"name":""})");
    return Reply::json(200, R"({"id":"new","name":"","role":"admin"})");
  });
  server.on("GET", "/v1/me", Reply::json(200, me));
  // The list has to name the new org before create_org switches to it; the next test leaves it out
  // and gets a failure.
  server.on(
      "GET", "/v1/orgs",
      Reply::json(
          200,
          R"({"orgs":[{"id":"org 1","name":"A","role":"member"},{"id":"new","name":"","role":"admin"}]})"));
  int notified = 0, zone = 0;
  auto made = account::create_org(*client, "", {[&] { ++notified; }, [&] { ++zone; }});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->org, "new");
  EXPECT_EQ(client->session()->org, "new");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(zone, 1);
  const auto change = log.of("org-created");
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0].message, "Working in new");
  EXPECT_EQ(change[0].context, (Json{{"org", "new"}}));
  EXPECT_EQ(
      plovern_core::json::to_text(*made),
      R"({"user":{"id":"u1","email":"a@b.c","name":"Ann","pictureAt":null},"orgs":[{"id":"org 1","name":"A","role":"member"},{"id":"new","name":"","role":"admin"}],"org":"new"})");
}

TEST_F(CloudTest, CreateOrgFailures) {
  server.on("POST", "/v1/orgs", Reply::json(200, R"({"id":"lost","name":"L","role":"admin"})"));
  server.on("GET", "/v1/me", Reply::json(200, me));
  // The server says it made "lost" but does not list it, so the session stays in "org 1".
  server.on("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[]})"));
  EXPECT_EQ(account::create_org(*client, "L", {}).error(), "You're not a member of that org.");
  EXPECT_EQ(client->session()->org, "org 1");

  client->with_session([](std::optional<Saved>& s) { s.reset(); });
  // Counted only now, since the first create_org has already sent requests.
  const auto before = requests().size();
  EXPECT_EQ(account::create_org(*client, "L", {}).error(), "You're signed out. Sign in again.");
  EXPECT_EQ(requests().size(), before);
}

TEST_F(CloudTest, CreateOrgRefused) {
  server.on("POST", "/v1/orgs", Reply::refusal(422, "Give the org a name."));
  EXPECT_EQ(account::create_org(*client, "", {}).error(), "Give the org a name.");
}

}  // namespace
}  // namespace plovern_lib::cloud
