// The review tools against the stand-in cloud: what each sends, what it tells
// the window, what it refuses before sending, and the sentences it answers.
#include "desktop/mcp/review.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "desktop/mcp/fields.h"
#include "desktop/mcp/tools.h"
#include "desktop/remote/test_cards.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using namespace testing::cards;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// Served for whichever shelf is asked about, so the tests tell the shelves apart by the requests
// and not by these numbers.
constexpr const char* counts = R"({"high":2,"medium":5,"low":1})";
// A comment's URN holds the post it is on and then the comment's own number. The reply's URN below
// shares the post and differs in the last number.
constexpr const char* comment_urn = "urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)";
constexpr const char* reply_urn = "urn:li:comment:(ugcPost:7516386688269733891,7517512688768274432)";

// Builds the answer the server gives to the recording calls: activities by name, not yet cards.
// The tools must then read the cards themselves. The comma goes before each entry but the first,
// so no ids give a valid empty list.
std::string named_activities(const std::vector<std::string>& ids) {
  std::string out = R"({"activities":[)";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + card_activity_json(ids[i]);
  return out + "]}";
}

// Runs the tools against the test server with the clock and the time zone fixed, since snoozing
// depends on both. It keeps helpers that call a tool by name, read its answer or its error, and
// list what was sent.
class ReviewTools : public DottedOrgTest {
 protected:
  // The base class is set up first, as the clock is then replaced on its `state`.
  void SetUp() override {
    DottedOrgTest::SetUp();
    // Copied into a string before setenv runs, because the pointer getenv returns may no longer be
    // valid once the environment changes.
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    ::setenv("TZ", "UTC", 1);
    // Reads `now_ms` at every call, so a test moves the clock by assigning to that member.
    state->clocks.system = [this] { return now_ms; };
  }
  void TearDown() override {
    // A zone that was not set before is removed again rather than left as UTC, so tests that run
    // later in the process see the environment they started with.
    if (saved_tz_)
      ::setenv("TZ", saved_tz_->c_str(), 1);
    else
      ::unsetenv("TZ");
    DottedOrgTest::TearDown();
  }

  // The call's result, or {"rpc": code, "message": …} for a protocol error.
  Json call(std::string_view name, std::string_view args) {
    // Looked up by its published name in the full set, so a call passes through the table row, the
    // reading of the arguments, the function and the shaping of the answer, not the function
    // alone.
    const Tool* tool = full_tool_set().find(name);
    EXPECT_NE(tool, nullptr) << name;
    // EXPECT_NE lets the test go on, so this return keeps a misspelt tool name from dereferencing
    // null.
    if (!tool) return Json();
    const Json value = Json::parse(args);
    auto outcome = tool->call(*state, CallArgs{value, ""}, {});
    // Arguments that cannot be read come back this way, as a protocol error with a code. An
    // operation that fails gives an ordinary outcome with `isError` set, which is returned below.
    if (!outcome) return Json{{"rpc", outcome.error().code}, {"message", outcome.error().message}};
    return *outcome;
  }
  // The error sentence of a call that failed as a tool result.
  std::string sentence(std::string_view name, std::string_view args) {
    Json got = call(name, args);
    // On success the whole answer is returned behind a marker, so a comparison with the expected
    // sentence fails and prints what came instead. A protocol error has no `isError` and takes
    // this path too.
    if (!got.value("isError", false)) return "(no error) " + got.dump();
    return got["content"][0]["text"];
  }
  Json content(std::string_view name, std::string_view args) {
    Json got = call(name, args);
    // The default here is true, the opposite of the one in `sentence`: an answer without
    // `isError`, such as a protocol error, counts as a failure.
    EXPECT_FALSE(got.value("isError", true)) << name << ": " << got.dump();
    return got.value("structuredContent", Json());
  }

  // Gives every route the tools use a good answer, mostly for the activity a.1, whose id appears
  // in paths as a%2E1 because the dot is escaped too.
  void serve_all() {
    const std::string o = dotted_org;
    server.on("GET", o + "/review/cards", Reply::json(200, R"({"cards":[)" + card_json("a.1") + "]}"));
    server.on("GET", o + "/review/counts", Reply::json(200, counts));
    // One answer serves seven routes, so what tells the moves apart is the path each one asks for.
    for (const char* move : {"settle", "archive", "unarchive", "wake", "remove", "snooze", "schedules"})
      server.on("POST", o + "/activities/a%2E1/" + move, Reply::json(200, acted_json("a.1")));
    // An id with a slash and a space must stay a single path segment; unescaped, the slash would
    // lead to another route.
    server.on("POST", o + "/activities/a%2Fb%20c/wake", Reply::json(200, acted_json("a/b c")));
    server.on("GET", o + "/activities/a%2E1/engagements", Reply::json(200, R"({"engagements":[]})"));
    // An empty object, with no card in it, so record_engagement can answer a card only by reading
    // it from /activities/cards.
    server.on("POST", o + "/activities/a%2E1/engagements", Reply::json(200, "{}"));
    server.on("GET", o + "/activities/a%2E1/responses", Reply::json(200, R"({"responses":[],"more":1})"));
    // Answers just the cards asked for, taken from the request's body, so a tool that asked for
    // the wrong ids would get the wrong cards.
    server.on("POST", o + "/activities/cards", [](const Recorded& r) {
      std::vector<std::string> ids = asked(r);
      return Reply::json(200, cards_json(ids));
    });
    // These four answer with the names of the activities they touched, which is why a card read
    // follows each of them in the table of requests.
    for (const char* path : {"/engaged/comments", "/engaged", "/responses", "/responses/shown"})
      server.on("POST", o + path, Reply::json(200, named_activities({"a.1"})));
    server.on("DELETE", o + "/engagements/e%2E1", Reply::json(200, "{}"));
  }
  // Takes the number of requests counted earlier and gives those that came after, each as "METHOD
  // target body". The body and its space are left off when empty, as for a GET.
  std::vector<std::string> sent_since(std::size_t before) {
    std::vector<std::string> out;
    for (const auto& rec : server.requests_since(before))
      out.push_back(rec.method + " " + rec.target + (rec.body.empty() ? "" : " " + rec.body));
    return out;
  }

  // Empties what the window was told, under the mutex, so that later checks in the same test count
  // from nothing.
  void window_clear() {
    std::lock_guard lock(mutex);
    told.clear();
  }

  // Noon on 10 June 2026 in UTC. With TZ set to UTC the next midnight is 0:00 on 11 June, the
  // `until` expected in the snooze row.
  std::int64_t now_ms = utc(2026, 6, 10, 12);

 private:
  // Empty when TZ was not set at all, which TearDown must tell apart from a zone to restore.
  std::optional<std::string> saved_tz_;
};

// One call with everything it should cause. Both lists are compared whole, so an extra request or
// message fails a row just as a missing one does.
struct ReviewToolRow {
  const char* tool;
  const char* args;
  std::vector<std::string> requests;  // "METHOD target body", in order
  std::vector<std::string> told;      // what the window was told
};

// Fixes the exact requests and window messages of each tool. Tools that only read have an empty
// `told`, while those that change something tell the window which kinds to read again.
TEST_F(ReviewTools, RequestsAndNotifiedKindsPerTool) {
  serve_all();
  const std::string o = dotted_org;
  // The kinds a change can touch: a move or a response touches activities alone, a recorded or
  // deleted engagement touches engagements too, and a schedule touches schedules. Their order
  // within a message is part of the comparison.
  const std::string activities = R"(monitor-changed ["activities"])";
  const std::string engaged = R"(monitor-changed ["engagements","activities"])";
  const std::string scheduled = R"(monitor-changed ["schedules","activities"])";
  // The read that turns an activity's name into its card, expected after most of the changes that
  // do not answer a card themselves.
  const std::string card_read = "POST " + o + R"(/activities/cards {"ids":["a.1"]})";
  const std::string cards = "GET " + o + "/review/cards?shelf=";
  // Padded texts, no `url` and `part` after the other keys. The \n is JSON's escape, since the
  // literal is raw, so it reaches the tool as a line break to trim.
  const std::string notified_in =
      std::string(R"({"commentUrn":")") + comment_urn +
      R"(","commentText":"  Well said \n","response":{"urn":")" + reply_urn +
      R"(","text":" Thanks! ","part":"reply"},"by":{"name":"  Mira  "},"madeAt":5})";
  // The same notification as it should be sent: texts and name trimmed, keys in the record's own
  // order, and the missing `url` written as null.
  const std::string notified_out =
      std::string(R"({"commentUrn":")") + comment_urn +
      R"(","commentText":"Well said","response":{"part":"reply","text":"Thanks!","urn":")" + reply_urn +
      R"("},"by":{"name":"Mira","url":null},"madeAt":5})";
  // The comment's text is nothing but blanks, and the reaction is not named. Both should be sent
  // as null, while the `url` that is given stays.
  const std::string reaction_in =
      std::string(R"({"commentUrn":")") + comment_urn +
      R"(","commentText":" \t","response":{"part":"reaction"},"by":{"name":"Mira","url":"https://in/m"},"madeAt":5})";
  const std::string reaction_out =
      std::string(R"({"commentUrn":")") + comment_urn +
      R"(","commentText":null,"response":{"part":"reaction","reaction":null},"by":{"name":"Mira","url":"https://in/m"},"madeAt":5})";
  // Limits become 50 when left out or null, 1 for 0 and 100 for anything larger. An empty
  // `commentUrns` is still sent, while an empty `replies` sends nothing. complete_replies drops
  // the blank reply r2 but keeps the spaces of the others, whereas a comment recorded by hand is
  // trimmed. record_engagement reads the card both before and after it posts. Rows that repeat a
  // tool each cover a different form of its arguments, such as another key order.
  const std::vector<ReviewToolRow> rows = {
      {"review", "{}", {cards + "waiting&limit=50"}, {}},
      {"review",
       R"({"importance":"high","cursor":"a/b","limit":0})",
       {cards + "waiting&importance=high&from=a%2Fb&limit=1"},
       {}},
      {"review", R"({"limit":100})", {cards + "waiting&limit=100"}, {}},
      {"review", R"({"limit":250})", {cards + "waiting&limit=100"}, {}},
      {"review", R"({"limit":4294967295})", {cards + "waiting&limit=100"}, {}},
      {"review", R"({"importance":null,"cursor":null,"limit":null})", {cards + "waiting&limit=50"}, {}},
      {"list_snoozed", R"({"limit":7})", {cards + "snoozed&limit=7"}, {}},
      {"list_archived", R"({"cursor":"c 1"})", {cards + "archived&from=c%201&limit=50"}, {}},
      {"count_to_review",
       "{}",
       {"GET " + o + "/review/counts?shelf=archived", "GET " + o + "/review/counts?shelf=snoozed",
        "GET " + o + "/review/counts?shelf=waiting"},
       {}},
      {"settle_activity",
       R"({"activityId":"a.1"})",
       {"POST " + o + "/activities/a%2E1/settle {}"},
       {activities}},
      {"wake_activity", R"({"activityId":"a.1"})", {"POST " + o + "/activities/a%2E1/wake {}"}, {activities}},
      {"wake_activity",
       R"({"activityId":"a/b c"})",
       {"POST " + o + "/activities/a%2Fb%20c/wake {}"},
       {activities}},
      {"archive_activity",
       R"({"activityId":"a.1"})",
       {"POST " + o + "/activities/a%2E1/archive {}"},
       {activities}},
      {"unarchive_activity",
       R"({"activityId":"a.1"})",
       {"POST " + o + "/activities/a%2E1/unarchive {}"},
       {activities}},
      {"delete_activity",
       R"({"activityId":"a.1"})",
       {"POST " + o + "/activities/a%2E1/remove {}"},
       {activities}},
      {"snooze_activity",
       R"({"activityId":"a.1"})",
       {"POST " + o + "/activities/a%2E1/snooze {\"until\":" + std::to_string(utc(2026, 6, 11, 0)) + "}"},
       {activities}},
      {"schedule_engagement",
       R"({"activityId":"a.1","engage":{"repost":false},"now":false})",
       {"POST " + o + R"(/activities/a%2E1/schedules {"reaction":null,"repost":false,"comment":null})",
        card_read},
       {scheduled}},
      {"schedule_engagement",
       R"({"now":true,"activityId":"a.1","engage":{"comment":"Well said!","repost":true,"reaction":"like"}})",
       {"POST " + o +
            R"(/activities/a%2E1/schedules?now=true {"reaction":"like","repost":true,"comment":"Well said!"})",
        card_read},
       {scheduled}},
      {"activities_for_comments",
       R"({"commentUrns":["u1","u1"]})",
       {"POST " + o + R"(/engaged/comments {"commentUrns":["u1","u1"]})", card_read},
       {}},
      {"activities_for_comments",
       R"({"commentUrns":[]})",
       {"POST " + o + R"(/engaged/comments {"commentUrns":[]})", card_read},
       {}},
      {"delete_engagement", R"({"engagementId":"e.1"})", {"DELETE " + o + "/engagements/e%2E1"}, {engaged}},
      {"list_responses", R"({"activityId":"a.1"})", {"GET " + o + "/activities/a%2E1/responses"}, {}},
      {"list_engagements", R"({"activityId":"a.1"})", {"GET " + o + "/activities/a%2E1/engagements"}, {}},
      {"record_engagement",
       R"({"activityId":"a.1","made":{"part":"unreaction"}})",
       {card_read,
        "POST " + o + R"(/activities/a%2E1/engagements {"made":{"part":"unreaction"},"source":"claude"})",
        card_read},
       {engaged}},
      {"complete_replies",
       R"({"replies":[{"urn":"r1","text":"  Hi\n"},{"urn":"r2","text":" \n\t"},{"text":"Tovik\nYes","urn":"r3"}]})",
       {"POST " + o +
            R"(/responses/shown {"replies":[{"urn":"r1","text":"  Hi\n"},{"urn":"r3","text":"Tovik\nYes"}]})",
        card_read},
       {activities}},
      {"complete_replies", R"({"replies":[]})", {}, {}},
      {"record_by_hand_on_activity",
       R"({"kind":"post","linkedinId":" 751 ","made":{"text":"  Well said! ","part":"comment"}})",
       {"POST " + o +
            R"(/engaged {"kind":"post","linkedinId":" 751 ","made":{"part":"comment","text":"Well said!","urn":null}})",
        card_read},
       {engaged}},
      {"record_by_hand_on_activity",
       R"({"kind":"comment","linkedinId":"7","made":{"part":"repost"}})",
       {"POST " + o + R"(/engaged {"kind":"comment","linkedinId":"7","made":{"part":"repost","urn":null}})",
        card_read},
       {engaged}},
      {"record_response",
       notified_in.c_str(),
       {"POST " + o + "/responses " + notified_out, card_read},
       {activities}},
      {"record_response",
       reaction_in.c_str(),
       {"POST " + o + "/responses " + reaction_out, card_read},
       {activities}},
  };
  for (const auto& row : rows) {
    // The server and the window keep everything from earlier rows, so each row notes where its own
    // requests and messages begin.
    const auto before = server.requests().size();
    const auto told_before = window().size();
    Json got = call(row.tool, row.args);
    EXPECT_FALSE(got.value("isError", true)) << row.tool << " " << row.args << ": " << got.dump();
    auto sent = sent_since(before);
    // The requests for the three shelves may arrive in any order, so they are sorted to match the
    // row, which lists them by name. For every other tool the order is part of what is checked.
    if (std::string_view(row.tool) == "count_to_review") std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, row.requests) << row.tool << " " << row.args;
    auto told = window();
    // Skips the messages of earlier rows. The cast is needed because iterators are moved by a
    // signed distance.
    EXPECT_EQ(std::vector<std::string>(told.begin() + static_cast<std::ptrdiff_t>(told_before), told.end()),
              row.told)
        << row.tool << " " << row.args;
  }
}

// Covers what reading must refuse: numbers out of range or fractional, unknown words, wrong types,
// missing fields and undeclared keys, at the top and in nested records.
TEST_F(ReviewTools, UnreadableArgumentsAreRefusedBeforeAnythingIsSent) {
  // The routes are served so that a call let through by mistake would reach one and be counted
  // below.
  serve_all();
  // An undeclared key is refused even when its value is null, as `importance` is for
  // list_archived. A comment without `text` and a reply without `urn` fail here, at reading,
  // unlike a blank text, which is left to the operation.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"review", R"({"limit":-1})"},
      {"review", R"({"limit":1.5})"},
      {"review", R"({"importance":"urgent"})"},
      {"review", R"({"page":2})"},
      {"review", R"({"cursor":7})"},
      {"list_snoozed", R"({"importance":"high"})"},
      {"list_archived", R"({"importance":null})"},
      {"settle_activity", "{}"},
      {"settle_activity", R"({"activityId":"a.1","note":"x"})"},
      {"snooze_activity", R"({"activityId":5})"},
      {"schedule_engagement", R"({"activityId":"a.1","engage":{"repost":false}})"},
      {"schedule_engagement", R"({"activityId":"a.1","engage":{"reaction":"like"},"now":true})"},
      {"schedule_engagement", R"({"activityId":"a.1","engage":{"repost":false,"text":"x"},"now":true})"},
      {"activities_for_comments", "{}"},
      {"delete_engagement", R"({"engagementId":"e.1","force":true})"},
      {"list_responses", R"({"id":"a.1"})"},
      {"record_engagement", R"({"activityId":"a.1","made":{"part":"comment"}})"},
      {"record_engagement", R"({"activityId":"a.1","made":{"part":"share"}})"},
      {"complete_replies", R"({"replies":[{"urn":"r","text":"t","by":"x"}]})"},
      {"record_by_hand_on_activity", R"({"kind":"share","linkedinId":"7","made":{"part":"unreaction"}})"},
      {"record_by_hand_on_activity", R"({"kind":"post","made":{"part":"unreaction"}})"},
      {"record_response", "{}"},
      {"record_response",
       R"({"commentUrn":"c","response":{"part":"reaction"},"by":{"name":"M"},"madeAt":"12m"})"},
      {"record_response",
       R"({"commentUrn":"c","response":{"part":"reply","text":"t"},"by":{"name":"M"},"madeAt":1})"},
      {"record_response",
       R"({"commentUrn":"c","response":{"part":"reaction"},"by":{"name":"M","x":1},"madeAt":1})"},
  };
  for (const auto& [tool, args] : rows) {
    Json got = call(tool, args);
    // The code JSON-RPC gives for invalid params. The default of 0 makes a call that was wrongly
    // accepted fail the comparison instead of throwing.
    EXPECT_EQ(got.value("rpc", 0), -32602) << tool << " " << args << ": " << got.dump();
    EXPECT_TRUE(got.value("message", "").starts_with("failed to deserialize parameters: ")) << got.dump();
  }
  // Checked once after all the rows, so a single request or message from any of them fails the
  // test.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
  // The message names the JSON key, `commentUrn`, which is the name the caller knows, and not the
  // C++ member.
  EXPECT_EQ(call("record_response", "{}")["message"],
            "failed to deserialize parameters: missing field `commentUrn`");
  // Read as left out: a record whose content names more than it has.
  EXPECT_FALSE(
      call("record_response", std::string(R"({"commentUrn":")") + comment_urn +
                                  R"(","response":{"part":"reaction","x":1},"by":{"name":"M"},"madeAt":1})")
          .contains("rpc"));
}

// Shows the order of checks while signed out. A call wrong in itself gets its own sentence, and
// one that passes those checks gets the signed-out sentence. Were the session checked first, every
// row would give the latter.
TEST_F(ReviewTools, RefusalsOfTheirOwnComeBeforeTheSession) {
  keep_session("");
  const std::string good = comment_urn;
  // Splices `response` in as raw JSON and the other two inside quotes. An escape in a name
  // therefore needs a doubled backslash in C++, so that JSON sees \t.
  auto notified = [&](std::string urn, std::string name, std::string response) {
    return R"({"commentUrn":")" + urn + R"(","response":)" + response + R"(,"by":{"name":")" + name +
           R"("},"madeAt":1})";
  };
  // Its URN is good and its text blank, so this reply can be refused for its text and for nothing
  // else.
  const std::string reply_blank = std::string(R"({"part":"reply","text":" \n","urn":")") + reply_urn + "\"}";
  // Many rows are wrong in several ways, which fixes which fault is named first. The first has a
  // wrong kind and a blank comment, and the kind wins. The record_response rows then mend one
  // fault at a time: the comment's URN, the name, the reply's URN, the reply's text. The last of
  // them is sound and so reaches the session check.
  const std::vector<std::tuple<const char*, std::string, std::string>> rows = {
      {"record_by_hand_on_activity",
       R"({"kind":"reaction","linkedinId":"7","made":{"part":"comment","text":" "}})",
       "only a lead's post or comment can be engaged with"},
      {"record_by_hand_on_activity",
       R"({"kind":"post","linkedinId":"7","made":{"part":"comment","text":" \n "}})", "the comment is empty"},
      {"record_by_hand_on_activity", R"({"kind":"post","linkedinId":"7","made":{"part":"unreaction"}})",
       "You're signed out. Sign in again."},
      {"record_engagement", R"({"activityId":"a.1","made":{"part":"comment","text":"\t"}})",
       "the comment is empty"},
      // In order: the answered comment, who answered, the reply's URN, its text.
      {"record_response", notified("urn:li:comment:(ugcPost:1,)", " ", reply_blank),
       "urn:li:comment:(ugcPost:1,) names no comment"},
      {"record_response", notified("urn:li:comment:(ugcPost:1,2", " ", reply_blank),
       "urn:li:comment:(ugcPost:1,2 names no comment"},
      {"record_response", notified(good, " \\t", R"({"part":"reply","text":" ","urn":"urn:li:activity:1"})"),
       "who answered has no name"},
      {"record_response", notified(good, "M", R"({"part":"reply","text":" ","urn":"urn:li:activity:1"})"),
       "the reply's urn:li:activity:1 names no comment"},
      {"record_response", notified(good, "M", reply_blank), "the reply is empty"},
      {"record_response", notified(good, "M", R"({"part":"reaction","reaction":"love"})"),
       "You're signed out. Sign in again."},
      {"schedule_engagement", R"({"activityId":"a.1","engage":{"repost":false},"now":false})",
       "You're signed out. Sign in again."},
      {"snooze_activity", R"({"activityId":"a.1"})", "You're signed out. Sign in again."},
  };
  for (const auto& [tool, args, expected] : rows) {
    EXPECT_EQ(sentence(tool, args), expected) << tool << " " << args;
  }
  // Blank replies only: nothing to send, answered even while signed out.
  EXPECT_EQ(content("complete_replies", R"({"replies":[{"urn":"r","text":" \n"}]})"),
            Json::parse(R"({"activities":[]})"));
  // Neither a refusal nor the blank replies may send a request or tell the window.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

// Covers what is answered when the server refuses, when a change is made but its card cannot be
// read, when nothing changed, and when an answer has the wrong shape.
TEST_F(ReviewTools, ConflictsAndReadBacks) {
  const std::string o = dotted_org;
  // `on` sets a route's standing answer. `once`, used further down, replaces it for a single
  // request, after which the standing one applies again.
  server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
  // Recording a part already recorded: each part's own sentence.
  server.on("POST", o + "/activities/a%2E1/engagements", Reply::refusal(409, "Duplicate."));
  // The server's "Duplicate." must not reach the user, as it does not say what is duplicated. The
  // sentence is chosen by the part that was being recorded.
  const std::vector<std::pair<const char*, const char*>> parts = {
      {R"({"part":"reaction","reaction":"like"})", "this reaction is recorded already"},
      {R"({"part":"unreaction"})", "there is no reaction to take back"},
      {R"({"part":"repost","urn":null})", "this post is reposted already"},
      {R"({"part":"comment","text":"Hi"})", "this comment is recorded already"},
  };
  for (const auto& [made, expected] : parts)
    EXPECT_EQ(sentence("record_engagement", std::string(R"({"activityId":"a.1","made":)") + made + "}"),
              expected);
  // None of the four was recorded, so the window has nothing to read again.
  EXPECT_TRUE(window().empty());

  // Settled already: the card as it now stands, and the window told.
  server.on("POST", o + "/activities/a%2E1/settle", Reply::refusal(409, "Settled already."));
  // Settling twice is no failure: the activity is already as the caller wants it, so the conflict
  // leads to a card read and a normal answer.
  EXPECT_EQ(content("settle_activity", R"({"activityId":"a.1"})")["activity"]["id"], "a.1");
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["activities"])"});
  // The next card read finds no card, so the same conflict now ends in an error naming the id.
  server.once("POST", o + "/activities/cards", Reply::json(200, R"({"cards":[]})"));
  EXPECT_EQ(sentence("settle_activity", R"({"activityId":"a.1"})"), "no activity with id a.1");
  // The other moves answer a conflict as the server words it.
  server.on("POST", o + "/activities/a%2E1/wake", Reply::refusal(409, "It is not snoozed."));
  // Unlike settling, waking passes the server's own sentence on and reads no card in its place.
  EXPECT_EQ(sentence("wake_activity", R"({"activityId":"a.1"})"), "It is not snoozed.");

  // Scheduled, then the card cannot be read back: said so, never a bare failure.
  window_clear();
  // The id a1 has no dot, so its path carries no escape. The empty card list set next for one
  // request is what makes the read-back fail.
  server.once("POST", o + "/activities/a1/schedules", Reply::json(200, "{}"));
  server.once("POST", o + "/activities/cards", Reply::json(200, R"({"cards":[]})"));
  const char* schedule = R"({"activityId":"a1","engage":{"repost":true},"now":true})";
  // The two halves matter to the caller: a bare failure would invite a second try and with it a
  // second schedule.
  EXPECT_EQ(sentence("schedule_engagement", schedule), "The schedule was made, but no activity with id a1");
  server.on("POST", o + "/activities/a1/schedules", Reply::refusal(400, "Scheduling is off."));
  EXPECT_EQ(sentence("schedule_engagement", schedule), "Scheduling is off.");
  // Two calls, two messages: the window is told after the refused schedule as well as after the
  // one that was made.
  EXPECT_EQ(window(), (std::vector<std::string>(2, R"(monitor-changed ["schedules","activities"])")));

  // Recorded by LinkedIn's id, then the cards cannot be read: told all the same.
  window_clear();
  server.once("POST", o + "/engaged", Reply::json(200, named_activities({"a.1"})));
  // Fails the card read alone, after the recording itself has succeeded.
  server.once("POST", o + "/activities/cards", Reply::json(500, "{}"));
  EXPECT_EQ(sentence("record_by_hand_on_activity",
                     R"({"kind":"post","linkedinId":"7","made":{"part":"unreaction"}})"),
            "The engagement was recorded, but Plovern's server failed (500). Try again.");
  // The window is told although the tool answered an error, because the engagement exists and what
  // the window shows is out of date.
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["engagements","activities"])"});
  // A sound response, used again below for the case where nothing changed.
  const std::string reaction = std::string(R"({"commentUrn":")") + comment_urn +
                               R"(","response":{"part":"reaction"},"by":{"name":"M"},"madeAt":1})";
  server.once("POST", o + "/responses", Reply::json(200, named_activities({"a.1"})));
  server.once("POST", o + "/activities/cards", Reply::json(500, "{}"));
  EXPECT_EQ(sentence("record_response", reaction),
            "The response was recorded, but Plovern's server failed (500). Try again.");
  server.on("POST", o + "/responses/shown", Reply::json(200, named_activities({"a.1"})));
  server.once("POST", o + "/activities/cards", Reply::json(500, "{}"));
  // This sentence carries no "was recorded, but", unlike the two before it.
  EXPECT_EQ(sentence("complete_replies", R"({"replies":[{"urn":"r","text":"t"}]})"),
            "Plovern's server failed (500). Try again.");
  // Counts from the window_clear above: the by-hand message already checked and one more. Of the
  // two calls made since, then, just one told the window.
  EXPECT_EQ(window().size(), 2u);

  // Nothing changed: an empty answer, nothing told.
  window_clear();
  server.on("POST", o + "/responses", Reply::json(200, R"({"activities":[]})"));
  // The server names no activity, so the answer is an empty list rather than an error, and no
  // message follows.
  EXPECT_EQ(content("record_response", reaction), Json::parse(R"({"activities":[]})"));
  server.on("POST", o + "/engaged", Reply::json(200, R"({"activities":[]})"));
  EXPECT_EQ(content("record_by_hand_on_activity",
                    R"({"kind":"post","linkedinId":"7","made":{"part":"unreaction"}})"),
            Json::parse(R"({"activities":[]})"));
  EXPECT_TRUE(window().empty());

  // Answers of another shape, an empty one among them.
  server.once("POST", o + "/engaged", Reply::json(204, ""));
  // With an empty body there is no field to name, so the sentence gives the status instead.
  EXPECT_EQ(sentence("record_by_hand_on_activity",
                     R"({"kind":"post","linkedinId":"7","made":{"part":"unreaction"}})"),
            "the server answered 204 No Content in an unexpected shape");
  server.once("POST", o + "/responses/shown", Reply::json(200, R"({"activities":[{"id":"a"}]})"));
  // Compares just the start, so the test does not depend on which missing field of the activity is
  // named first.
  EXPECT_TRUE(sentence("complete_replies", R"({"replies":[{"urn":"r","text":"t"}]})")
                  .starts_with("the server answered in an unexpected shape (missing field `"));
  server.on("POST", o + "/engaged/comments", Reply::json(200, R"({"activity":[]})"));
  // The key sent is `activity`, one word away from the right one. It must be reported as missing
  // and not taken for an empty list.
  EXPECT_EQ(sentence("activities_for_comments", R"({"commentUrns":["u"]})"),
            "the server answered in an unexpected shape (missing field `activities`)");
  server.on("GET", o + "/activities/a%2E1/responses", Reply::json(200, R"({"responses":[{"id":1}]})"));
  // list_responses reports the status here and not a field, so its wording differs from that of
  // the tools above.
  EXPECT_EQ(sentence("list_responses", R"({"activityId":"a.1"})"),
            "the server answered 200 OK in an unexpected shape");
  server.on("DELETE", o + "/engagements/e%2E1", Reply::refusal(404, "No such engagement."));
  // A 404 is put into the tool's own words, not the server's.
  EXPECT_EQ(sentence("delete_engagement", R"({"engagementId":"e.1"})"), "no such engagement");
  // Another id, because the route for e.1 now refuses for good.
  server.on("DELETE", o + "/engagements/e%2E2", Reply::json(200, "{}"));
  EXPECT_EQ(content("delete_engagement", R"({"engagementId":"e.2"})"),
            Json::parse(R"({"message":"Deleted."})"));
}

// In a path, "." and ".." are resolved away and an empty segment names the collection, so such an
// id could address something else. They are refused with the sentence for an id that is not found.
TEST_F(ReviewTools, IdsThatCannotBePathSegmentsSendNothing) {
  // The id is quoted as given, so an empty one leaves a sentence that ends in a space.
  const std::vector<std::tuple<const char*, const char*, const char*>> rows = {
      {"settle_activity", R"({"activityId":""})", "no activity with id "},
      {"snooze_activity", R"({"activityId":"."})", "no activity with id ."},
      {"delete_activity", R"({"activityId":".."})", "no activity with id .."},
      {"list_responses", R"({"activityId":".."})", "no activity with id .."},
      {"list_engagements", R"({"activityId":""})", "no activity with id "},
      {"delete_engagement", R"({"engagementId":"."})", "no such engagement"},
  };
  for (const auto& [tool, args, expected] : rows)
    EXPECT_EQ(sentence(tool, args), expected) << tool << " " << args;
  // No routes are set in this test; what counts is that no request was made at all.
  EXPECT_TRUE(server.requests().empty());
}

// One lookup can name more activities than a single card request takes, so the ids are split and
// the cards put together again.
TEST_F(ReviewTools, CommentsCardsGoInSlicesOfAHundred) {
  const std::string o = dotted_org;
  std::vector<std::string> ids;
  // 250 ids, a0 to a249, make two full slices of 100 and a last one of 50, so both the full and
  // the short slice are covered.
  for (int i = 0; i < 250; ++i) ids.push_back("a" + std::to_string(i));
  server.on("POST", o + "/engaged/comments", Reply::json(200, named_activities(ids)));
  server.on("POST", o + "/activities/cards",
            [](const Recorded& r) { return Reply::json(200, cards_json(asked(r))); });
  Json got = content("activities_for_comments", R"({"commentUrns":["u"]})");
  // ASSERT stops the test here, so the loop below never indexes past a list that came out short.
  ASSERT_EQ(got["activities"].size(), 250u);
  // The cards must stand in the order in which the server named the activities, whichever slice
  // was answered first.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(got["activities"][i]["activity"]["id"], ids[i]);
  std::vector<std::size_t> slices;
  // Leaves out the first request, the one to /engaged/comments, which has no ids to count.
  for (const auto& r : server.requests())
    if (r.target == o + std::string("/activities/cards")) slices.push_back(asked(r).size());
  // Slices may arrive in any order, so their sizes are sorted before comparing; the 50 then comes
  // first.
  std::sort(slices.begin(), slices.end());
  EXPECT_EQ(slices, (std::vector<std::size_t>{50, 100, 100}));
}

