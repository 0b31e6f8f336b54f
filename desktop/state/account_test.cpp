#include "desktop/state/account.h"

#include <fmt/format.h>

#include "desktop/state/account_test_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::AccountTest;
using testing::ann_json;
using testing::two_orgs_json;

// Proposes "o2", the second org of two_orgs_json, so keeping it can be told apart from falling
// back to the first.
constexpr const char* started_json = R"({"token":"tok-NEW","user":)"
                                     R"({"id":"u1","email":"ann@x.io","name":"Ann"},"orgId":"o2"})";

// `org_json` is pasted in as raw JSON, so a string needs its own quotes: R"("o9")" or "null". The
// doubled braces are fmt's escape for single ones.
std::string started(std::string_view org_json) {
  return fmt::format(
      R"({{"token":"tok-NEW","user":{{"id":"u1","email":"ann@x.io","name":"Ann"}},"orgId":{}}})", org_json);
}

// Follows a full sign-in. The proposed "o2" is in the user's list, so it stays the working org
// although "o1" comes first.
TEST_F(AccountTest, SignInKeepsAListedOrgAndTellsEveryone) {
  server.on("POST", "/v1/sessions", Reply::json(200, started_json));
  serve_account();
  server.on("PUT", "/v1/orgs/o2/me/settings", Reply::json(200, "{}"));
  auto signed_in = state::sign_in(*state, "ann@x.io", "pw SECRET");
  ASSERT_TRUE(signed_in) << signed_in.error();
  EXPECT_EQ(
      json::to_text(*signed_in),
      R"({"user":{"id":"u1","email":"ann@x.io","name":"Ann","pictureAt":null},"orgs":[)"
      R"({"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}],"org":"o2"})");
  auto sent = server.requests();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, R"({"email":"ann@x.io","password":"pw SECRET","device":"Plovern on box"})");
  // Signing in sends no token; the next request already carries the new one.
  EXPECT_EQ(sent[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer tok-NEW");
  EXPECT_EQ(session_text(), R"({"token":"tok-NEW","org":"o2"})");
  // The file holds the token, so its owner alone may read or write it.
  EXPECT_EQ(session_mode(), 0600u);
  EXPECT_TRUE(cloud->signed_in()->load());
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["everything"])"}));
  // A new session wakes both workers; compare JoiningAnOrg, where the writer stays asleep.
  EXPECT_TRUE(state->workers.writer->wake.take());
  EXPECT_TRUE(state->workers.differ->wake.take());
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o2/me/settings"), 1u);
  auto line = log.of("signed-in");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].message, "Working in o2");
  EXPECT_EQ(line[0].context, (Json{{"org", "o2"}}));
  // The password carries the word SECRET so that it can be searched for in the messages; the
  // contexts are searched for the token.
  for (const auto& l : log.all()) {
    EXPECT_EQ(l.message.find("SECRET"), std::string::npos);
    EXPECT_EQ(l.context.dump().find("tok-NEW"), std::string::npos);
  }
}

