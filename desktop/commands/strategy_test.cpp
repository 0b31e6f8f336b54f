// The Strategy page's commands against a stand-in cloud that keeps both
// strategies: what each sends and answers, the null answers, the page size,
// argument refusals and their key order, and spans in code points.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_strategy.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/state/strategy.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

namespace json = plovern_core::json;

class StrategyCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
  }
  // Gives the answer as text, a refusal with "error: " in front, so a row can compare successes
  // and failures alike. Without arguments an empty object is sent, not null.
  std::string run(const char* command, Json args = Json::object()) {
    return shown(call_command(managed, command, std::move(args)));
  }
  // `before` is an earlier sent().size(), so the result is what was sent since then. The list is
  // held in a local so that both iterators belong to the same vector.
  std::vector<std::string> sent_since(std::size_t before) const {
    auto all = sent();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  ManagedState managed;
  // Starts both strategies from empty records. In publish() and versions(), 0 is the org's
  // strategy and 1 the member's own. The base class is built before this member, so `server` is
  // ready to be handed over.
  StrategyStandIn cloud{server, json::to_json(state::OrgStrategyRecord{}),
                        json::to_json(state::OwnStrategyRecord{})};
};

// One step of a script: a call, the requests it must cause and the start of its answer. Null
// `args` stand for a call without arguments.
struct StrategyRow {
  const char* command;
  Json args;
  std::vector<std::string> requests;  // "METHOD target", in order
  std::string answer;                 // a prefix of what the page sees
};

// The rows share one cloud and run in order, so a row's answer depends on those before it. Moving,
// adding or dropping a row can change what later rows should expect.
TEST_F(StrategyCommands, EachSendsWhatItsOperationSendsAndAnswersIt) {
  const std::string o = "/v1/orgs/o1";
  // Names a single field. The answers show the rest filled in, as in `"oneLiner":null` beside the
  // category, so a strategy may be sent in part.
  const Json category = {{"positioning", {{"category", "Payroll"}}}};
  const Json role = {{"role", "CFO"}};
  // Publishing the org's strategy also clears its draft, so the draft read after save_strategy is
  // null. Discarding twice answers null both times, and a null `from` sends the same target as
  // none. v1 of the org's strategy is current and can't be deleted; the member's v1 can, because
  // saving "CTO" made a second version, and deleting it again finds nothing. The array ["CTO"] is
  // read by position, role being the first field.
  const std::vector<StrategyRow> rows = {
      {"strategy", {}, {"GET " + o + "/strategy"}, R"({"strategy":{"positioning":{"oneLiner":null,"category":null,)"},
      {"strategy_draft", {}, {"GET " + o + "/strategy/draft"}, "null"},
      {"save_strategy_draft", {{"strategy", category}}, {"PUT " + o + "/strategy/draft"},
       R"({"strategy":{"positioning":{"oneLiner":null,"category":"Payroll")"},
      {"strategy_draft", {}, {"GET " + o + "/strategy/draft"}, R"({"strategy":{"positioning")"},
      {"save_strategy", {{"strategy", category}}, {"PUT " + o + "/strategy"},
       R"({"strategy":{"positioning":{"oneLiner":null,"category":"Payroll")"},
      {"strategy_draft", {}, {"GET " + o + "/strategy/draft"}, "null"},
      // Equal to what is published: nothing to publish.
      {"save_strategy_draft", {{"strategy", category}}, {"PUT " + o + "/strategy/draft"}, "null"},
      {"discard_strategy_draft", {}, {"DELETE " + o + "/strategy/draft"}, "null"},
      {"discard_strategy_draft", {}, {"DELETE " + o + "/strategy/draft"}, "null"},
      {"strategy_versions", {}, {"GET " + o + "/strategy/versions?limit=20"}, R"({"versions":[{"strategy":)"},
      {"strategy_versions", {{"from", nullptr}}, {"GET " + o + "/strategy/versions?limit=20"}, "{"},
      {"strategy_versions", {{"from", "1"}}, {"GET " + o + "/strategy/versions?from=1&limit=20"},
       R"({"versions":[],"next":null})"},
      {"delete_strategy_version", {{"id", "v1"}}, {"DELETE " + o + "/strategy/versions/v1"},
       std::string("error: ") + StrategyStandIn::current_refused},
      {"delete_strategy_version", {{"id", "gone"}}, {"DELETE " + o + "/strategy/versions/gone"},
       "error: No version of this strategy has that id."},
      {"own_strategy", {}, {"GET " + o + "/me/strategy"}, R"({"strategy":{"role":null,)"},
      {"own_strategy_draft", {}, {"GET " + o + "/me/strategy/draft"}, "null"},
      {"save_own_strategy_draft", {{"strategy", role}}, {"PUT " + o + "/me/strategy/draft"},
       R"({"strategy":{"role":"CFO")"},
      {"own_strategy_draft", {}, {"GET " + o + "/me/strategy/draft"}, R"({"strategy":{"role":"CFO")"},
      {"discard_own_strategy_draft", {}, {"DELETE " + o + "/me/strategy/draft"}, "null"},
      {"own_strategy_draft", {}, {"GET " + o + "/me/strategy/draft"}, "null"},
      {"save_own_strategy", {{"strategy", role}}, {"PUT " + o + "/me/strategy"},
       R"({"strategy":{"role":"CFO")"},
      {"save_own_strategy", {{"strategy", Json::array({"CTO"})}}, {"PUT " + o + "/me/strategy"},
       R"({"strategy":{"role":"CTO")"},
      {"own_strategy_versions", {}, {"GET " + o + "/me/strategy/versions?limit=20"},
       R"({"versions":[{"strategy":{"role":"CTO")"},
      {"delete_own_strategy_version", {{"id", "v1"}}, {"DELETE " + o + "/me/strategy/versions/v1"}, "null"},
      {"delete_own_strategy_version", {{"id", "v1"}}, {"DELETE " + o + "/me/strategy/versions/v1"},
       "error: No version of this strategy has that id."},
      {"member_strategy", {{"memberId", "m2"}}, {"GET " + o + "/members/m2/strategy"},
       R"({"strategy":{"role":"CTO")"},
      {"member_strategy", {{"memberId", "nobody"}}, {"GET " + o + "/members/nobody/strategy"},
       "error: No member of this org has that id."},
  };
  for (const auto& row : rows) {
    // Counted before the call, so requests from earlier rows don't mix in.
    const auto before = sent().size();
    const std::string got = run(row.command, row.args.is_null() ? Json::object() : row.args);
    // Only the start is compared, as full records are long. The requests below are compared whole,
    // so one too many fails as well.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << " " << row.args.dump() << ": " << got;
    EXPECT_EQ(sent_since(before), row.requests) << row.command << " " << row.args.dump();
  }
  // One org version was published and its deletion refused, which leaves 1. The own strategy was
  // published twice and lost v1, which also leaves 1.
  EXPECT_EQ(cloud.versions(0), 1u);
  EXPECT_EQ(cloud.versions(1), 1u);
}

TEST_F(StrategyCommands, VersionPagesHoldTwentyAndEndWithNullNext) {
  // Published straight into the cloud, 0 being the org's strategy, so no command runs before the
  // first page is asked for.
  for (int i = 0; i < 25; ++i) cloud.publish(0, {{"designSystem", {std::to_string(i)}}});
  const Json first = Json::parse(run("strategy_versions"));
  EXPECT_EQ(first["versions"].size(), 20u);
  // Newest first: of 25 versions the first page holds numbers 25 down to 6, and the second the
  // five that are left.
  EXPECT_EQ(first["versions"][0]["version"]["number"], 25);
  EXPECT_EQ(first["versions"][0]["version"],
            Json::parse(R"({"id":"v25","number":25,"savedBy":"u1","savedAt":1025})"));
  // `next` is text, not a number, and goes back unchanged as `from`. An ASSERT, since the second
  // page is asked for with that value.
  ASSERT_EQ(first["next"], "20");
  const Json last = Json::parse(run("strategy_versions", {{"from", "20"}}));
  EXPECT_EQ(last["versions"].size(), 5u);
  // A null `next` is how the page learns that there is nothing more to ask for.
  EXPECT_TRUE(last["next"].is_null());
  EXPECT_EQ(sent().back(), "GET /v1/orgs/o1/strategy/versions?from=20&limit=20");
}

TEST_F(StrategyCommands, TheBriefIsCutToItsTask) {
  // Pillars and goals are published so that their absence from the comment brief below can only
  // come from the cut.
  cloud.publish(0, {{"pillars", Json::parse(R"([{"id":"p1","name":"Payroll","share":100}])")},
                    {"goals", Json::parse(R"([{"what":"demos","measure":"40"}])")}});
  cloud.publish(1, {{"role", "CFO"}});
  const Json comment = Json::parse(run("brief", {{"task", "comment"}}));
  // What the task cuts away stays in the answer as an empty list, so the keys and their order hold
  // even for the brief that leaves most out.
  const std::vector<std::string> keys = {"task",  "positioning", "audiences", "messaging",
                                         "pillars", "voice",     "style",     "examples",
                                         "goals", "channels",    "designSystem", "author"};
  std::vector<std::string> got;
  for (const auto& [key, value] : comment.items()) got.push_back(key);
  EXPECT_EQ(got, keys);
  EXPECT_EQ(comment["task"], "comment");
  // Channels and designSystem were never published, so they would be empty for any task; pillars
  // and goals are the two really cut.
  for (const char* empty : {"pillars", "goals", "channels", "designSystem"})
    EXPECT_EQ(comment[empty], Json::array()) << empty;
  EXPECT_EQ(comment["author"]["role"], "CFO");
  // The other way round: a post by the org keeps the goal and the pillar but has no author,
  // although the member's role is published.
  const Json post = Json::parse(run("brief", {{"task", "org-post"}}));
  EXPECT_TRUE(post["author"].is_null());
  EXPECT_EQ(post["goals"].size(), 1u);
  EXPECT_EQ(post["pillars"].size(), 1u);
}

// In "é delve" the é is one code point but two bytes in UTF-8. The word therefore spans 2 to 7,
// the end not included, where counting bytes would give 3 to 8.
TEST_F(StrategyCommands, CheckTextCountsCodePoints) {
  cloud.publish(0, {{"style", {{"avoid", {"delve"}}}}});
  const Json findings = Json::parse(run("check_text", {{"text", "\u00e9 delve"}, {"task", "comment"}}));
  // An ASSERT, because the lines below index the first finding.
  ASSERT_EQ(findings.size(), 1u) << findings.dump();
  EXPECT_EQ(findings[0]["kind"], "avoided-word");
  EXPECT_EQ(findings[0]["span"], Json::parse(R"({"from":2,"to":7})"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : findings[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "says", "span"}));
  // No findings is an empty list, not null.
  EXPECT_EQ(run("check_text", {{"text", "Well said."}, {"task", "reply"}}), "[]");
  // A finding about the whole text has no place, and says so.
  cloud.publish(0, {{"style", {{"length", {{"comment", 3}}}}}});
  // The second publish replaces the style as a whole, so only the length limit for comments is
  // left to break.
  const Json whole = Json::parse(run("check_text", {{"text", "Far too long"}, {"task", "comment"}}));
  ASSERT_FALSE(whole.empty());
  // The key must be there with null as its value, so a finding has the same keys with or without a
  // place.
  EXPECT_TRUE(whole[0].contains("span"));
  EXPECT_TRUE(whole[0]["span"].is_null()) << whole.dump();
}

// Arguments are read in the order of the command's keys and the first unreadable one is reported.
// With both missing, check_text names `text`; `task` is named only once `text` can be read.
TEST_F(StrategyCommands, UnreadableArgumentsSendNothing) {
  // Builds the whole sentence the page sees: the key, the command, then the reason.
  const auto invalid = [](const char* key, const char* command, const std::string& reason) {
    return fmt::format("error: invalid args `{}` for command `{}`: {}", key, command, reason);
  };
  // An empty sentence asks only that the arguments are refused, not for the exact words. Task
  // names are matched by case, so "Comment" is no variant, and a strategy sent as the string "{}"
  // is refused, not parsed. A null memberId is refused too, unlike the null `from` of the version
  // lists.
  const std::vector<std::pair<std::pair<const char*, Json>, std::string>> rows = {
      {{"check_text", Json::object()}, invalid("text", "check_text", "command check_text missing required key text")},
      {{"check_text", {{"task", "reply"}}},
       invalid("text", "check_text", "command check_text missing required key text")},
      {{"check_text", {{"text", 5}, {"task", "reply"}}}, invalid("text", "check_text", "invalid type: integer `5`, expected a string")},
      {{"check_text", {{"text", "x"}}}, invalid("task", "check_text", "command check_text missing required key task")},
      {{"brief", {{"task", "Comment"}}},
       invalid("task", "brief",
               "unknown variant `Comment`, expected one of `org-post`, `member-post`, `comment`, `reply`")},
      {{"brief", {{"task", "post"}}},
       invalid("task", "brief",
               "unknown variant `post`, expected one of `org-post`, `member-post`, `comment`, `reply`")},
      {{"save_strategy", {{"strategy", "{}"}}}, ""},
      {{"save_own_strategy_draft", {{"strategy", {{"title", "x"}}}}}, ""},
      {{"save_strategy_draft", Json::object()},
       invalid("strategy", "save_strategy_draft", "command save_strategy_draft missing required key strategy")},
      {{"delete_strategy_version", Json::object()},
       invalid("id", "delete_strategy_version", "command delete_strategy_version missing required key id")},
      {{"member_strategy", {{"memberId", nullptr}}}, ""},
  };
  for (const auto& [call, sentence] : rows) {
    const std::string got = run(call.first, call.second);
    if (sentence.empty())
      EXPECT_TRUE(got.starts_with(fmt::format("error: invalid args `", call.first))) << call.first << ": " << got;
    else
      EXPECT_EQ(got, sentence) << call.first;
  }
  // Refusals come before the operation runs, so neither the cloud nor the window hears of the
  // calls.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

// A write to either strategy or to a draft gives one event, and all carry the same topic.
// Discarding an own draft that was never saved is told as well, hence three events for three
// calls.
TEST_F(StrategyCommands, WritesAreToldTheWindowReadsAreNot) {
  run("strategy");
  run("strategy_draft");
  run("strategy_versions");
  run("brief", {{"task", "reply"}});
  // Checked before the first write; after it the list could not show whether a read had added to
  // it.
  EXPECT_TRUE(window().empty());
  run("save_strategy_draft", {{"strategy", Json::object()}});
  run("save_own_strategy", {{"strategy", Json::object()}});
  run("discard_own_strategy_draft");
  EXPECT_EQ(window(), std::vector<std::string>(3, R"(monitor-changed ["strategy"])"));
}

TEST_F(StrategyCommands, SignedOutEveryCommandSendsNothing) {
  // The session file is removed first and start() follows, so that the state begins without a
  // session. `managed` was given its state in SetUp, before this, so a fresh ManagedState takes
  // the signed-out one.
  std::filesystem::remove(session_path());
  start();
  ManagedState signed_out_managed;
  signed_out_managed.manage(state);
  // One call for every row of the strategy table, so a command added there needs a line here. The
  // arguments are all readable; otherwise the call would be refused for them and never get as far
  // as the session. check_text is refused too, since it needs the brief to check against.
  const std::vector<std::pair<const char*, Json>> calls = {
      {"strategy", {}},
      {"save_strategy", {{"strategy", Json::object()}}},
      {"strategy_versions", {}},
      {"delete_strategy_version", {{"id", "v1"}}},
      {"strategy_draft", {}},
      {"save_strategy_draft", {{"strategy", Json::object()}}},
      {"discard_strategy_draft", {}},
      {"own_strategy", {}},
      {"save_own_strategy", {{"strategy", Json::object()}}},
      {"own_strategy_versions", {{"from", "x"}}},
      {"delete_own_strategy_version", {{"id", "v1"}}},
      {"own_strategy_draft", {}},
      {"save_own_strategy_draft", {{"strategy", Json::object()}}},
      {"discard_own_strategy_draft", {}},
      {"member_strategy", {{"memberId", "m2"}}},
      {"brief", {{"task", "org-post"}}},
      {"check_text", {{"text", "Hi"}, {"task", "member-post"}}},
  };
  // The table writes "no arguments" as null, which is turned into an empty object here, as run()
  // does by default.
  for (const auto& [command, args] : calls)
    EXPECT_EQ(shown(call_command(signed_out_managed, command, args.is_null() ? Json::object() : args)),
              std::string("error: ") + signed_out)
        << command;
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
