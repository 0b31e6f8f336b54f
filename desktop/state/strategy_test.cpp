/*
 * Checks how strategies are loaded, stored, published, cleared and listed, for the organisation
 * and for the member, against scripted server replies. A test registers replies with `on` or
 * `once`, calls an operation, then compares its value or error sentence, the requests the server
 * recorded and the change messages the window got. Throughout, a successful write is told once,
 * while reads and failures are not told. One table of operations serves the test without a usable
 * session, and the last test covers the brief, which needs both sides' strategies.
 */
#include "desktop/state/strategy.h"

#include <future>

#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::signed_out;

constexpr const char* strategy_changed = R"(monitor-changed ["strategy"])";
constexpr const char* never_published = R"({"strategy":{},"version":null})";
constexpr const char* version_3 =
    R"({"strategy":{"role":"CFO"},"version":{"id":"v3","number":3,"savedBy":"u1","savedAt":9}})";
constexpr const char* org_version_3 =
    R"({"strategy":{"designSystem":["a1"]},"version":{"id":"v3","number":3,"savedBy":"u1","savedAt":9}})";
// The sentence for a 404 whose body holds no readable refusal. Where a refusal can be read, the
// operation decides what the 404 means.
constexpr const char* server_failed_404 = "Plovern's server failed (404). Try again.";

// Builds the draft envelope by joining text, so the argument must already be valid JSON.
std::string draft_of(std::string_view strategy) {
  return R"({"strategy":)" + std::string(strategy) + R"(,"basedOn":"v2","updatedBy":"u1","updatedAt":7})";
}

class StrategyOps : public testing::SignedInTest {
 protected:
  // Keeps the recorded order, so a test can pin the sequence of requests as well as which ones
  // were sent.
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path());
    return out;
  }
};

// Every operation, once each, as the window or a tool would call it.
std::vector<std::function<std::string(AppState&)>> every_operation() {
  // Reduces results of different types to one text, empty on success and the error otherwise, so
  // that one vector can hold all the calls. The lambdas below copy it, because they outlive this
  // function.
  auto error_of = [](auto result) { return result ? std::string() : result.error(); };
  // A new operation has to be added here, or the test without a session will not cover it.
  return {
      [=](AppState& s) { return error_of(state::load_org_strategy(s)); },
      [=](AppState& s) { return error_of(state::load_own_strategy(s)); },
      [=](AppState& s) { return error_of(state::load_org_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::load_own_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::store_org_strategy_draft(s, {})); },
      [=](AppState& s) { return error_of(state::store_own_strategy_draft(s, {})); },
      [=](AppState& s) { return error_of(state::clear_org_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::clear_own_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::store_org_strategy(s, {})); },
      [=](AppState& s) { return error_of(state::store_own_strategy(s, {})); },
      [=](AppState& s) { return error_of(state::publish_org_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::publish_own_strategy_draft(s)); },
      [=](AppState& s) { return error_of(state::list_org_strategy_versions(s, std::nullopt, 10)); },
      [=](AppState& s) { return error_of(state::list_own_strategy_versions(s, std::nullopt, 10)); },
      [=](AppState& s) { return error_of(state::remove_org_strategy_version(s, "v1")); },
      [=](AppState& s) { return error_of(state::remove_own_strategy_version(s, "v1")); },
      [=](AppState& s) {
        return error_of(state::load_both_strategies(s, plovern_core::strategy::brief::Task::comment));
      },
      [=](AppState& s) {
        return error_of(state::check_text_against_brief(s, "Hi", plovern_core::strategy::brief::Task::reply));
      },
      [=](AppState& s) { return error_of(state::load_org_draft_or_strategy(s)); },
      [=](AppState& s) { return error_of(state::load_own_draft_or_strategy(s)); },
      [=](AppState& s) { return error_of(state::update_strategy_draft(s, {})); },
      [=](AppState& s) { return error_of(state::update_own_strategy_draft(s, {})); },
      [=](AppState& s) { return error_of(state::set_org_strategy_item(s, {}, std::nullopt)); },
      [=](AppState& s) { return error_of(state::set_own_strategy_item(s, {}, 0)); },
      [=](AppState& s) { return error_of(state::remove_org_strategy_item(s, state::drafting::OrgList::goals, 0)); },
      [=](AppState& s) {
        return error_of(state::remove_own_strategy_item(s, state::drafting::MemberList::facts, 0));
      },
  };
}

TEST_F(StrategyOps, NothingIsSentSignedOutOrWithoutAnOrg) {
  // The first state has a token but no organisation, the second has no session at all, and the two
  // have different sentences.
  for (const auto& [session, sentence] :
       {std::pair{R"({"token":"tok","org":null})", "Choose the org you work in first."},
        std::pair{"", signed_out}}) {
    // A row with session text keeps that session. The other deletes the session file and then
    // calls `start()`; the comma makes the two calls the single statement of the else.
    if (*session)
      keep_session(session);
    else
      std::filesystem::remove(session_path()), start();
    // Empty items and indices into empty lists are among the arguments, yet the session's sentence
    // comes back: the session is checked before anything else can fail.
    for (const auto& operation : every_operation()) EXPECT_EQ(operation(*state), sentence);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

TEST_F(StrategyOps, ReadsNotifyNothingAndANullDraftIsNone) {
  server.on("GET", "/v1/orgs/o1/strategy", Reply::json(200, never_published));
  server.on("GET", "/v1/orgs/o1/me/strategy", Reply::json(200, version_3));
  server.on("GET", "/v1/orgs/o1/strategy/draft", Reply::json(200, "null"));
  server.on("GET", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, draft_of(R"({"role":"CFO"})")));
  // An empty strategy with a null version equals the default record, so not having published yet
  // is an ordinary value and not an error.
  EXPECT_EQ(state::load_org_strategy(*state).value(), remote::OrgStrategy{});
  EXPECT_EQ(state::load_own_strategy(*state).value().version->number, 3u);
  // `value()` opens the result, which succeeded; it is the optional inside that is empty.
  EXPECT_FALSE(state::load_org_strategy_draft(*state).value());
  auto own = state::load_own_strategy_draft(*state).value();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->strategy.role, "CFO");
  EXPECT_EQ(own->based_on, "v2");
  EXPECT_TRUE(window().empty());
}

TEST_F(StrategyOps, StoresSendTheStrategyAloneAndNotifyOnlyOnSuccess) {
  state::OwnStrategyRecord own;
  own.role = "CFO";
  server.once("PUT", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, draft_of(json::to_text(own))));
  auto stored = state::store_own_strategy_draft(*state, own);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ((*stored)->strategy, own);
  // The body is the strategy itself, without the envelope that the replies carry. Both sides are
  // compared as JSON values, not as text.
  EXPECT_EQ(json::Json::parse(server.requests().back().body), json::to_json(own));
  // Equal to what is published: no draft, still a change.
  server.once("PUT", "/v1/orgs/o1/strategy/draft", Reply::json(200, "null"));
  EXPECT_FALSE(state::store_org_strategy_draft(*state, {}).value());
  EXPECT_EQ(server.requests().back().body, json::to_text(state::OrgStrategyRecord{}));

  server.once("PUT", "/v1/orgs/o1/me/strategy", Reply::json(200, version_3));
  EXPECT_EQ(state::store_own_strategy(*state, own).value().version->number, 3u);
  // Three stores have succeeded so far, the one answered null among them, and each was told once.
  EXPECT_EQ(window(), std::vector<std::string>(3, strategy_changed));

  server.once("PUT", "/v1/orgs/o1/strategy", Reply::refusal(403, "Only admins publish the org's strategy."));
  EXPECT_EQ(state::store_org_strategy(*state, {}).error(), "Only admins publish the org's strategy.");
  // Status 200 alone is not enough: `{}` is neither a draft nor null, so the store reports an
  // error and tells no change.
  server.once("PUT", "/v1/orgs/o1/strategy/draft", Reply::json(200, "{}"));
  EXPECT_EQ(state::store_org_strategy_draft(*state, {}).error(),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(window().size(), 3u);

  // A 401 also ends the session, so this step has to come last: later calls would stop at the
  // session check.
  server.once("PUT", "/v1/orgs/o1/me/strategy/draft", Reply::refusal(401, "Expired."));
  EXPECT_EQ(state::store_own_strategy_draft(*state, own).error(), "Expired.");
  EXPECT_FALSE(cloud->session());
  EXPECT_EQ(window().size(), 3u);
}

TEST_F(StrategyOps, ClearingCountsAReadable404AsDone) {
  // A 404 is read in two ways. With a readable refusal it means there was no draft, and the clear
  // counts as done and is told like a real removal. With an empty body it is reported as a server
  // failure.
  struct Case {
    Reply reply;
    std::string error;  // empty: done, and told
  } cases[] = {
      {Reply::json(204, ""), ""},
      {Reply::refusal(404, "No draft."), ""},
      {Reply::json(404, ""), server_failed_404},
      {Reply::refusal(403, "Only admins."), "Only admins."},
  };
  for (bool own : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.reply.body);
      // Messages pile up over the loops, so each round compares with its own starting count.
      const auto before = window().size();
      server.once("DELETE", own ? "/v1/orgs/o1/me/strategy/draft" : "/v1/orgs/o1/strategy/draft", c.reply);
      auto cleared = own ? state::clear_own_strategy_draft(*state) : state::clear_org_strategy_draft(*state);
      EXPECT_EQ(cleared ? std::string() : cleared.error(), c.error);
      EXPECT_EQ(window().size(), before + (c.error.empty() ? 1 : 0));
    }
  }
  // Two sides with four replies each make 8 requests, which also shows that no reply, the bare 404
  // included, led to a second try.
  EXPECT_EQ(server.requests().size(), 8u);
}

TEST_F(StrategyOps, PublishingStoresTheDraftAsReadAndNeverClears) {
  const auto draft_text = R"({"designSystem":["a1"],"goals":[{"what":"demos","measure":null}]})";
  server.once("GET", "/v1/orgs/o1/strategy/draft", Reply::json(200, draft_of(draft_text)));
  server.once("PUT", "/v1/orgs/o1/strategy", Reply::json(200, org_version_3));
  auto published = state::publish_org_strategy_draft(*state);
  ASSERT_TRUE(published) << published.error();
  EXPECT_EQ(published->version->number, 3u);
  EXPECT_EQ(methods(), (std::vector<std::string>{"GET /v1/orgs/o1/strategy/draft", "PUT /v1/orgs/o1/strategy"}));
  auto draft = json::from_text<remote::OrgDraft>(draft_of(draft_text)).value();
  // `basedOn`, `updatedBy` and `updatedAt` are left behind: the body equals the strategy decoded
  // from the draft and encoded again.
  EXPECT_EQ(json::Json::parse(server.requests().back().body), json::to_json(draft.strategy));
  EXPECT_EQ(window(), std::vector<std::string>{strategy_changed});

  // Nothing drafted: nothing stored, nothing told.
  server.on("GET", "/v1/orgs/o1/strategy/draft", Reply::json(200, "null"));
  server.on("GET", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, "null"));
  EXPECT_EQ(state::publish_org_strategy_draft(*state).error(),
            "Nothing is drafted to publish: draft the strategy first.");
  EXPECT_EQ(state::publish_own_strategy_draft(*state).error(),
            "Nothing is drafted to publish: draft your strategy first.");
  // A refusal ends it.
  server.once("GET", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, draft_of("{}")));
  // This time a draft exists and its read succeeds; it is the store that is refused, and the
  // server's sentence is passed on unchanged.
  server.once("PUT", "/v1/orgs/o1/me/strategy", Reply::refusal(422, "A pillar needs a name."));
  EXPECT_EQ(state::publish_own_strategy_draft(*state).error(), "A pillar needs a name.");
  EXPECT_EQ(server.count("DELETE", "/v1/orgs/o1/strategy/draft") +
                server.count("DELETE", "/v1/orgs/o1/me/strategy/draft"),
            0u);
  // Of the four calls to publish, the first alone succeeded and was told.
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(StrategyOps, VersionPagesBoundTheirLimitAndKeepTheQueryOrder) {
  server.on("GET", "/v1/orgs/o1/strategy/versions", Reply::json(200, R"({"versions":[]})"));
  // One entry has a version and the other a null one. Both must decode, and `next` carries the
  // start of the following page.
  server.on("GET", "/v1/orgs/o1/me/strategy/versions",
            Reply::json(200, std::string(R"({"versions":[)") + version_3 + "," + never_published +
                                 R"(],"next":"p2"})"));
  // Limits are pulled into 1 to 50, so 0 is sent as 1 and 500 as 50. `from` is percent-encoded: in
  // `a b&c` the space becomes %20 and the ampersand %26, which keeps it from starting another
  // parameter. It goes before `limit` and is left out when unset.
  struct Case {
    std::optional<std::string> from;
    std::uint32_t limit;
    std::string query;
  } cases[] = {
      {std::nullopt, 0, "limit=1"},
      {std::nullopt, 500, "limit=50"},
      {std::nullopt, 50, "limit=50"},
      {std::nullopt, 20, "limit=20"},
      {"a b&c", 10, "from=a%20b%26c&limit=10"},
  };
  for (const auto& c : cases) {
    auto page = state::list_org_strategy_versions(*state, c.from, c.limit);
    ASSERT_TRUE(page) << page.error();
    // The reply has no `next` field at all, and that reads as no further page.
    EXPECT_FALSE(page->next);
    EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/strategy/versions?" + c.query);
  }
  auto own = state::list_own_strategy_versions(*state, "p1", 2).value();
  ASSERT_EQ(own.versions.size(), 2u);
  EXPECT_EQ(own.versions[0].version->number, 3u);
  EXPECT_FALSE(own.versions[1].version);
  EXPECT_EQ(own.next, "p2");
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/me/strategy/versions?from=p1&limit=2");

  // Decoding is strict. In turn these bodies have an unknown field, `versions` twice, no
  // `versions`, an entry without its strategy, and `next` twice. They all fail although the status
  // is 200.
  for (const char* body : {R"({"versions":[],"next":null,"more":1})", R"({"versions":[],"versions":[]})",
                           R"({"next":null})", R"({"versions":[{"version":null}]})",
                           R"({"versions":[],"next":null,"next":null})"}) {
    SCOPED_TRACE(body);
    // The one-time reply is used ahead of the standing one registered with `on`.
    server.once("GET", "/v1/orgs/o1/strategy/versions", Reply::json(200, body));
    auto page = state::list_org_strategy_versions(*state, std::nullopt, 10);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(),
              "the server answered 200 OK in an unexpected shape");
  }
  EXPECT_TRUE(window().empty());
}

TEST_F(StrategyOps, RemovingAVersionTellsOnlyWhenOneWasRemoved) {
  // The id is encoded as a path segment, so `v 1` is requested as `v%201`.
  server.once("DELETE", "/v1/orgs/o1/strategy/versions/v%201", Reply::json(204, ""));
  EXPECT_TRUE(state::remove_org_strategy_version(*state, "v 1"));
  EXPECT_EQ(window(), std::vector<std::string>{strategy_changed});
  // A readable 404 turns into the operation's own sentence in place of the server's. Finding
  // nothing to remove is an error here, while clearing a missing draft succeeds.
  server.once("DELETE", "/v1/orgs/o1/me/strategy/versions/v1", Reply::refusal(404, "No such version."));
  EXPECT_EQ(state::remove_own_strategy_version(*state, "v1").error(), "No version of this strategy has that id.");
  // The same status with an empty body says nothing about the version, so it stays a server
  // failure.
  server.once("DELETE", "/v1/orgs/o1/me/strategy/versions/v1", Reply::json(404, ""));
  EXPECT_EQ(state::remove_own_strategy_version(*state, "v1").error(), server_failed_404);
  server.once("DELETE", "/v1/orgs/o1/strategy/versions/v3", Reply::refusal(409, "That is the current version."));
  EXPECT_EQ(state::remove_org_strategy_version(*state, "v3").error(), "That is the current version.");
  const auto sent = server.requests().size();
  // `.` and `..` are dot segments, which URL handling may resolve to a different path, and an
  // empty id names no version. They get the sentence for an unknown id without a request being
  // sent.
  for (const char* id : {"", ".", ".."})
    EXPECT_EQ(state::remove_org_strategy_version(*state, id).error(), "No version of this strategy has that id.");
  EXPECT_EQ(server.requests().size(), sent);
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(StrategyOps, TheBriefWaitsForBothReadsAndTheOrgsFailureWins) {
  using plovern_core::strategy::brief::Task;
  server.on("GET", "/v1/orgs/o1/strategy", Reply::json(200, org_version_3));
  server.on("GET", "/v1/orgs/o1/me/strategy", Reply::json(200, version_3));
  auto brief = state::load_both_strategies(*state, Task::member_post);
  ASSERT_TRUE(brief) << brief.error();
  auto org = json::from_text<remote::OrgStrategy>(org_version_3).value();
  auto own = json::from_text<remote::OwnStrategy>(version_3).value();
  // The expected brief is built from the same JSON the server answers, so this checks that both
  // strategies are read and passed on with the right task, not the rules of the brief.
  EXPECT_EQ(*brief, plovern_core::strategy::brief::make_brief(org.strategy, own.strategy, Task::member_post));
  const std::string text = "We are thrilled to announce our game-changing synergy!!!";
  // The findings must equal those of linting directly against a brief made for the same task.
  for (Task task : {Task::comment, Task::org_post}) {
    auto findings = state::check_text_against_brief(*state, text, task);
    ASSERT_TRUE(findings) << findings.error();
    EXPECT_EQ(*findings, plovern_core::strategy::lint::lint_text(
                             text, plovern_core::strategy::brief::make_brief(org.strategy, own.strategy, task)));
  }

  // The org's read fails at once, the member's is held: both are out
  // together, and the answer waits for the slow one.
  server.once("GET", "/v1/orgs/o1/strategy", Reply::refusal(403, "Not a member."));
  server.once("GET", "/v1/orgs/o1/strategy", Reply::refusal(403, "Not a member."));
  Reply held = Reply::refusal(500, "Own read failed.");
  held.hold = true;
  server.once("GET", "/v1/orgs/o1/me/strategy", held);
  server.once("GET", "/v1/orgs/o1/me/strategy", held);
  // Earlier loads are already in the record, so the wait below asks for two requests beyond this
  // count.
  const auto before = server.requests().size();
  auto pending = std::async(std::launch::async, [&] { return state::load_both_strategies(*state, Task::reply); });
  ASSERT_TRUE(server.wait_for_requests(before + 2, std::chrono::seconds(30)));
  // The load must still be pending while the member's reply is held. A slow machine cannot make
  // this check fail wrongly, as a load that has not finished is what it expects.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  server.release_held();
  // Both reads failed, with 403 and 500, and the organisation's sentence is returned even though
  // the member's reply came last.
  EXPECT_EQ(pending.get().error(), "Not a member.");
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib
