#include "desktop/state/settings.h"

#include <functional>

#include "desktop/models/publora_host.h"
#include "desktop/remote/settings.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::SignedInTest;

// Serves both as the answer to a PUT and as the body of a GET, so it has to read as a whole member
// record. It has no dailyLimit on purpose of the Reads test, which expects the missing key to come
// out as no limit.
constexpr const char* member_settings =
    R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
    R"("advanced":false,"timeZone":"Europe/Berlin","folders":[],)"
    R"("pace":{"pausedUntil":null,"minGapMinutes":10,"maxGapMinutes":20,"mostADay":null,"strikes":0}})";
// Of the importance levels only "high" is given, and the stage rule and the start of auto runs are
// left out. The Reads test depends on these gaps: it expects null levels, the default rule and no
// start.
constexpr const char* org_settings =
    R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":true,"importance":{"high":"Launches"},)"
    R"("mockPublora":false,"secrets":{"apifyToken":"apif…7x2k","publoraKey":null}})";

using Setter = std::function<Result<void>(AppState&)>;

// Holds the answers that most setters need to succeed. Replies set with on stay for the whole
// test, while one set with once is used up by a single request, after which the standing one
// answers again.
class SettingOps : public SignedInTest {
 protected:
  // The base goes first because it keeps the session for org o1, the org that the paths registered
  // here carry.
  void SetUp() override {
    SignedInTest::SetUp();
    server.on("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, member_settings));
    server.on("PUT", "/v1/orgs/o1/settings", Reply::json(200, org_settings));
    server.on("PUT", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"hint":"apif…7x2k"})"));
    // Removing the token is answered with a refusal, so the removal in
    // SecretsAreStoredOrRemovedAndNeverShown also proves that a secret which is already gone
    // counts as removed.
    server.on("DELETE", "/v1/orgs/o1/secrets/apify-token", Reply::refusal(404, "No such secret."));
  }
};

// Each number lies one step outside its range: 0 and 51 for a daily limit of 1 to 50, 0 and 31 for
// 1 to 30 posts, 9 and 5001 cents for a budget of $0.10 to $50.00. The values just inside are
// covered by EachSetterSendsOnlyItsKey.
TEST_F(SettingOps, ChecksAnswerBeforeAnythingIsSent) {
  // The cases keep a bare pointer into this string, so it must be declared before them and stay
  // unchanged while they run.
  const std::string publora_refusal = "that does not look like a Publora API key: copy it from " +
                                      std::string(models::publora_web_host) + ", under Settings, then API";
  // The token cases cover a link with a scheme and padding, a link that only starts with www, a
  // plain space, and a no-break space. The last is two bytes in UTF-8, so a check for ASCII spaces
  // alone would let it through.
  struct Case {
    const char* name;
    Setter set;
    const char* refusal;
  } cases[] = {
      {"daily limit 0", [](AppState& s) { return state::set_daily_limit(s, 0); },
       "the limit is at least 1 a day: turn it off for no limit"},
      {"daily limit 51", [](AppState& s) { return state::set_daily_limit(s, 51); },
       "the limit is at most 50 a day per person"},
      {"posts per lead 0", [](AppState& s) { return state::set_posts_per_lead(s, 0); },
       "a run collects at least 1 post per lead"},
      {"posts per lead 31", [](AppState& s) { return state::set_posts_per_lead(s, 31); },
       "a run collects at most 30 posts per lead"},
      {"budget 9", [](AppState& s) { return state::set_run_budget(s, 9); },
       "the run budget is at least $0.10 a run"},
      {"budget 5001", [](AppState& s) { return state::set_run_budget(s, 5001); },
       "the run budget is at most $50.00 a run"},
      {"token link", [](AppState& s) { return state::set_apify_token(s, " https://console.apify.com/x "); },
       "that looks like a link, not an Apify API token"},
      {"token www", [](AppState& s) { return state::set_apify_token(s, "www.apify.com"); },
       "that looks like a link, not an Apify API token"},
      {"token space", [](AppState& s) { return state::set_apify_token(s, "apify_api_ab cd"); },
       "an Apify API token has no spaces in it"},
      {"token no-break space", [](AppState& s) { return state::set_apify_token(s, "apify\u00a0cd"); },
       "an Apify API token has no spaces in it"},
      {"publora key link", [](AppState& s) { return state::set_publora_key(s, "https://app.example/k"); },
       publora_refusal.c_str()},
      {"publora key space", [](AppState& s) { return state::set_publora_key(s, " pub_ab cd "); },
       publora_refusal.c_str()},
  };
  // The second round runs signed out and expects the same words. If a setter looked for the
  // session before checking its value, it would answer that the user is signed out instead.
  for (bool signed_in : {true, false}) {
    if (!signed_in) keep_session("");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      auto answer = c.set(*state);
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.refusal);
    }
  }
  // Covers both rounds at once: 12 cases run twice, with no request and no notification from any
  // of them.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