// The time is worked out on this side and sent as `until`, so it has to follow the user's own
// zone. Each case sets a zone and a moment and gives the midnight expected.
TEST_F(ReviewTools, SnoozesUntilTheNextLocalMidnight) {
  const std::string o = dotted_org;
  server.on("POST", o + "/activities/a%2E1/snooze", Reply::json(200, acted_json("a.1")));
  for (const auto& c : snooze_cases()) {
    ::setenv("TZ", c.zone, 1);
    // Takes effect at once, as the clock set up in SetUp reads this member at each call. The zone
    // set above is put back by TearDown.
    now_ms = c.now;
    content("snooze_activity", R"({"activityId":"a.1"})");
    // Looks at the newest request, since the server keeps those of the earlier cases too.
    EXPECT_EQ(Json::parse(server.requests().back().body), (Json{{"until", c.until}}))
        << c.zone << " " << c.now;
  }
}

// A page is cut to size before `fields` narrows it. Cards cut off are therefore missing even when
// the chosen fields would have been small, and `next` has to point at the first of them.
TEST_F(ReviewTools, ReviewPagesAreFittedBeforeTheProjection) {
  const std::string o = dotted_org;
  // Pads a card with a `text` of the given size, put in just before its `kind`. Should the card
  // have no such key, find gives npos and insert throws, so the helper cannot quietly return an
  // unpadded card.
  auto card_of = [](std::string id, std::size_t size) {
    std::string card = card_json(id);
    const std::string pad = R"(,"text":")" + std::string(size, 'x') + "\"";
    card.insert(card.find(R"(,"kind")"), pad);
    return card;
  };
  // Three cards of a little over 15,000 characters each: two fit in one answer and the third does
  // not. The server's own `next` is null, so a `next` in the answer can only come from the
  // cutting.
  const std::string page = R"({"cards":[)" + card_of("a", 15'000) + "," + card_of("b", 15'000) + "," +
                           card_of("c", 15'000) + R"(],"next":null})";
  server.once("GET", o + "/review/cards", Reply::json(200, page));
  Json whole = call("review", "{}");
  EXPECT_EQ(whole["structuredContent"]["activities"].size(), 2u);
  // The id of the card cut off, in place of the server's null; with null the caller would take the
  // list as finished and never see c.
  EXPECT_EQ(whole["structuredContent"]["next"], "c");
  // Narrowing keeps the two cards and the `next` that fitting chose, so paging still works from
  // the narrowed answer.
  Json projected = apply_fields(whole, std::vector<std::string>{"activities.activity.id", "next"});
  EXPECT_EQ(projected["structuredContent"],
            Json::parse(R"({"activities":[{"activity":{"id":"a"}},{"activity":{"id":"b"}}],"next":"c"})"));
  // Passed back, the cut card's id is where the next page starts.
  server.once("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + card_json("c") + R"(],"next":null})"));
  EXPECT_EQ(content("review", R"({"cursor":"c"})")["activities"][0]["activity"]["id"], "c");
  // The id given as the cursor goes out as `from`, with the waiting shelf and the limit as for a
  // first page.
  EXPECT_EQ(server.requests().back().target, o + std::string("/review/cards?shelf=waiting&from=c&limit=50"));
  // A small page keeps the server's next.
  server.once("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + card_json("a") + R"(],"next":"z"})"));
  // Nothing was cut from this page, so the server's "z" has to pass through unchanged.
  EXPECT_EQ(content("list_archived", "{}")["next"], "z");
  server.once("GET", o + "/review/cards", Reply::json(200, R"({"cards":[],"next":null})"));
  // An empty page is a normal answer, with `next` written as null rather than left out.
  EXPECT_EQ(content("list_snoozed", "{}"), Json::parse(R"({"activities":[],"next":null})"));
}

}  // namespace
}  // namespace plovern_lib::mcp

namespace plovern_lib::mcp {
namespace {

// Checks the schemas the tools publish, which callers rely on to form their arguments, along with
// the sharing of equal ones.
TEST(ReviewToolSchemas, AsPublished) {
  // `input` copies the schema, so it can be indexed freely. `output` returns the pointer itself,
  // which the sharing checks below compare.
  auto input = [](std::string_view name) { return *full_tool_set().find(name)->input_schema(); };
  auto output = [](std::string_view name) { return full_tool_set().find(name)->output_schema(); };
  const Json review = input("review");
  EXPECT_EQ(review["properties"]["limit"]["format"], "uint32");
  EXPECT_EQ(review["additionalProperties"], false);
  // All three fields of ReviewArgs are optional, and the key is then absent rather than an empty
  // list.
  EXPECT_FALSE(review.contains("required"));
  EXPECT_TRUE(review["$defs"].contains("plovern_core::activities::Importance"));
  // A tool without arguments answers the shared empty schema, compared here by address and not by
  // content.
  EXPECT_EQ(full_tool_set().find("count_to_review")->input_schema(), empty_input_schema());

  const Json schedule = input("schedule_engagement");
  // `now` is listed although the struct has a default for it, which fits the refusal of a call
  // that leaves it out.
  EXPECT_EQ(schedule["required"], Json::parse(R"(["activityId","engage","now"])"));
  // Keyed by its short name, while the enum checked below is keyed by its qualified one.
  // References into `$defs` have to use the same form.
  const Json& engage = schedule["$defs"]["Engage"];
  EXPECT_EQ(engage["additionalProperties"], false);
  EXPECT_TRUE(engage["description"].get<std::string>().starts_with("The engagement the user chose"));
  EXPECT_EQ(engage["required"], Json::parse(R"(["repost"])"));
  EXPECT_TRUE(schedule["$defs"].contains("plovern_core::engagements::Reaction"));

  const Json by_hand = input("record_by_hand_on_activity");
  std::vector<std::string> defs;
  for (const auto& [key, value] : by_hand["$defs"].items()) defs.push_back(key);
  std::sort(defs.begin(), defs.end());
  // The definitions must be exactly these three: the two types the record uses directly and
  // Reaction, which comes in through ByHand. Sorting frees the check from the order of the keys.
  EXPECT_EQ(defs, (std::vector<std::string>{"ByHand", "plovern_core::activities::Kind",
                                            "plovern_core::engagements::Reaction"}));

  const Json notified = input("record_response");
  // `commentText` is not among them, so a notification that does not show the comment's text can
  // still be recorded.
  EXPECT_EQ(notified["required"], Json::parse(R"(["commentUrn","response","by","madeAt"])"));
  EXPECT_FALSE(notified.contains("description"));
  EXPECT_TRUE(notified["$defs"].contains("Content") && notified["$defs"].contains("Person"));
  // Each form of a response lists `part` last among its properties but first among the required
  // keys, and both places are fixed here.
  for (const auto& form : notified["$defs"]["Content"]["oneOf"]) {
    EXPECT_EQ(std::prev(form["properties"].end()).key(), "part") << form.dump();
    EXPECT_EQ(form["required"][0], "part") << form.dump();
  }
  const Json replies = input("complete_replies");
  // The record inside the list is closed too, which matches the refusal of a reply with an extra
  // key.
  EXPECT_EQ(replies["$defs"]["ShownReply"]["additionalProperties"], false);

  // One schema, made once, for every tool that answers the cards it recorded.
  EXPECT_EQ(output("record_response"), output("complete_replies"));
  EXPECT_EQ(output("record_by_hand_on_activity"), output("complete_replies"));
  // Both tools answer an ActivityCard, so they share one schema object; the page tools compared
  // next share theirs in the same way.
  EXPECT_EQ(output("settle_activity"), output("schedule_engagement"));
  EXPECT_EQ(output("review"), output("list_archived"));
  EXPECT_EQ((*output("list_engagements"))["required"], Json::parse(R"(["engagements"])"));
  // The items refer to the definition by its short name, so the reference would break if the key
  // in `$defs` were the qualified one.
  EXPECT_EQ((*output("list_engagements"))["properties"]["engagements"]["items"]["$ref"],
            "#/$defs/Engagement");
  EXPECT_EQ((*output("review"))["properties"]["activities"]["items"]["$ref"], "#/$defs/ActivityCard");
}

}  // namespace
}  // namespace plovern_lib::mcp