// The proposed org is kept only if it is listed. Otherwise the first listed org is taken, so "o9"
// against o1 and o2 gives "o1", and an empty list gives null.
TEST_F(AccountTest, SignInChoosesTheWorkingOrg) {
  struct Case {
    std::string proposed;
    const char* orgs;
    std::string file;
  };
  const Case cases[] = {
      {R"("o9")", two_orgs_json, R"({"token":"tok-NEW","org":"o1"})"},
      {"null", two_orgs_json, R"({"token":"tok-NEW","org":"o1"})"},
      {"null", R"({"orgs":[]})", R"({"token":"tok-NEW","org":null})"},
      {R"("o9")", R"({"orgs":[]})", R"({"token":"tok-NEW","org":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposed + " " + c.orgs);
    // Each pass lays down its own two replies and uses them up, so no case sees another's.
    server.once("POST", "/v1/sessions", Reply::json(200, started(c.proposed)));
    server.once("GET", "/v1/orgs", Reply::json(200, c.orgs));
    auto signed_in = state::sign_in(*state, "ann@x.io", "pw");
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_EQ(session_text(), c.file);
    // The returned org must agree with the one on disk, null included.
    EXPECT_EQ(signed_in->org, json::from_text<cloud::Saved>(c.file)->org);
  }
}

// A refused sign-in leaves the earlier session in place, tells the window nothing and doesn't wake
// the writer. The server's own words become the error.
TEST_F(AccountTest, AFailedSignInChangesNothing) {
  keep_session(R"({"token":"tok-OLD","org":"o1"})");
  server.once("POST", "/v1/sessions", Reply::refusal(401, "Wrong email or password."));
  auto signed_in = state::sign_in(*state, "ann@x.io", "bad");
  ASSERT_FALSE(signed_in);
  EXPECT_EQ(signed_in.error(), "Wrong email or password.");
  EXPECT_EQ(session_text(), R"({"token":"tok-OLD","org":"o1"})");
  EXPECT_TRUE(window().empty());
  EXPECT_FALSE(state->workers.writer->wake.take());
  // A 200 without the user is a failure as well, reported as an unexpected shape.
  server.on("POST", "/v1/sessions", Reply::json(200, R"({"token":"t"})"));
  EXPECT_EQ(state::sign_in(*state, "ann@x.io", "pw").error(),
            "the server answered 200 OK in an unexpected shape");
}

// The session is saved before the orgs are asked for. When the save fails, sign-in stops there: no
// request for orgs goes out, and no session stays in memory without its file.
TEST_F(AccountTest, AnUnwritableSessionFileKeepsNothing) {
  // A folder in the way of the temporary file.
  std::filesystem::create_directories(folder.path() / "session.json.partial" / "x");
  server.on("POST", "/v1/sessions", Reply::json(200, started_json));
  auto signed_in = state::sign_in(*state, "ann@x.io", "pw");
  ASSERT_FALSE(signed_in);
  EXPECT_TRUE(signed_in.error().starts_with("the session file ")) << signed_in.error();
  EXPECT_FALSE(cloud->session());
  EXPECT_EQ(server.count("GET", "/v1/orgs"), 0u);
}

// The server's answer, 204 or 503, makes no difference: both times the file goes, the signed-in
// flag drops, and the window and the log are told.
TEST_F(AccountTest, SignOutEndsTheSessionEvenWithTheServerDown) {
  for (bool down : {false, true}) {
    SCOPED_TRACE(down);
    keep_session(R"({"token":"tok-OLD","org":"o1"})");
    server.on("DELETE", "/v1/sessions/current", Reply::json(down ? 503 : 204, ""));
    ASSERT_TRUE(state::sign_out(*state));
    EXPECT_FALSE(session_text());
    EXPECT_FALSE(cloud->signed_in()->load());
    EXPECT_EQ(window().back(), R"(monitor-changed ["everything"])");
    auto line = log.of("signed-out");
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back().message, "Signed out");
    EXPECT_EQ(line.back().context, (Json{{"org", nullptr}}));
  }
  auto sent = server.requests();
  // One request for each pass, so the 503 was not tried again.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-OLD");
  // Signed out already: nothing is sent, and the rest still happens.
  ASSERT_TRUE(state::sign_out(*state));
  EXPECT_EQ(server.requests().size(), 2u);
  // Two lines from the loop and one from the sign-out without a session.
  EXPECT_EQ(log.of("signed-out").size(), 3u);
}

// A file that can't be removed makes sign-out an error and the window hears nothing, yet the
// session in memory is gone.
TEST_F(AccountTest, SignOutFailsWhenTheFileCannotGo) {
  keep_session(R"({"token":"tok-OLD","org":"o1"})");
  server.on("DELETE", "/v1/sessions/current", Reply::json(204, ""));
  // A folder where the file was: it cannot be unlinked.
  std::filesystem::remove(session_path());
  // The inner folder matters: std::filesystem::remove would delete an empty directory.
  std::filesystem::create_directories(session_path() / "x");
  auto out = state::sign_out(*state);
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().starts_with("the session file ")) << out.error();
  EXPECT_FALSE(cloud->session());
  EXPECT_TRUE(window().empty());
}

// The session reply proposes no org, so the sign-in alone would settle on "o1", the first listed.
// Ending in "o2" shows that the acceptance decides the working org.
TEST_F(AccountTest, AcceptingAnInvitationForAnExistingAccount) {
  server.on("POST", "/v1/invitations/lookup",
            Reply::json(200, R"({"email":"ann@x.io","org":{"id":"o2","name":"Two"},"role":"member",)"
                             R"("hasAccount":true})"));
  server.on("POST", "/v1/sessions", Reply::json(200, started("null")));
  serve_account();
  server.on("POST", "/v1/invitations/accept",
            Reply::json(200, R"({"id":"o2","name":"Two","role":"member"})"));
  auto joined = state::accept_invitation(*state, "CODE", "pw");
  ASSERT_TRUE(joined) << joined.error();
  EXPECT_EQ(joined->org, "o2");
  EXPECT_EQ(session_text(), R"({"token":"tok-NEW","org":"o2"})");
  auto sent = server.requests();
  // Request 0 is the lookup; request 1 signs in with the email that the lookup returned.
  EXPECT_EQ(sent[1].body, R"({"email":"ann@x.io","password":"pw","device":"Plovern on box"})");
  EXPECT_EQ(server.count("POST", "/v1/accounts"), 0u);
  // Signing in and joining together give the window one notice, not two.
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["everything"])"}));
  EXPECT_TRUE(state->workers.writer->wake.take());
}

// With hasAccount false the code goes into the request that creates the account, so neither a
// sign-in nor a separate acceptance is sent.
TEST_F(AccountTest, AcceptingAnInvitationForANewAccount) {
  server.on("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"new@x.io","hasAccount":false})"));
  server.on("POST", "/v1/accounts", Reply::json(200, started(R"("o1")")));
  serve_account();
  auto joined = state::accept_invitation(*state, "CODE", "pw");
  ASSERT_TRUE(joined) << joined.error();
  EXPECT_EQ(joined->org, "o1");
  EXPECT_EQ(server.requests()[1].body, R"({"code":"CODE","password":"pw","device":"Plovern on box"})");
  EXPECT_EQ(server.count("POST", "/v1/invitations/accept"), 0u);
  EXPECT_EQ(server.count("POST", "/v1/sessions"), 0u);
  EXPECT_EQ(log.of("signed-in").size(), 1u);
}

// Fields absent from the reply come out as explicit nulls. A lookup changes nothing, so the window
// isn't told.
TEST_F(AccountTest, LookingUpAnInvitationWithoutOrgOrRole) {
  server.on("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"new@x.io","hasAccount":false})"));
  auto invited = state::look_up_invitation(*state, "CODE");
  ASSERT_TRUE(invited);
  EXPECT_EQ(json::to_text(*invited), R"({"email":"new@x.io","org":null,"role":null,"hasAccount":false})");
  EXPECT_EQ(server.requests()[0].body, R"({"code":"CODE"})");
  EXPECT_TRUE(window().empty());
}

// Goes through three states in turn: signed out, an accepted org that the user's list lacks, and a
// listed one.
TEST_F(AccountTest, JoiningAnOrg) {
  // Without a session the call fails before any request is made.
  EXPECT_EQ(state::join_org(*state, "CODE").error(), "You're signed out. Sign in again.");
  EXPECT_TRUE(server.requests().empty());

  keep_session(R"({"token":"tok-OLD","org":"o1"})");
  serve_account();
  // The server accepts with "o7", but the list holds just o1 and o2, so the join is refused and
  // "o1" stays the working org.
  server.once("POST", "/v1/invitations/accept",
              Reply::json(200, R"({"id":"o7","name":"Seven","role":"member"})"));
  EXPECT_EQ(state::join_org(*state, "CODE").error(), "You're not a member of that org.");
  EXPECT_EQ(session_text(), R"({"token":"tok-OLD","org":"o1"})");
  EXPECT_TRUE(window().empty());

  server.on("POST", "/v1/invitations/accept",
            Reply::json(200, R"({"id":"o2","name":"Two","role":"member"})"));
  server.on("PUT", "/v1/orgs/o2/me/settings", Reply::json(200, "{}"));
  auto joined = state::join_org(*state, "CODE");
  ASSERT_TRUE(joined) << joined.error();
  // The token stays the same; joining changes only the org in the file.
  EXPECT_EQ(session_text(), R"({"token":"tok-OLD","org":"o2"})");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["everything"])"}));
  EXPECT_FALSE(state->workers.writer->wake.take());  // joining wakes no worker
  EXPECT_EQ(log.of("org-joined").at(0).message, "Working in o2");
  // The time zone is saved under the org just joined, not the one before.
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o2/me/settings"), 1u);
}

// Takes one session through the answers a standing can give: signed out, signed in, unreachable,
// and signed out again after a 401.
TEST_F(AccountTest, TheStanding) {
  auto out = state::account(*state);
  ASSERT_TRUE(out);
  EXPECT_EQ(json::to_text(*out), R"({"state":"signed-out"})");
  EXPECT_TRUE(server.requests().empty());

  keep_session(R"({"token":"tok-OLD","org":"o2"})");
  serve_account();
  // Rewriting the session puts a new file in place, so an unchanged inode proves that nothing was
  // written.
  const auto inode = session_inode();
  out = state::account(*state);
  ASSERT_TRUE(out);
  EXPECT_TRUE(json::to_text(*out).starts_with(R"({"state":"signed-in","user":{"id":"u1")"));
  EXPECT_EQ(session_inode(), inode);  // a listed org: the file is not rewritten

  // Two failures are laid down so that a second try of the same read would fail too, and not reach
  // the normal reply.
  server.once("GET", "/v1/orgs", Reply::json(503, "{}"));
  server.once("GET", "/v1/orgs", Reply::json(503, "{}"));
  out = state::account(*state);
  EXPECT_EQ(json::to_text(*out),
            R"({"state":"unreachable","reason":"Plovern's server failed (503). Try again."})");

  // A reply of the wrong shape counts as unreachable, not as signed out, so the session file is
  // kept.
  server.once("GET", "/v1/me", Reply::json(200, "[]"));
  out = state::account(*state);
  EXPECT_EQ(json::to_text(*out),
            R"({"state":"unreachable","reason":"the server answered 200 OK in an unexpected shape"})");
  EXPECT_EQ(session_text(), R"({"token":"tok-OLD","org":"o2"})");

  // A 401 means that the token is no longer accepted, so the session is forgotten and its file
  // removed.
  server.once("GET", "/v1/me", Reply::refusal(401, "expired"));
  out = state::account(*state);
  EXPECT_EQ(json::to_text(*out), R"({"state":"signed-out"})");
  EXPECT_FALSE(session_text());
  // After start() there is still no session, since the file is gone.
  start();
  EXPECT_FALSE(cloud->session());
}

// Nothing listens on the closed port, so the connection itself fails. That says nothing about the
// token, so the session stays both in memory and on disk.
TEST_F(AccountTest, AnUnreachableServerKeepsTheSession) {
  keep_session(R"({"token":"tok-OLD","org":"o2"})");
  auto conn = std::make_shared<cloud::CloudConnection>(
      "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()), log.hook());
  auto offline =
      std::make_shared<CloudClient>(conn, "d", std::make_unique<account::FileSessionStore>(session_path()));
  auto out = state::account(*testing::make_test_state(offline));
  ASSERT_TRUE(out);
  ASSERT_TRUE(std::holds_alternative<account::standing::Unreachable>(*out));
  EXPECT_TRUE(offline->session());
  EXPECT_EQ(session_text(), R"({"token":"tok-OLD","org":"o2"})");
}

// Calls the choice directly, with no sign-in around it, to check both the org chosen and whether
// the file was written.
TEST_F(AccountTest, ChoosingTheWorkingOrg) {
  const std::vector<cloud::Org> two = {{"o1", "One", cloud::Role::admin}, {"o2", "Two", cloud::Role::member}};
  struct Case {
    std::optional<std::string> saved;
    std::vector<cloud::Org> orgs;
    std::optional<std::string> working;
    bool rewritten;
  };
  // The file is rewritten exactly when the choice differs from what was saved. Saved "o9" with two
  // orgs gives "o1" and a write; nothing saved and no orgs gives nothing and no write.
  const Case cases[] = {
      {"o2", two, "o2", false},        {"o9", two, "o1", true},
      {std::nullopt, two, "o1", true}, {std::nullopt, {}, std::nullopt, false},
      {"o9", {}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.value_or("none"));
    keep_session(json::to_text(cloud::Saved{"tok", c.saved}));
    const auto inode = session_inode();
    auto chosen = account::choose_working_org(*cloud, cloud::User{"u1", "a@x.io", "Ann", {}}, c.orgs);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->org, c.working);
    EXPECT_EQ(chosen->orgs, c.orgs);
    EXPECT_EQ(cloud->session()->org, c.working);
    EXPECT_EQ(session_text(), json::to_text(cloud::Saved{"tok", c.working}));
    EXPECT_EQ(session_inode() != inode, c.rewritten);
  }
}

// A 401 may end only the session whose token it answers, or a slow reply to an old request would
// sign the user out again.
TEST_F(AccountTest, ALate401ForAnOldTokenKeepsTheNewSession) {
  keep_session(R"({"token":"tok-OLD","org":"o1"})");
  // Answers by token: the old one is refused while the new one works, so the sign-in below can
  // succeed.
  server.on("GET", "/v1/me", [](const plovern_testing::Recorded& r) {
    return r.header("Authorization") == "Bearer tok-OLD" ? Reply::refusal(401, "expired")
                                                         : Reply::json(200, ann_json);
  });
  server.on("GET", "/v1/orgs", Reply::json(200, two_orgs_json));
  server.on("POST", "/v1/sessions", Reply::json(200, started_json));
  // Taken before the sign-in replaces it, since the old token is needed for the late read.
  const auto old_session = cloud->session();
  // The old token's read answers after a new sign-in: the new session stays.
  ASSERT_TRUE(state::sign_in(*state, "ann@x.io", "pw"));
  // The read with "tok-OLD" brings a 401, but the client now holds "tok-NEW"; the tokens differ,
  // so nothing is forgotten.
  auto forgot = cloud::forget_session_if_signed_out(*cloud, old_session->token,
                                                    cloud::fetch_me_for_standing(*cloud, old_session->token));
  EXPECT_FALSE(forgot);
  EXPECT_EQ(cloud->session()->token, "tok-NEW");
  EXPECT_EQ(session_text(), R"({"token":"tok-NEW","org":"o2"})");
}

}  // namespace
}  // namespace plovern_lib