// Compares bodies as exact text, so one extra key or a different spacing fails the case. The
// lowest and highest accepted numbers are sent as given, and an absent value goes out as an
// explicit null instead of a missing key, which is how a limit or a default owner is cleared.
// Instructions are trimmed first, and a text of blanks alone becomes null.
TEST_F(SettingOps, EachSetterSendsOnlyItsKey) {
  using plovern_core::settings::Effort;
  using plovern_core::settings::Model;
  struct Case {
    Setter set;
    const char* target;
    const char* body;
  } cases[] = {
      {[](AppState& s) { return state::set_daily_limit(s, 1); }, "/me/settings", R"({"dailyLimit":1})"},
      {[](AppState& s) { return state::set_daily_limit(s, 50); }, "/me/settings", R"({"dailyLimit":50})"},
      {[](AppState& s) { return state::set_daily_limit(s, std::nullopt); }, "/me/settings",
       R"({"dailyLimit":null})"},
      {[](AppState& s) { return state::set_scheduling(s, false); }, "/me/settings",
       R"({"scheduling":false})"},
      {[](AppState& s) { return state::set_model(s, Model::fable); }, "/me/settings",
       R"({"model":"claude-fable-5-1"})"},
      {[](AppState& s) { return state::set_effort(s, Effort::xhigh); }, "/me/settings",
       R"({"effort":"xhigh"})"},
      {[](AppState& s) { return state::set_auto_react(s, true); }, "/me/settings", R"({"autoReact":true})"},
      {[](AppState& s) { return state::set_auto_repost(s, true); }, "/me/settings", R"({"autoRepost":true})"},
      {[](AppState& s) { return state::set_advanced(s, true); }, "/me/settings", R"({"advanced":true})"},
      {[](AppState& s) { return state::set_instructions(s, " \n Be brief.\t"); }, "/me/settings",
       R"({"instructions":"Be brief."})"},
      {[](AppState& s) { return state::set_instructions(s, "  \n "); }, "/me/settings",
       R"({"instructions":null})"},
      {[](AppState& s) { return state::set_posts_per_lead(s, 1); }, "/settings", R"({"postsPerLead":1})"},
      {[](AppState& s) { return state::set_posts_per_lead(s, 30); }, "/settings", R"({"postsPerLead":30})"},
      {[](AppState& s) { return state::set_run_budget(s, 10); }, "/settings", R"({"runBudgetCents":10})"},
      {[](AppState& s) { return state::set_run_budget(s, 5000); }, "/settings", R"({"runBudgetCents":5000})"},
      {[](AppState& s) { return state::set_auto_run(s, true); }, "/settings", R"({"autoRun":true})"},
      {[](AppState& s) { return state::set_default_owner(s, ""); }, "/settings", R"({"defaultOwnerId":""})"},
      {[](AppState& s) { return state::set_default_owner(s, std::nullopt); }, "/settings",
       R"({"defaultOwnerId":null})"},
      {[](AppState& s) { return state::set_collect_comments(s, false); }, "/settings",
       R"({"collectComments":false})"},
      {[](AppState& s) {
         // The levels keep their surrounding spaces, unlike the instructions. All three travel
         // under the one importance key, so a level without a text is sent as null and not left
         // out.
         return state::set_importance_levels(s, {" Launches ", std::nullopt, "Jobs"});
       },
       "/settings", R"({"importance":{"high":" Launches ","medium":null,"low":"Jobs"}})"},
  };
  // The PUT must be the last request after each call, so a setter that went on to read the
  // settings again would fail here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_TRUE(c.set(*state));
    EXPECT_EQ(server.requests().back().method, "PUT");
    EXPECT_EQ(server.requests().back().target, std::string("/v1/orgs/o1") + c.target);
    EXPECT_EQ(server.requests().back().body, c.body);
  }
  // One notification per successful change, gathered over the whole loop: 20 cases give 20 equal
  // entries, whether the member's or the org's settings changed.
  EXPECT_EQ(window(), std::vector<std::string>(std::size(cases), R"(monitor-changed ["settings"])"));

  // The same valid values now pass their checks and stop at the missing session. The server still
  // holds the earlier requests, so the count is compared with the one taken just before, not with
  // zero.
  keep_session("");
  const auto before = server.requests().size();
  for (const auto& c : cases) EXPECT_EQ(c.set(*state).error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
}

