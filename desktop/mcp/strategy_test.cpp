// The strategy tools against a stand-in cloud that keeps both strategies:
// read-then-store sequences with and without a draft, publishing, version
// pages and deletes, item placement, argument refusals sending nothing and
// what the window is told; with the golden schemas of their records.
#include "desktop/mcp/strategy.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/remote/test_strategy.h"
#include "desktop/state/strategy.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/source_files.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using testing::StrategyStandIn;

// The one message the window is expected to get for any change to a strategy, whether the org's or
// the member's.
constexpr const char* strategy_changed = R"(monitor-changed ["strategy"])";

// Runs the tools against a cloud that remembers what is stored, so a later call in a test sees the
// effect of an earlier one.
class StrategyTools : public testing::ToolTest {
 protected:
  // Renders the requests made after the first `before` ones as "METHOD target", in the order they
  // arrived, so a row can compare the whole sequence at once.
  std::vector<std::string> sent_since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& rec : server.requests_since(before))
      out.push_back(rec.method + " " + rec.target);
    return out;
  }
  // A running total over the whole test; callers take it before and after a call and compare the
  // difference.
  std::size_t told() { return window().size(); }
  // Starts both published strategies from default records, written by the same codec the app uses.
  // It takes the base class's server, which is constructed before the members of this class.
  StrategyStandIn cloud{server, json::to_json(state::OrgStrategyRecord{}),
                        json::to_json(state::OwnStrategyRecord{})};
};

// One call and all that it may cause: the answer, the exact requests, and the messages to the
// window. Leaving out the last field claims that the window hears nothing.
struct StrategyToolRow {
  const char* tool;
  const char* args;
  std::vector<std::string> requests;  // "METHOD target", in order
  std::string answer;                 // a prefix of the answer as ask() gives it
  std::size_t told = 0;               // how often the window heard of the strategy
};

// The org part of the paths that the strategy requests share.
constexpr const char* o = "/v1/orgs/o1";

// Gives the full request path: at("/strategy") is "/v1/orgs/o1/strategy".
std::string at(const std::string& path) {
  return std::string(o) + path;
}

// The rows are one continuous story, not separate cases: each works on the draft and published
// strategy the rows before it left. The refusal "the draft has 1 (0 to 0)" holds only because an
// earlier row drafted a single goal, and the second publish fails only because the first used up
// the draft. Moving or adding a row can change what later rows should expect.
TEST_F(StrategyTools, OrgSequencesSendAndAnswerAsTheOperationsDo) {
  // A change begins by reading the draft and ends by storing it whole. The published strategy is
  // read in between only when there is no draft, so [draft, published, store] marks a fresh start
  // and [draft, store] a change to an existing draft. A refused position stops after the first
  // read.
  const std::string get_draft = "GET " + at("/strategy/draft"), put_draft = "PUT " + at("/strategy/draft");
  const std::string get = "GET " + at("/strategy");
  const std::vector<StrategyToolRow> rows = {
      {"get_org_strategy_draft", R"({"junk":1})", {get_draft}, R"({"draft":null})"},
      {"get_org_strategy", "{}", {get}, R"({"strategy":{"positioning":)"},
      // Nothing drafted: the published strategy is the start.
      {"update_org_strategy_draft", R"({"designSystem":["a1"]})", {get_draft, get, put_draft},
       R"({"draft":{"strategy":{"positioning":)", 1},
      {"update_org_strategy_draft", R"({"goals":[{"what":"demos","measure":"40"}]})", {get_draft, put_draft},
       R"({"draft":{"strategy":)", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"category","value":"  Payroll \n"}})", {get_draft, put_draft},
       R"({"draft":)", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"goal","value":{"what":"hires"}},"at":3})", {get_draft},
       "error: There is no goal at 3: the draft has 1 (0 to 0)."},
      {"remove_org_strategy_item", R"({"list":"messages","at":0})", {get_draft},
       "error: There is no message at 0: the draft has none."},
      {"set_org_strategy_item", R"({"item":{"kind":"audience","value":{"id":"a","name":"A"}}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"audience","value":{"id":"b","name":"B"}},"at":null})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"audience","value":{"id":"a","name":"A2"}}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"channel","value":{"channel":"linkedin"}},"at":0})",
       {get_draft}, "error: There is no channel note at 0: the draft has none."},
      {"publish_org_strategy", R"({"x":true})", {get_draft, "PUT " + at("/strategy")},
       R"({"strategy":{"positioning":{"oneLiner":null,"category":"Payroll")", 1},
      {"publish_org_strategy", "{}", {get_draft}, "error: Nothing is drafted to publish: draft the strategy first."},
      {"get_org_strategy_draft", "{}", {get_draft}, R"({"draft":null})"},
      // Equal to what is published: saved, and answered as no draft.
      {"update_org_strategy_draft", "{}", {get_draft, get, put_draft}, R"({"draft":null})", 1},
      {"set_org_strategy_item", R"({"item":{"kind":"one-liner","value":"Payroll for 5 to 200"}})",
       {get_draft, get, put_draft}, R"({"draft":{"strategy":{"positioning":{"oneLiner":"Payroll for 5 to 200")", 1},
      {"discard_org_strategy_draft", "{}", {"DELETE " + at("/strategy/draft")}, R"({"draft":null})", 1},
      {"discard_org_strategy_draft", "{}", {"DELETE " + at("/strategy/draft")}, R"({"draft":null})", 1},
      {"get_org_strategy_versions", "{}", {"GET " + at("/strategy/versions?limit=10")},
       R"({"versions":[{"strategy":)"},
      {"get_org_strategy_versions", R"({"limit":0})", {"GET " + at("/strategy/versions?limit=1")}, "{"},
      {"get_org_strategy_versions", R"({"limit":51})", {"GET " + at("/strategy/versions?limit=50")}, "{"},
      {"get_org_strategy_versions", R"({"cursor":"1","limit":null})",
       {"GET " + at("/strategy/versions?from=1&limit=10")}, R"({"versions":[],"next":null})"},
      {"get_org_strategy_versions", R"({"cursor":null,"limit":1000})", {"GET " + at("/strategy/versions?limit=50")},
       "{"},
      {"delete_org_strategy_version", R"({"versionId":"v1"})", {"DELETE " + at("/strategy/versions/v1")},
       std::string("error: ") + StrategyStandIn::current_refused},
      {"delete_org_strategy_version", R"({"versionId":"gone"})", {"DELETE " + at("/strategy/versions/gone")},
       "error: No version of this strategy has that id."},
  };
  // Each row is checked for answer, requests and messages together, so a call that answers well
  // but stores twice, or stores without telling the window, still fails.
  for (const auto& row : rows) {
    // Both counts have to be taken before ask(), since the checks below look only at what this
    // call added.
    const auto before = count_sent();
    const auto heard = told();
    const std::string got = ask(row.tool, row.args);
    // A prefix is enough, as the drafts carry more than a row wants to spell out. A row with just
    // "{" claims only that the call gave a JSON object and not an error.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.tool << " " << row.args << ": " << got;
    // Compares the full list, so an extra, missing or reordered request fails, not only a wrong
    // one.
    EXPECT_EQ(sent_since(before), row.requests) << row.tool << " " << row.args;
    // The window's messages pile up over the rows, hence the difference: 1 for a stored change, 0
    // for a read or a refusal.
    EXPECT_EQ(told() - heard, row.told) << row.tool << " " << row.args;
  }
  // Checks the content of the messages once for the whole run, as the rows count them but do not
  // look at them.
  for (const auto& heard : window()) EXPECT_EQ(heard, strategy_changed);
  // Reads what the publish row stored. The one-liner drafted after it was discarded again, so it
  // plays no part in the values below.
  const Json published = Json::parse(ask("get_org_strategy"))["strategy"];
  // The asset came with the first update and the goals with the second. Finding both shows that an
  // update changes the fields it names and keeps the rest of the draft.
  EXPECT_EQ(published["designSystem"], Json::array({"a1"}));
  EXPECT_EQ(published["goals"], Json::parse(R"([{"what":"demos","measure":"40"}])"));
  // The audience with a known id took that one's place.
  ASSERT_EQ(published["audiences"].size(), 2u);
  // Three audience items were set, with the ids a, b and a. The third replaced the first in its
  // place, leaving two entries in the order a, b, with a now named A2.
  EXPECT_EQ(published["audiences"][0]["name"], "A2");
  EXPECT_EQ(published["audiences"][1]["id"], "b");
}

// One running story like the org's, about how items of a member's strategy find their place.
// Setting "sales" twice leaves one goal, "payroll law" with and without outer spaces leaves one
// expertise entry, and the pillar "fear" set to 50 and then to 30 leaves one entry at 30. The
// publish row's answer shows all three at once, so the rows that lead to it only check the start
// of the draft.
TEST_F(StrategyTools, MemberSequencesPlaceByIdentityAndTrimTexts) {
  // The member's own paths lie under /me; only the read of another member's strategy goes to
  // /members with the id.
  const std::string get_draft = "GET " + at("/me/strategy/draft"), put_draft = "PUT " + at("/me/strategy/draft");
  // After the role of white space the draft equals the published strategy and counts as none,
  // which is why the next row reads the published strategy again. The instructions row gives
  // "at":9 and still succeeds: instructions are a single text, so the position has no bearing on
  // them.
  const std::vector<StrategyToolRow> rows = {
      {"get_member_strategy", "null", {"GET " + at("/me/strategy")}, R"({"strategy":{"role":null,)"},
      {"get_member_strategy", R"({"memberId":null})", {"GET " + at("/me/strategy")}, "{"},
      {"get_member_strategy", R"({"memberId":"m2"})", {"GET " + at("/members/m2/strategy")},
       R"({"strategy":{"role":"CTO")"},
      {"get_member_strategy", R"({"memberId":"nobody"})", {"GET " + at("/members/nobody/strategy")},
       "error: No member of this org has that id."},
      {"get_member_strategy_draft", "{}", {get_draft}, R"({"draft":null})"},
      {"update_member_strategy_draft", R"({"role":"  CFO  "})", {get_draft, "GET " + at("/me/strategy"), put_draft},
       R"({"draft":{"strategy":{"role":"CFO",)", 1},
      // A role of white space alone clears it, back to what is published.
      {"update_member_strategy_draft", R"({"role":" \t "})", {get_draft, put_draft}, R"({"draft":null})", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"goal","value":"sales"}})",
       {get_draft, "GET " + at("/me/strategy"), put_draft}, R"({"draft":)", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"goal","value":"sales"}})", {get_draft, put_draft},
       R"({"draft":)", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"expertise","value":" payroll law "}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"expertise","value":"payroll law"}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"org-pillar","value":{"id":"fear","share":50}}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"set_member_strategy_item", R"({"item":{"kind":"org-pillar","value":{"id":"fear","share":30}}})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"remove_member_strategy_item", R"({"list":"org-pillars","at":5})", {get_draft},
       "error: There is no org pillar at 5: the draft has 1 (0 to 0)."},
      {"remove_member_strategy_item", R"({"list":"facts","at":0})", {get_draft},
       "error: There is no fact at 0: the draft has none."},
      {"set_member_strategy_item", R"({"item":{"kind":"instructions","value":"  Short. "},"at":9})",
       {get_draft, put_draft}, R"({"draft":)", 1},
      {"publish_member_strategy", "{}", {get_draft, "PUT " + at("/me/strategy")},
       R"({"strategy":{"role":null,"expertise":["payroll law"],"facts":[],"goals":["sales"],)"
       R"("orgPillars":[{"id":"fear","share":30}])",
       1},
      {"publish_member_strategy", "{}", {get_draft}, "error: Nothing is drafted to publish: draft your strategy first."},
      {"discard_member_strategy_draft", "{}", {"DELETE " + at("/me/strategy/draft")}, R"({"draft":null})", 1},
      {"get_member_strategy_versions", "{}", {"GET " + at("/me/strategy/versions?limit=10")},
       R"({"versions":[{"strategy":{"role":null)"},
      {"delete_member_strategy_version", R"({"versionId":"v1"})", {"DELETE " + at("/me/strategy/versions/v1")},
       std::string("error: ") + StrategyStandIn::current_refused},
  };
  // The same three checks per row as for the org: the answer's start, the exact requests, and the
  // change in the number of messages.
  for (const auto& row : rows) {
    const auto before = count_sent();
    const auto heard = told();
    const std::string got = ask(row.tool, row.args);
    EXPECT_TRUE(got.starts_with(row.answer)) << row.tool << " " << row.args << ": " << got;
    EXPECT_EQ(sent_since(before), row.requests) << row.tool << " " << row.args;
    EXPECT_EQ(told() - heard, row.told) << row.tool << " " << row.args;
  }
  // The publish row's expected prefix ends before the instructions, so their trimming from "
  // Short. " is checked here.
  EXPECT_EQ(Json::parse(ask("get_member_strategy"))["strategy"]["instructions"], "Short.");
  // An older version goes, its id answered as given, the window told once.
  cloud.publish(1, {{"role", "CEO"}});
  // Publishing again made v1 an older version, so the delete refused as current in the last row
  // now goes through. The count is taken after that publish and before the delete, to measure the
  // deletes alone.
  const auto heard = told();
  EXPECT_EQ(ask("delete_member_strategy_version", R"({"versionId":"v1"})"), R"({"deleted":"v1"})");
  EXPECT_EQ(told() - heard, 1u);
  EXPECT_EQ(ask("delete_member_strategy_version", R"({"versionId":"v1"})"),
            "error: No version of this strategy has that id.");
  // Still 1 and not 2: the second delete found no version, and a failed change is not announced.
  EXPECT_EQ(told() - heard, 1u);
}

// Checks that the brief and the text check work from what is published and not from drafts, that
// the task shapes the brief, and that neither tool changes anything.
TEST_F(StrategyTools, BriefAndCheckReadBothPublishedStrategies) {
  // The first argument picks the strategy: 0 is the org's, 1 the member's own.
  cloud.publish(0, {{"style", {{"avoid", {"delve"}}}}});
  // A draft with another word to avoid. If the brief were made from drafts, "ignored" would show
  // up in place of "delve" below.
  cloud.set_draft(0, {{"style", {{"avoid", {"ignored"}}}}});
  const Json brief = Json::parse(ask("get_brief", R"({"task":"org-post"})"));
  // Counts the keys of the whole brief, so a field added to it or dropped from it is noticed here.
  EXPECT_EQ(brief.size(), 12u);
  // A post on the org's own channels is written for no member, so the author is null; the reply
  // further down has one.
  EXPECT_TRUE(brief["author"].is_null());
  EXPECT_EQ(brief["style"]["avoid"], Json::array({"delve"}));
  // Asks for a reply. The lists that only serve posts come back as empty arrays, still present as
  // keys, while the author is filled in.
  const Json comment = Json::parse(ask("get_brief", R"({"task":"reply"})"));
  for (const char* empty : {"pillars", "goals", "channels", "designSystem"}) EXPECT_EQ(comment[empty], Json::array());
  EXPECT_TRUE(comment["author"].is_object());
  // The wording of "says" is fetched by a second, identical call, so this test fixes the kind and
  // the span but not the sentence. The span counts characters, not UTF-8 bytes: in "é delve" the é
  // is 0, the space 1, and the word runs from 2 up to but not including 7. Counted in bytes it
  // would be 3 to 8, as é takes two.
  EXPECT_EQ(ask("check_text", R"({"text":"\u00e9 delve","task":"comment"})"),
            R"({"findings":[{"kind":"avoided-word","says":)" +
                Json(Json::parse(ask("check_text", R"({"text":"\u00e9 delve","task":"comment"})"))["findings"][0]["says"])
                    .dump() +
                R"(,"span":{"from":2,"to":7}}]})");
  // A text without faults answers an empty list, not null and not an error.
  EXPECT_EQ(ask("check_text", R"({"text":"Fine.","task":"reply"})"), R"({"findings":[]})");
  // Nothing was changed through the tools, so the window has nothing to hear.
  EXPECT_TRUE(window().empty());
  // Goes over all requests of the test, so a write slipped in by any of the calls above would
  // show.
  for (const auto& r : server.requests()) EXPECT_EQ(r.method, "GET");
}

// Has no cloud behind it, so the test can set the server's reply to each path itself.
class StrategyReadsRefused : public testing::ToolTest {};

// When both reads fail, the answer has to be the same one each time, and the org's failure is the
// one given.
TEST_F(StrategyReadsRefused, TheOrgsFailureAnswersWhenBothFail) {
  using plovern_testing::Reply;
  // The two refusals use different sentences, as otherwise the answer would not tell which of them
  // was chosen.
  server.on("GET", at("/strategy"), Reply::refusal(403, "The org's strategy is closed."));
  server.on("GET", at("/me/strategy"), Reply::refusal(403, "Yours is closed."));
  EXPECT_EQ(ask("get_brief", R"({"task":"comment"})"), "error: The org's strategy is closed.");
  EXPECT_EQ(ask("check_text", R"({"text":"x","task":"comment"})"), "error: The org's strategy is closed.");
  // Two calls with two reads each: the member's strategy is requested even though the org's is
  // refused.
  EXPECT_EQ(server.requests().size(), 4u);
}

// A refusal by the server must reach the caller in the server's own words, and must not be
// announced as a change.
TEST_F(StrategyTools, OrgWritesRefusedByTheServerAnswerItsSentence) {
  // Affects writes only. The reads that come before a write still succeed, so each call gets as
  // far as the request to be refused.
  cloud.refuse_org_writes();
  // The arguments are all well formed, so the error can only come from the server and not from
  // reading them.
  for (const auto& [tool, args] : std::vector<std::pair<const char*, const char*>>{
           {"update_org_strategy_draft", "{}"},
           {"set_org_strategy_item", R"({"item":{"kind":"category","value":"x"}})"},
           {"discard_org_strategy_draft", "{}"},
           {"delete_org_strategy_version", R"({"versionId":"v1"})"},
       })
    EXPECT_EQ(ask(tool, args), fmt::format("error: {}", StrategyStandIn::not_admin)) << tool;
  // The draft is put into the cloud directly, because drafting through the tools is refused here,
  // and without a draft the publish would stop at "Nothing is drafted". Its six empty pillars do
  // not keep the draft from being sent: the expected answer is the server's sentence, not a
  // complaint about the content.
  cloud.set_draft(0, {{"pillars", Json::array({Json::object(), Json::object(), Json::object(), Json::object(),
                                              Json::object(), Json::object()})}});
  EXPECT_EQ(ask("publish_org_strategy"), std::string("error: ") + StrategyStandIn::not_admin);
  // Covers all five refused calls, as the window is not looked at before.
  EXPECT_TRUE(window().empty());
}

// Arguments are read completely before a tool runs, so a bad key, type or missing field gives a
// protocol error and costs no request.
TEST_F(StrategyTools, UnreadableArgumentsSendNothing) {
  // The message lists the accepted words in order. They are matched exactly: "Comment" with a
  // capital is refused although "comment" is one of them.
  const std::string variants = "expected one of `org-post`, `member-post`, `comment`, `reply`";
  // Each row holds the call and a part of the reason expected. Arguments of null count as an empty
  // record, so a delete then lacks its versionId, and "facts" and "channels" are refused because
  // each belongs to the other strategy's lists.
  const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> rows = {
      {{"get_brief", R"({"task":"post"})"}, "unknown variant `post`, " + variants},
      {{"get_brief", R"({"task":"Comment"})"}, "unknown variant `Comment`, " + variants},
      {{"get_brief", "{}"}, "missing field `task`"},
      {{"get_brief", R"({"task":"comment","tone":1})"}, "unknown field `tone`"},
      {{"check_text", R"({"task":"reply","text":"x","lang":"en"})"}, "unknown field `lang`"},
      {{"check_text", R"({"task":"reply"})"}, "missing field `text`"},
      {{"check_text", R"({"text":3,"task":"reply"})"}, "invalid type: integer `3`, expected a string"},
      {{"get_member_strategy", R"({"memberId":5})"}, "invalid type: integer `5`, expected a string"},
      {{"get_member_strategy", R"({"member":"m2"})"}, "unknown field `member`"},
      {{"get_org_strategy_versions", R"({"limit":-1})"}, "invalid value: integer `-1`, expected u32"},
      {{"get_member_strategy_versions", R"({"page":2})"}, "unknown field `page`"},
      {{"get_org_strategy_versions", R"({"cursor":4})"}, "invalid type: integer `4`, expected a string"},
      {{"delete_org_strategy_version", "null"}, "missing field `versionId`"},
      {{"delete_member_strategy_version", R"({"versionId":7})"}, "invalid type: integer `7`, expected a string"},
      {{"set_org_strategy_item", R"({"item":{"kind":"mystery","value":"x"}})"}, "unknown variant `mystery`"},
      {{"set_org_strategy_item", R"({"item":{"kind":"goal","value":"x"}})"}, "invalid type"},
      {{"set_org_strategy_item", R"({"item":{"kind":"category","value":"x"},"at":-1})"}, "invalid value"},
      {{"set_org_strategy_item", R"({"at":0})"}, "missing field `item`"},
      {{"remove_org_strategy_item", R"({"list":"goals"})"}, "missing field `at`"},
      {{"remove_org_strategy_item", R"({"list":"facts","at":0})"}, "unknown variant `facts`"},
      {{"remove_member_strategy_item", R"({"list":"channels","at":0})"}, "unknown variant `channels`"},
      {{"set_member_strategy_item", R"({"item":{"kind":"goal","value":"fame"}})"}, "unknown variant `fame`"},
      {{"set_member_strategy_item", R"({"item":{"kind":"role","value":"x"},"at":1.5})"}, "invalid type"},
      {{"update_org_strategy_draft", R"({"title":"x"})"}, "unknown field `title`"},
      {{"update_member_strategy_draft", R"({"role":7})"}, "invalid type: integer `7`, expected a string"},
  };
  for (const auto& [call, reason] : rows) {
    const std::string got = ask(call.first, call.second);
    // Code -32602 is JSON-RPC's "invalid params". It sets these failures apart from the "error: "
    // answers a tool gives once it has run.
    EXPECT_TRUE(got.starts_with("rpc -32602 failed to deserialize parameters: ")) << call.first << ": " << got;
    // The reason is looked for anywhere in the text, since the reader may put more around it.
    EXPECT_NE(got.find(reason), std::string::npos) << call.first << " " << call.second << ": " << got;
  }
  // Checked after the loop, so it holds for every row together.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

// Runs through the tool table itself, so a tool added there is covered without being listed here.
// If it has required arguments it needs a line below, or it fails on those before the sign-in is
// looked at.
TEST_F(StrategyTools, SignedOutEveryToolAnswersTheSentenceAndSendsNothing) {
  // The session has to be gone before start(), so that the app comes up without one.
  std::filesystem::remove(session_path());
  start();
  for (const Tool& row : strategy_tools) {
    // Enough for the tools whose arguments are all optional or absent; the lines below replace it
    // where a key is required.
    std::string args = "{}";
    const std::string name(row.name);
    if (name == "get_brief") args = R"({"task":"reply"})";
    if (name == "check_text") args = R"({"text":"x","task":"reply"})";
    // Both conditions are needed: the tools that list versions also have "version" in their names
    // but take no id.
    if (name.find("version") != std::string::npos && name.starts_with("delete")) args = R"({"versionId":"v1"})";
    // Has to come before the next line, which replaces this value for the org tool. A role is a
    // member's item only, and the org tool would refuse it as unreadable.
    if (name.starts_with("set_")) args = R"({"item":{"kind":"role","value":"x"}})";
    if (name == "set_org_strategy_item") args = R"({"item":{"kind":"category","value":"x"}})";
    if (name == "remove_org_strategy_item") args = R"({"list":"goals","at":0})";
    if (name == "remove_member_strategy_item") args = R"({"list":"goals","at":0})";
    // All tools give the same sentence, the reading ones included.
    EXPECT_EQ(ask(row.name, args), fmt::format("error: {}", testing::signed_out)) << name;
  }
  EXPECT_TRUE(server.requests().empty());
}

// ---------------------------------------------------------------- listing

const Tool& strategy_row(std::string_view name) {
  // Returns the table's own row, not a copy. An unknown name marks the test as failed and hands
  // back the first row, as a reference has to refer to something and a test may go on after the
  // failure.
  for (const Tool& row : strategy_tools)
    if (row.name == name) return row;
  ADD_FAILURE() << "no row " << name;
  return strategy_tools[0];
}

// Fixes the order of the table, its presence in both tool sets, and which tools share a schema
// object.
TEST(StrategyListing, TwentyRowsInTheirOrderInBothSets) {
  const std::vector<std::string_view> names = {
      "get_org_strategy",          "get_org_strategy_draft",      "update_org_strategy_draft",
      "set_org_strategy_item",     "remove_org_strategy_item",    "discard_org_strategy_draft",
      "publish_org_strategy",      "get_org_strategy_versions",   "delete_org_strategy_version",
      "get_member_strategy",       "get_member_strategy_draft",   "update_member_strategy_draft",
      "set_member_strategy_item",  "remove_member_strategy_item", "discard_member_strategy_draft",
      "publish_member_strategy",   "get_member_strategy_versions", "delete_member_strategy_version",
      "get_brief",                 "check_text"};
  // Has to stop the test on a mismatch, because the loop below indexes the table by the positions
  // of the expected names.
  ASSERT_EQ(strategy_tools.size(), names.size());
  const Json empty = Json::parse(R"({"type":"object","properties":{}})");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Tool& row = strategy_tools[i];
    EXPECT_EQ(row.name, names[i]);
    // Compares addresses: each set has to find this very row and not another one with the same
    // name.
    EXPECT_EQ(full_tool_set().find(row.name), &row);
    EXPECT_EQ(extension_tool_set().find(row.name), &row);
    // Stops here when there is no schema function, since the next lines call it.
    ASSERT_NE(row.output_schema, nullptr) << row.name;
    EXPECT_EQ((*row.output_schema())["type"], "object") << row.name;
    // Only the root of a schema is checked for a title or description; the single properties do
    // carry texts.
    EXPECT_FALSE(row.output_schema()->contains("title")) << row.name;
    EXPECT_FALSE(row.output_schema()->contains("description")) << row.name;
    EXPECT_FALSE(row.input_schema()->contains("description")) << row.name;
    // Every strategy tool needs a signed-in user, which the signed-out test relies on.
    EXPECT_FALSE(row.runs_signed_out);
  }
  // The seven tools without arguments share one empty schema.
  std::size_t without = 0;
  // First finds the tools whose input schema has the content of an empty object, then checks by
  // address that they all use the one shared object.
  for (const Tool& row : strategy_tools)
    if (*row.input_schema() == empty) {
      ++without;
      EXPECT_EQ(row.input_schema(), empty_input_schema()) << row.name;
    }
  // They are get, get draft, discard and publish for the org, and get draft, discard and publish
  // for the member. Reading a member's strategy is not among them, as it takes an optional id.
  EXPECT_EQ(without, 7u);
  // One output schema object per record.
  for (const char* name : {"update_org_strategy_draft", "set_org_strategy_item", "remove_org_strategy_item",
                           "discard_org_strategy_draft"})
    EXPECT_EQ(strategy_row(name).output_schema(), strategy_row("get_org_strategy_draft").output_schema()) << name;
  // The schema functions return pointers, so these comparisons ask for the same object and not
  // merely for equal content.
  EXPECT_EQ(strategy_row("delete_org_strategy_version").output_schema(),
            strategy_row("delete_member_strategy_version").output_schema());
  EXPECT_EQ(strategy_row("get_org_strategy_versions").input_schema(),
            strategy_row("get_member_strategy_versions").input_schema());
  EXPECT_EQ(strategy_row("get_org_strategy").description, strategy::texts::get_org_strategy);
  EXPECT_EQ(strategy_row("check_text").description, strategy::texts::check_text);
}

// Compares schemas with JSON written out by hand, so a changed description, key or required mark
// in strategy.h shows up here as a difference.
TEST(StrategySchemas, AsWrittenByHand) {
  const std::string d = json::schema_dialect;
  // Puts the opening brace and the $schema entry in front. The text passed in therefore starts
  // with a property and brings the closing brace of the root itself.
  const auto root = [&](const std::string& rest) { return Json::parse(R"({"$schema":")" + d + R"(",)" + rest); };
  // The definition that the brief and the check both refer to, kept in one place as the two
  // schemas have to agree on it.
  const std::string task =
      R"("plovern_core::strategy::brief::Task":{"type":"string","enum":["org-post","member-post","comment","reply"]})";
  EXPECT_EQ(*strategy_row("get_brief").input_schema(),
            root(R"("type":"object","properties":{"task":{"description":)" + Json(strategy::texts::brief_task).dump() +
                 R"(,"$ref":"#/$defs/plovern_core::strategy::brief::Task"}},"additionalProperties":false,)"
                 R"("required":["task"],"$defs":{)" + task + "}}"));
  // Here the descriptions are written out and not taken from the constants, so a change to those
  // texts fails this test.
  EXPECT_EQ(*strategy_row("check_text").input_schema(),
            root(R"("type":"object","properties":{"text":{"description":"The text as written, whole.","type":"string"},)"
                 R"("task":{"description":"What it is: \"org-post\", \"member-post\", \"comment\" or \"reply\".",)"
                 R"("$ref":"#/$defs/plovern_core::strategy::brief::Task"}},"additionalProperties":false,)"
                 R"("required":["text","task"],"$defs":{)" + task + "}}"));
  // With both fields optional there is no "required", and null is allowed beside the type. The
  // minimum is 0 because the number is unsigned, although the text speaks of 1 to 50: a 0 passes
  // the schema and is raised to 1 later.
  EXPECT_EQ(*strategy_row("get_org_strategy_versions").input_schema(),
            root(R"("type":"object","properties":{)"
                 R"("cursor":{"description":"The previous page's `next`, for the page after it.",)"
                 R"("type":["string","null"]},)"
                 R"("limit":{"description":"How many versions, 1 to 50; 10 when not given.",)"
                 R"("type":["integer","null"],"format":"uint32","minimum":0}},)"
                 R"("additionalProperties":false,"$defs":{}})"));
  EXPECT_EQ(*strategy_row("delete_org_strategy_version").input_schema(),
            root(R"("type":"object","properties":{"versionId":{)"
                 R"("description":"The version's id, its `version.id` as the versions list it.","type":"string"}},)"
                 R"("additionalProperties":false,"required":["versionId"],"$defs":{}})"));
  // The id is optional, so the type allows null and no "required" appears, unlike for the delete
  // tool above.
  EXPECT_EQ(*strategy_row("get_member_strategy").input_schema(),
            root(R"("type":"object","properties":{"memberId":{)"
                 R"("description":"The member's user id, from the org's members; none for the user's own.",)"
                 R"("type":["string","null"]}},"additionalProperties":false,"$defs":{}})"));
  EXPECT_EQ(*strategy_row("delete_org_strategy_version").output_schema(),
            root(R"("type":"object","properties":{"deleted":{)"
                 R"("description":"The id of the version deleted, as given.","type":"string"}},)"
                 R"("additionalProperties":false,"required":["deleted"],"$defs":{}})"));

  // A copy, so that looking up keys with [] cannot touch the shared schema; a key that is not
  // there reads as null and fails the comparison.
  Json remove_org = *strategy_row("remove_org_strategy_item").input_schema();
  EXPECT_EQ(remove_org["properties"],
            Json::parse(R"({"list":{"description":"The list to remove the item from.",)"
                        R"("$ref":"#/$defs/OrgList"},)"
                        R"("at":{"description":"The item's place in the draft's list, from 0.",)"
                        R"("type":"integer","format":"uint","minimum":0}})"));
  // Both are needed for a removal; compare the set tools below, where the position may be left
  // out.
  EXPECT_EQ(remove_org["required"], Json::parse(R"(["list","at"])"));
  EXPECT_EQ(remove_org["additionalProperties"], false);
  // The order counts too, as JSON arrays are compared item by item.
  EXPECT_EQ(remove_org["$defs"]["OrgList"]["enum"],
            Json::parse(R"(["alternatives","differentiators","audiences","messages","pillars","examples","goals","channels"])"));
  Json remove_member = *strategy_row("remove_member_strategy_item").input_schema();
  // Has expertise, facts and org-pillars, which the org lacks, and none of the org's channels,
  // messages or audiences.
  EXPECT_EQ(remove_member["$defs"]["MemberList"]["enum"],
            Json::parse(R"(["expertise","facts","goals","org-pillars","pillars","examples"])"));
  // The two set tools differ only in their item type and the text for the position, so one loop
  // checks both.
  for (const auto& [name, item, doc] :
       {std::tuple{"set_org_strategy_item", "OrgItem", strategy::texts::org_at},
        std::tuple{"set_member_strategy_item", "MemberItem", strategy::texts::member_at}}) {
    Json set = *strategy_row(name).input_schema();
    EXPECT_EQ(set["properties"]["item"]["$ref"], std::string("#/$defs/") + item) << name;
    // "uint" comes from the usize mark and null from the field being optional; in the remove tools
    // the same position is a plain integer.
    EXPECT_EQ(set["properties"]["at"],
              Json::parse(R"({"description":)" + Json(doc).dump() +
                          R"(,"type":["integer","null"],"format":"uint","minimum":0})"))
        << name;
    EXPECT_EQ(set["required"], Json::parse(R"(["item"])")) << name;
    EXPECT_EQ(set["additionalProperties"], false) << name;
  }

  // Drafted: the draft or null, the Draft record among the definitions.
  Json drafted = *strategy_row("get_org_strategy_draft").output_schema();
  // The draft is a reference or null, written as anyOf since a reference cannot be listed in a
  // "type" array.
  EXPECT_EQ(drafted["properties"],
            Json::parse(R"({"draft":{"description":)" + Json(strategy::texts::drafted_draft).dump() +
                        R"(,"anyOf":[{"$ref":"#/$defs/Draft"},{"type":"null"}]}})"));
  EXPECT_EQ(drafted["$defs"]["Draft"]["properties"].size(), 4u);
  // The two Draft definitions have the same name in their schemas and are told apart by the
  // strategy they refer to: Strategy for the org, MemberStrategy below.
  EXPECT_EQ(drafted["$defs"]["Draft"]["properties"]["strategy"]["$ref"], "#/$defs/Strategy");
  EXPECT_EQ(Json(*strategy_row("get_member_strategy_draft").output_schema())["$defs"]["Draft"]["properties"]["strategy"]
                ["$ref"],
            "#/$defs/MemberStrategy");

  Json checked = *strategy_row("check_text").output_schema();
  EXPECT_EQ(checked["properties"],
            Json::parse(R"({"findings":{"description":)" + Json(strategy::texts::findings).dump() +
                        R"(,"type":"array","items":{"$ref":"#/$defs/Finding"}}})"));
  // A finding may concern the text as a whole, so its span can be null.
  EXPECT_EQ(checked["$defs"]["Finding"]["properties"]["span"]["anyOf"],
            Json::parse(R"([{"$ref":"#/$defs/Span"},{"type":"null"}])"));

  Json brief = *strategy_row("get_brief").output_schema();
  // The properties of the brief that carry a text of their own; the rest are expected to have
  // none.
  const std::vector<std::pair<const char*, const char*>> described = {
      {"positioning", "The org's, whoever writes: what is said of it holds for all."},
      {"pillars", "What a post may be about; none for a comment or a reply, which follow the lead's post."},
      {"examples", "At most [`MAX_EXAMPLES`], the member's first."},
      {"goals", "The org's goals, its channels' notes and its design system's assets: a post's only."},
      {"author", "The member written for; `None` on the org's own channels."},
  };
  // Adds 1 for each property with a description. Together with the comparison below, it catches a
  // text that turns up on a property not in the list, which looking up the five alone would miss.
  std::size_t with_text = 0;
  for (const auto& [key, value] : brief["properties"].items()) with_text += value.contains("description");
  EXPECT_EQ(with_text, described.size());
  for (const auto& [key, text] : described) EXPECT_EQ(brief["properties"][key]["description"], text) << key;
}

// The drafts, the brief, the check and the change and item arguments whole:
// each golden holds the records written for these tools, and names the
// strategy's own records, whose hand-written definitions the core's golden
// keeps, so that `$defs` is exactly what each schema reaches.
TEST(StrategySchemas, WholeWithTheStrategysRecords) {
  // The core package's golden, the one place where the strategy's own records are written out; the
  // tools' goldens name them and do not repeat them.
  const Json core = Json::parse(testing::read_text(
      plovern_testing::desktop_source_file("../packages/core/strategy/testdata/strategy_defs.json")));
  const Json goldens = Json::parse(
      testing::read_text(plovern_testing::desktop_source_file("mcp/testdata/strategy_tool_schemas.json")));
  // Guards against a golden lost from the file, which the loop alone would pass over in silence. A
  // golden added there needs this number raised.
  ASSERT_EQ(goldens.size(), 10u);
  for (const auto& [key, entry] : goldens.items()) {
    // A copy, because the core definitions are filled into it below.
    Json expected = entry["schema"];
    for (const auto& name : entry["core"]) {
      // Stops on a name the core golden does not have, since the lookup that follows relies on the
      // key being there.
      ASSERT_TRUE(core.contains(name.get<std::string>())) << key << ": " << name;
      // Only the names this entry lists are added, so a record the schema no longer reaches, or
      // reaches anew, makes the comparison fail.
      expected["$defs"][name.get<std::string>()] = core[name.get<std::string>()];
    }
    // The tool's name is the part of the key before the space: "get_brief output" gives get_brief.
    const Tool& row = strategy_row(key.substr(0, key.find(' ')));
    // Any key that does not end in " input" is taken to be about the output schema.
    const bool input = key.ends_with(" input");
    EXPECT_TRUE(json::cases::same_schema(*(input ? row.input_schema() : row.output_schema()), expected.dump())) << key;
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
