/*
 * Runs the proposal tools by name with JSON text, as an agent would, against a fake server, and
 * compares the answer, the requests sent and the events the window received. Answers starting with
 * "rpc -32602" come from decoding the arguments, those with "error:" from the tool or its
 * operation. The fixture's kept session, routes and event list carry over from step to step within
 * a test, so the order of the steps matters. The last test compares schemas instead and needs no
 * server.
 */
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/models/proposals/proposal.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::proposal_json;

// Builds the arguments of a revision with three choices. The first reason has spaces around it, to
// show trimming, and the second is empty, to show that this is allowed. The slash in the id makes
// the tests notice if it isn't escaped in the request's path.
std::string three(std::string a = "one", std::string b = "two", std::string c = "three", int pick = 2) {
  return Json{{"proposalId", "p/1"},
              {"choices", Json::array({{{"text", a}, {"reason", " r1 "}},
                                       {{"text", b}, {"reason", ""}},
                                       {{"text", c}, {"reason", "r3"}}})},
              {"pick", pick}}
      .dump();
}
using testing::repeat;

class ProposalTools : public testing::ToolTest {
 protected:
  // The base class goes first, then the routes are added. These are standing answers; a test that
  // wants another one for a single request puts `once` in front of them.
  void SetUp() override {
    ToolTest::SetUp();
    server.on("PUT", "/v1/orgs/o1/proposals/p%2F1/choices", Reply::json(200, proposal_json));
    server.on("PUT", "/v1/orgs/o1/proposals/p%2F1/suggestion", Reply::json(200, proposal_json));
  }
};

// The rows with two faults pin down the order of the checks: the number of choices, then the pick,
// then the texts from the first choice on. Two choices with pick 5 are refused for their count,
// and an empty first text with pick 9 for the pick.
TEST_F(ProposalTools, RevisionIsCheckedWhollyBeforeAnyRequest) {
  // Kept apart because the same answer is expected again below, without a session.
  const std::string no_text = "error: choice 2 has no text";
  // In the row with two blank texts the second choice is named, as the first fault found ends the
  // check. The row of 1,251 "é" is 2,502 bytes long, so the number in its message shows that
  // characters are counted.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"proposalId":"p/1","choices":[{"text":"a","reason":""},{"text":"b","reason":""}],"pick":5})",
       "error: 2 choices instead of 3"},
      {R"({"proposalId":"p/1","choices":[],"pick":1})", "error: 0 choices instead of 3"},
      {R"({"proposalId":"p/1","choices":[{"text":"a","reason":""},{"text":"b","reason":""},)"
       R"({"text":"c","reason":""},{"text":"d","reason":""}],"pick":1})",
       "error: 4 choices instead of 3"},
      {three("a", "b", "c", 0), "error: pick 0 is not 1, 2 or 3"},
      {three("a", "b", "c", 4), "error: pick 4 is not 1, 2 or 3"},
      {three("", "b", "c", 9), "error: pick 9 is not 1, 2 or 3"},
      {three("a", " \t\n", "", 1), no_text},
      {three(std::string(1251, 'x'), "b", "c", 1), "error: choice 1 is 1251 characters, over 1250"},
      {three("a", "b", repeat("\u00e9", 1251), 1), "error: choice 3 is 1251 characters, over 1250"},
      // Read before the operation runs.
      {R"({"proposalId":"p/1","revision":{"choices":[],"pick":1}})",
       "rpc -32602 failed to deserialize parameters: unknown field `revision`, expected one of `proposalId`, "
       "`choices`, `pick`"},
      {R"({"proposalId":"p/1","choices":[],"pick":1,"reason":"x"})",
       "rpc -32602 failed to deserialize parameters: unknown field `reason`, expected one of `proposalId`, "
       "`choices`, `pick`"},
      {R"({"proposalId":"p/1","choices":[{"text":"a","reason":"","pick":1}],"pick":1})",
       "rpc -32602 failed to deserialize parameters: unknown field `pick`, expected `text` or `reason`"},
      {R"({"proposalId":"p/1","choices":[],"pick":-1})",
       "rpc -32602 failed to deserialize parameters: invalid value: integer `-1`, expected usize"},
      {R"({"proposalId":"p/1","choices":[]})",
       "rpc -32602 failed to deserialize parameters: missing field `pick`"},
  };
  for (const auto& [args, answer] : refused) EXPECT_EQ(ask("revise_proposal", args), answer) << args;
  // Counted after the whole loop, so a single request from one of the rows fails here.
  EXPECT_EQ(count_sent(), 0u);
  // Without a session the fault in the text is still what gets reported, so the choices are
  // checked before the session is looked at.
  keep_session("");
  EXPECT_EQ(ask("revise_proposal", three("a", "", "c")), no_text);
  EXPECT_EQ(count_sent(), 0u);
}

TEST_F(ProposalTools, RevisionSendsTheTrimmedChoicesAndThePick) {
  // An empty second string means that the body isn't compared, which spares writing out the long
  // texts. The row with 1,250 "x" has three spaces around them, 1,253 characters in all, and
  // passes because trimming comes before counting. The row of "é" passes at 2,500 bytes.
  const std::pair<std::string, std::string> passed[] = {
      {three(" one ", "two\n", "\tthree", 3),
       R"({"choices":[{"text":"one","reason":"r1"},{"text":"two","reason":""},{"text":"three","reason":"r3"}],"pick":3})"},
      {three("  " + std::string(1250, 'x') + " ", "b", "c", 1), ""},
      {three(repeat("\u00e9", 1250), "b", "c", 2), ""},
  };
  for (const auto& [args, body] : passed) {
    EXPECT_EQ(Json::parse(ask("revise_proposal", args)), Json::parse(proposal_json)) << args;
    EXPECT_EQ(server.requests().back().method, "PUT");
    if (!body.empty()) {
      // Compared as text and not as parsed JSON, so the order of the keys counts too.
      EXPECT_EQ(last_body(), body);
    }
  }
  // One event for each of the three revisions that went through.
  EXPECT_EQ(window(), std::vector<std::string>(3, R"(monitor-changed ["proposals"])"));
  // Takes the place of the standing answer for one request. The server's words reach the agent
  // after "error: ", and the window's events stay at three, since nothing changed.
  server.once("PUT", "/v1/orgs/o1/proposals/p%2F1/choices",
              Reply::refusal(409, "It is still being written."));
  EXPECT_EQ(ask("revise_proposal", three()), "error: It is still being written.");
  EXPECT_EQ(window().size(), 3u);
}

TEST_F(ProposalTools, SuggestionNeedsAReasonAndIsSentTrimmed) {
  // Wraps a suggestion's JSON as it is, so the rows can hold ones that don't decode.
  auto suggest = [](std::string_view suggestion) {
    return R"({"proposalId":"p/1","suggestion":)" + std::string(suggestion) + "}";
  };
  const std::string decoding = "rpc -32602 failed to deserialize parameters: ";
  const std::pair<std::string, std::string> refused[] = {
      {suggest(R"({"reaction":"like","action":"none","reason":"  "})"),
       "error: the suggestion needs a reason"},
      {suggest(R"({"reaction":"like","action":"none","reason":"\u3000\n"})"),
       "error: the suggestion needs a reason"},
      {suggest(R"({"reaction":"like","action":"none"})"), decoding + "missing field `reason`"},
      {suggest(R"({"reaction":"like","action":"like","reason":"x"})"),
       decoding + "unknown variant `like`, expected one of `none`, `repost`, `comment`"},
      {suggest(R"({"reaction":"Like","action":"none","reason":"x"})"),
       decoding +
           "unknown variant `Like`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
      {suggest(R"({"reaction":"like","action":"none","reason":"x","why":"y"})"),
       decoding + "unknown field `why`, expected one of `reaction`, `action`, `reason`"},
  };
  for (const auto& [args, answer] : refused) EXPECT_EQ(ask("suggest_proposal", args), answer) << args;
  EXPECT_EQ(count_sent(), 0u);
  // Signed out, the blank reason is still named first. A sound suggestion gets as far as the
  // session and is refused there, again with no request sent.
  keep_session("");
  EXPECT_EQ(ask("suggest_proposal", refused[0].first), refused[0].second);
  EXPECT_EQ(ask("suggest_proposal", suggest(R"({"reaction":"like","action":"none","reason":"x"})")),
            "error: " + std::string(testing::signed_out));
  EXPECT_EQ(count_sent(), 0u);

  // Signs in again, as the step above left the session empty.
  keep_session(R"({"token":"tok","org":"o1"})");
  EXPECT_EQ(Json::parse(ask("suggest_proposal",
                            suggest(R"({"reaction":"love","action":"repost","reason":" A like. "})"))),
            Json::parse(proposal_json));
  // The reason went in as " A like. " and is sent without its outer spaces.
  EXPECT_EQ(last_body(), R"({"reaction":"love","action":"repost","reason":"A like."})");
  // The list holds one event for the whole test, so none of the refusals above told the window of
  // a change.
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["proposals"])"});
}

TEST_F(ProposalTools, ReadingOneProposal) {
  // The activity the server no longer has is null.
  server.on("GET", "/v1/orgs/o1/proposals/p1", Reply::json(200, proposal_json));
  // No route for activity a1 exists yet, so the proposal is found and its activity isn't. The card
  // still comes back, with null in that place. Adding the route below fills it in for the same
  // call.
  const Json card = Json::parse(ask("get_proposal", R"({"proposalId":"p1"})"));
  EXPECT_EQ(card["proposal"], Json::parse(proposal_json));
  EXPECT_TRUE(card["activity"].is_null());
  server.on("GET", "/v1/orgs/o1/activities/a1", Reply::json(200, testing::activity_json("a1")));
  EXPECT_EQ(Json::parse(ask("get_proposal", R"({"proposalId":"p1"})"))["activity"]["id"], "a1");

  // An activity without a proposal: the activity is read, no proposal asked for.
  const auto before = count_sent();
  EXPECT_EQ(ask("get_activity_proposal", R"({"activityId":"a1"})"), "error: activity a1 has no proposal");
  const auto targets = sent();
  // Cuts off the requests made before this step, so that what remains is exactly what
  // get_activity_proposal sent: the activity alone, which already says that it has no proposal.
  EXPECT_EQ(std::vector<std::string>(targets.begin() + before, targets.end()),
            std::vector<std::string>{"GET /v1/orgs/o1/activities/a1"});
  // There is no route for a9, and the answer is the same as for a1, which exists but has no
  // proposal.
  EXPECT_EQ(ask("get_activity_proposal", R"({"activityId":"a9"})"), "error: activity a9 has no proposal");

  // The second argument puts a proposal's id on the activity, and the tool follows it to the route
  // for p1 set at the start of this test.
  server.on("GET", "/v1/orgs/o1/activities/a2", Reply::json(200, testing::activity_json("a2", "p1")));
  EXPECT_EQ(Json::parse(ask("get_activity_proposal", R"({"activityId":"a2"})")), Json::parse(proposal_json));

  EXPECT_EQ(ask("get_proposal", R"({"proposalId":"p9"})"), "error: no proposal with id p9");
  EXPECT_EQ(ask("get_proposal", R"({"proposalId":"p1","activityId":"a1"})"),
            "rpc -32602 failed to deserialize parameters: unknown field `activityId`, expected `proposalId`");
  // Reading changes nothing, so the window has been told nothing through all the steps above.
  EXPECT_TRUE(window().empty());
}

// Takes the server's three kinds of answer in turn. A 200 gives true; a 409 gives false, but still
// wakes the writer and refreshes the window; a 404 is an error and does neither. writer_woken has
// to forget the wake once it is read, or the false expected after the 404 could not follow two
// that were true.
TEST_F(ProposalTools, RetryAnswersChangedAndWakesTheWriterOnA409Too) {
  server.once("POST", "/v1/orgs/o1/proposals/p%2F1/retry", Reply::json(200, proposal_json));
  EXPECT_EQ(ask("retry_proposal", R"({"proposalId":"p/1"})"), R"({"changed":true})");
  EXPECT_EQ(last_body(), "{}");
  EXPECT_TRUE(writer_woken());
  server.once("POST", "/v1/orgs/o1/proposals/p%2F1/retry", Reply::refusal(409, "Not failed."));
  EXPECT_EQ(ask("retry_proposal", R"({"proposalId":"p/1"})"), R"({"changed":false})");
  EXPECT_TRUE(writer_woken());
  // One event for the 200 and one for the 409. The count stays at two after the 404 below.
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["proposals"])"));
  server.once("POST", "/v1/orgs/o1/proposals/p%2F1/retry", Reply::refusal(404, "No such proposal."));
  EXPECT_EQ(ask("retry_proposal", R"({"proposalId":"p/1"})"), "error: No such proposal.");
  EXPECT_FALSE(writer_woken());
  EXPECT_EQ(window().size(), 2u);
}

TEST_F(ProposalTools, AProposalPageIsAskedByStatusAndFittedToOneAnswer) {
  // Makes a proposal whose first choice has a text of the given length, which is how the tests
  // below set the size of a page.
  auto proposal = [](std::string_view id, std::string_view activity, std::size_t bytes) {
    Json p = Json::parse(proposal_json);
    p["id"] = id;
    p["activityId"] = activity;
    p["choices"][0]["text"] = std::string(bytes, 'w');
    return p;
  };
  // Activity a1 is the single one sent along, so a proposal answering a9 comes without its
  // activity.
  auto page = [&](std::vector<Json> proposals, std::optional<std::string> next) {
    return Json{{"proposals", std::move(proposals)},
                {"activities", Json::array({Json::parse(testing::activity_json("a1"))})},
                {"next", next ? Json(*next) : Json()}}
        .dump();
  };
  server.on("GET", "/v1/orgs/o1/proposals", Reply::json(200, page({proposal("p1", "a1", 5)}, "p2")));
  // A missing limit is asked for as 50, 0 as 1 and 500 as 100. The cursor goes out as `from`, with
  // its slash escaped.
  const std::pair<const char*, const char*> asked[] = {
      {R"({"status":"written"})", "/v1/orgs/o1/proposals?status=written&limit=50"},
      {R"({"status":"failed","limit":0})", "/v1/orgs/o1/proposals?status=failed&limit=1"},
      {R"({"status":"cancelled","cursor":"p/1","limit":500})",
       "/v1/orgs/o1/proposals?status=cancelled&from=p%2F1&limit=100"},
  };
  for (const auto& [args, target] : asked) {
    const Json answer = Json::parse(ask("list_proposals", args));
    EXPECT_EQ(answer["next"], "p2") << args;
    // The server sends the activities in a list beside the proposals; the tool's answer puts each
    // inside the card of the proposal that answers it.
    EXPECT_EQ(answer["proposals"][0]["activity"]["id"], "a1") << args;
    EXPECT_EQ(server.requests().back().target, target) << args;
  }
  // Checks how the answer begins and no more: rfind with position 0 can match at the start alone.
  EXPECT_EQ(ask("list_proposals", R"({"status":"done"})").rfind("rpc -32602 ", 0), 0u);
  EXPECT_EQ(ask("list_proposals", "{}"),
            "rpc -32602 failed to deserialize parameters: missing field `status`");

  // With 45,000 characters in p1 there is no room left for p2. The server said that nothing
  // follows, yet the answer's `next` must be "p2", or p2 would be lost to the agent.
  server.once("GET", "/v1/orgs/o1/proposals",
              Reply::json(200, page({proposal("p1", "a1", 45'000), proposal("p2", "a9", 5)}, std::nullopt)));
  Json answer = Json::parse(ask("list_proposals", R"({"status":"written"})"));
  EXPECT_EQ(answer["proposals"].size(), 1u);
  EXPECT_EQ(answer["next"], "p2");
  // The same two proposals with short texts both fit, so the server's null `next` stays, and p2
  // shows null for the activity that wasn't sent.
  server.once("GET", "/v1/orgs/o1/proposals",
              Reply::json(200, page({proposal("p1", "a1", 5), proposal("p2", "a9", 5)}, std::nullopt)));
  answer = Json::parse(ask("list_proposals", R"({"status":"written"})"));
  EXPECT_EQ(answer["proposals"].size(), 2u);
  EXPECT_TRUE(answer["next"].is_null());
  EXPECT_TRUE(answer["proposals"][1]["activity"].is_null());
  // An empty page has no card to take an id from, and comes out with an empty list and a null
  // `next`.
  server.once("GET", "/v1/orgs/o1/proposals", Reply::json(200, page({}, std::nullopt)));
  EXPECT_EQ(ask("list_proposals", R"({"status":"written"})"), R"({"proposals":[],"next":null})");
}

// Written by hand from the records' documentation.
TEST(ProposalToolSchemas, ReviseAndSuggestInputsAndTheSharedProposalOutput) {
  const std::string dialect = json::schema_dialect;
  const Tool* revise = full_tool_set().find("revise_proposal");
  // The revision's two fields stand at the top level beside the id, and the schema has no
  // `revision`. The numbers three and 1 to 3 appear in the descriptions alone, which is why the
  // operation has to check them.
  EXPECT_TRUE(json::cases::same_schema(*revise->input_schema(), R"({
    "$schema": ")" + dialect + R"(",
    "type": "object",
    "properties": {
      "proposalId": { "description": "The proposal's id, from list_proposals or get_activity_proposal.", "type": "string" },
      "choices": { "description": "Exactly three choices.", "type": "array", "items": { "$ref": "#/$defs/Revised" } },
      "pick": { "description": "The number of the choice you would post: 1, 2 or 3.", "type": "integer",
                "format": "uint", "minimum": 0 }
    },
    "required": ["proposalId", "choices", "pick"],
    "additionalProperties": false,
    "$defs": {
      "Revised": {
        "type": "object",
        "properties": {
          "text": { "description": "The comment or reply, ready to post, at most 1,250 characters.", "type": "string" },
          "reason": { "description": "One line for the user: what this choice does.", "type": "string" }
        },
        "required": ["text", "reason"],
        "additionalProperties": false
      }
    }
  })"));
  // The suggestion's three definitions are those of the proposal's golden,
  // beside the record.
  const auto proposal = json::output_schema<models::proposals::proposal::Proposal>();
  // A copy, because the loop below erases from it.
  Json suggest = *full_tool_set().find("suggest_proposal")->input_schema();
  for (const char* name :
       {"Suggestion", "plovern_core::engagements::Reaction", "plovern_core::proposals::Action"}) {
    // Each definition must match the one in the proposal's output schema before it is erased. The
    // comparison after the loop expects `$defs` to be empty, so a further definition that turned
    // up in this schema would fail there.
    EXPECT_EQ(suggest["$defs"][name], (*proposal)["$defs"][name]) << name;
    suggest["$defs"].erase(name);
  }
  EXPECT_TRUE(json::cases::same_schema(suggest, R"({
    "$schema": ")" + dialect + R"(",
    "type": "object",
    "properties": {
      "proposalId": { "description": "The proposal's id, from list_proposals or get_activity_proposal.", "type": "string" },
      "suggestion": {
        "description": "What to suggest doing with the post: always a reaction, then `none` more, a `repost` or a\n`comment`, with a reason in a line for the user, e.g.\n`{ \"reaction\": \"like\", \"action\": \"none\", \"reason\": \"A job post: a like is enough.\" }`.",
        "$ref": "#/$defs/Suggestion"
      }
    },
    "required": ["proposalId", "suggestion"],
    "additionalProperties": false,
    "$defs": {}
  })"));
  // One output schema for every tool answering a proposal: the record's own.
  for (const char* name : {"revise_proposal", "suggest_proposal", "get_activity_proposal"})
    EXPECT_EQ(full_tool_set().find(name)->output_schema(), proposal) << name;
  // The two tools take the same record, ProposalArgs, so a field meant for one of them would show
  // up in the other and fail no comparison here.
  EXPECT_EQ(full_tool_set().find("retry_proposal")->input_schema(),
            full_tool_set().find("get_proposal_transcript")->input_schema());
  // Both answer with the same small record that says whether something changed.
  EXPECT_EQ(full_tool_set().find("retry_proposal")->output_schema(),
            full_tool_set().find("remove_tag")->output_schema());
}

}  // namespace
}  // namespace plovern_lib::mcp