// A 200 is not enough for success: the body must also read as the settings record, or the setter
// fails. For a refusal the server's own words are handed on. The window hears of none of the three
// failures.
TEST_F(SettingOps, AnswersThatAreNotTheirRecordFailAndNotifyNothing) {
  server.once("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, R"({"model":"claude-sonnet-9"})"));
  EXPECT_EQ(state::set_advanced(*state, true).error(), "the server answered 200 OK in an unexpected shape");
  server.once("PUT", "/v1/orgs/o1/settings", Reply::json(200, R"({"runBudgetCents":1})"));
  EXPECT_EQ(state::set_auto_run(*state, true).error(), "the server answered 200 OK in an unexpected shape");
  server.once("PUT", "/v1/orgs/o1/settings", Reply::refusal(403, "Only admins change this."));
  EXPECT_EQ(state::set_auto_run(*state, true).error(), "Only admins change this.");
  EXPECT_TRUE(window().empty());
}

// Follows one secret through storing, removing and failing, then searches the places where it
// could leak.
TEST_F(SettingOps, SecretsAreStoredOrRemovedAndNeverShown) {
  const std::string secret = "apify_api_Zq8VERYSECRET";
  // The blanks and the newline around a pasted token are cut before it is sent, as the body
  // compared next shows.
  ASSERT_TRUE(state::set_apify_token(*state, "  " + secret + "\n"));
  EXPECT_EQ(server.requests().back().body, R"({"value":")" + secret + "\"}");
  // Blanks alone trim to an empty text, which turns the call into a DELETE with no body. The 404
  // registered in SetUp answers it, and the call still succeeds.
  ASSERT_TRUE(state::set_apify_token(*state, " \t "));
  EXPECT_EQ(server.requests().back().method, "DELETE");
  EXPECT_EQ(server.requests().back().body, "");
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["settings"])"));

  // The answer has "hints" where the record has "hint", so it is refused although the status is
  // 200.
  server.once("PUT", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"hints":"x"})"));
  EXPECT_EQ(state::set_apify_token(*state, secret).error(),
            "the server answered 200 OK in an unexpected shape");
  // With no message in the body the setter falls back to a general sentence that names the status.
  server.once("PUT", "/v1/orgs/o1/secrets/apify-token", Reply::json(500, ""));
  EXPECT_EQ(state::set_apify_token(*state, secret).error(), "Plovern's server failed (500). Try again.");
  // Still the two notifications of the store and the removal: neither failed attempt added one.
  EXPECT_EQ(window().size(), 2u);
  // The secret may travel in a body only. A target is the part of a request that tends to end up
  // in logs, so it is searched for every request so far.
  for (const auto& r : server.requests()) EXPECT_EQ(r.target.find(secret), std::string::npos);
  EXPECT_EQ(log.text().find(secret), std::string::npos) << log.text();
  // Searching for the middle of the secret as well catches a log line that holds a cut-off copy,
  // which the search for the whole text would miss.
  EXPECT_EQ(log.text().find("VERYSECRET"), std::string::npos);
}

TEST_F(SettingOps, TheApifyToken) {
  // The remote functions take an org session and not the app state, so the test fetches one
  // itself.
  auto session = cloud::require_org_session(cloud).value();
  // The unknown key x is ignored: only the token has to be there.
  server.once("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"t0k","x":1})"));
  EXPECT_EQ(remote::fetch_apify_token(session).value(), "t0k");
  // A refusal with 404 is a normal answer here, a result that holds no token. Calling value() on a
  // failed result would throw, so this line also proves that it isn't an error.
  server.once("GET", "/v1/orgs/o1/secrets/apify-token", Reply::refusal(404, "No token saved."));
  EXPECT_FALSE(remote::fetch_apify_token(session).value());
  const auto before = server.count("GET", "/v1/orgs/o1/secrets/apify-token");
  // A 404 whose body is not the server's JSON is treated as a failure, not as "no token". The
  // reply stands with on and not once because this single call sends its GET twice, which is why
  // the count below rises by 2.
  server.on("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(404, "not json"));
  EXPECT_EQ(remote::fetch_apify_token(session).error(), "Plovern's server failed (404). Try again.");
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/secrets/apify-token"), before + 2);
  EXPECT_EQ(log.text().find("t0k"), std::string::npos);
}

TEST_F(SettingOps, ThePubloraKeyAndIdentity) {
  const std::string key = "pub_Zq8VERYSECRET";
  server.on("PUT", "/v1/orgs/o1/secrets/publora-key", Reply::json(200, R"({"hint":"pub_…CRET"})"));
  server.on("DELETE", "/v1/orgs/o1/secrets/publora-key", Reply::json(200, "{}"));
  ASSERT_TRUE(state::set_publora_key(*state, "  " + key + "\n"));
  // Storing the key takes exactly one request, with no look at the accounts first.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(json::Json::parse(server.requests()[0].body), json::Json::parse(R"({"value":")" + key + R"("})"));
  // An empty text takes the key off.
  ASSERT_TRUE(state::set_publora_key(*state, " "));
  EXPECT_EQ(server.count("DELETE", "/v1/orgs/o1/secrets/publora-key"), 1u);

  // The account id has mixed case, so the lowercase spelling tried below differs from it in
  // letters' case alone.
  constexpr const char* accounts =
      R"({"accounts":[{"id":"a1","platformId":"linkedin-Tz9W5i6ZYG","platform":"linkedin","keyIds":[],)"
      R"("seenAt":1,"createdAt":2,"updatedAt":3}]})";
  server.on("GET", "/v1/orgs/o1/publora/accounts", Reply::json(200, accounts));
  // Counted before the refused attempt, to show that the account list is consulted first and that
  // no change is sent when the account isn't on it.
  const auto puts = server.count("PUT", "/v1/orgs/o1/me/settings");
  // Matched byte for byte: another case is another account.
  EXPECT_EQ(state::set_publora_platform(*state, "linkedin-tz9w5i6zyg").error(),
            "no key of the org reaches the LinkedIn account linkedin-tz9w5i6zyg: connect it on " +
                std::string(models::publora_web_host));
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/me/settings"), puts);
  ASSERT_TRUE(state::set_publora_platform(*state, "linkedin-Tz9W5i6ZYG"));
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/me/settings");
  EXPECT_EQ(json::Json::parse(server.requests().back().body),
            json::Json::parse(R"({"publoraPlatform":"linkedin-Tz9W5i6ZYG"})"));
  // The reply is registered without a query and matches all the same, so the filter has to be
  // looked up in the recorded targets.
  bool asked_for_linkedin = false;
  for (const auto& request : server.requests())
    asked_for_linkedin |= request.target == "/v1/orgs/o1/publora/accounts?platform=linkedin";
  EXPECT_TRUE(asked_for_linkedin);

  // The tag with the later createdAt and the higher id comes first in the answer and must stay
  // first: the list is handed on in the server's order, not sorted here.
  server.once("GET", "/v1/orgs/o1/tags",
              Reply::json(200, R"({"tags":[{"id":"t2","name":"b","description":"","createdAt":2},)"
                               R"({"id":"t1","name":"a","description":"","createdAt":1}]})"));
  auto tags = state::tags(*state);
  ASSERT_TRUE(tags) << tags.error();
  ASSERT_EQ(tags->size(), 2u);
  EXPECT_EQ((*tags)[0].id, "t2");
}

// Checks how gaps in an answer are read: optional keys become empty or null, while a missing
// required key fails the whole read.
TEST_F(SettingOps, Reads) {
  auto session = cloud::require_org_session(cloud).value();
  server.once("GET", "/v1/orgs/o1/me/settings", Reply::json(200, member_settings));
  auto member = remote::fetch_member_settings(session);
  ASSERT_TRUE(member) << member.error();
  EXPECT_FALSE(member->daily_limit);
  // The pace written for the window must equal what the record's own JSON gives, so that the two
  // forms can't drift apart.
  EXPECT_EQ(json::to_json(member->pace), state::write_pace(member->pace));
  // The values are given by position: paused until, smallest gap, largest gap, most a day,
  // strikes. Comparing the dumped text also pins the order of the keys.
  EXPECT_EQ(
      state::write_pace({1792008000000, 20, 40, 16, 1}).dump(),
      R"({"pausedUntil":1792008000000,"minGapMinutes":20,"maxGapMinutes":40,"mostADay":16,"strikes":1})");
  server.once("GET", "/v1/orgs/o1/me/settings",
              Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"High"})"));
  EXPECT_EQ(remote::fetch_member_settings(session).error(),
            "the server answered 200 OK in an unexpected shape");

  // A standing reply, because the org's settings are read twice: directly here, and again inside
  // importance_levels.
  server.on("GET", "/v1/orgs/o1/settings", Reply::json(200, org_settings));
  auto org = remote::fetch_org_settings(session);
  ASSERT_TRUE(org) << org.error();
  EXPECT_EQ(org->stage_rule, plovern_core::stages::rule::StageRule::DEFAULT);
  EXPECT_FALSE(org->auto_run_since);
  EXPECT_EQ(json::to_text(state::importance_levels(*state).value()),
            R"({"high":"Launches","medium":null,"low":null})");

  server.once("GET", "/v1/orgs/o1/publora/connections",
              Reply::json(200, R"({"connections":[{"platformId":"linkedin-1","username":"maya"}]})"));
  EXPECT_EQ(json::to_text(state::publora_connections(*state).value()),
            R"([{"platformId":"linkedin-1","displayName":null,"username":"maya","profileImageUrl":null,)"
            R"("profileUrl":null,"connectionStatus":null}])");
  // Without its platformId a connection can't be read, and one such entry fails the whole list
  // instead of being skipped.
  server.once("GET", "/v1/orgs/o1/publora/connections",
              Reply::json(200, R"({"connections":[{"username":"m"}]})"));
  EXPECT_EQ(state::publora_connections(*state).error(), "the server answered 200 OK in an unexpected shape");
  // Reading, whether it succeeds or fails, tells the window nothing.
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib
