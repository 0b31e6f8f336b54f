// The publication tools against the stand-in cloud: what each sends (method,
// encoded path, query order, body with its nulls), what it tells the window,
// what it refuses before sending, and the sentences and answers it gives.
#include "desktop/mcp/publications.h"

#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/mcp/tools.h"
#include "desktop/remote/publication_test_data.h"
#include "desktop/remote/test_cards.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

using plovern_lib::testing::cards::utc;

// Handed to the server's routes and also used to build the expected targets, so the two can't
// drift apart.
constexpr const char* publication_tools_org = "/v1/orgs/o1";

// Gives the tool tests a server with the publication routes and a clock that stands still, so that
// expected times can be written as exact numbers.
class PublicationTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    // Must come first: the lines after it use the `state` and `server` of the base fixture.
    ToolTest::SetUp();
    // The lambda reads now_ms at each call and doesn't copy it, so a test that changes now_ms also
    // moves the clock the tools see.
    state->clocks.system = [this] { return now_ms; };
    testing::publications::serve_publications(server, publication_tools_org);
  }
  // Noon UTC, 1792497600000 ms. The schedule rows lean on it: 12:00:00Z on that day has already
  // passed, and 12:00:59.999Z is less than a minute ahead.
  std::int64_t now_ms = utc(2026, 10, 20, 12);
};

// One tool call and everything that may be seen of it from outside. Both lists are compared in
// full, so an empty one demands that nothing was sent or told, and doesn't mean that the row
// leaves it open.
struct PublicationToolRow {
  const char* tool;
  const char* args;
  std::vector<std::string> requests;  // "METHOD target body", in order
  std::vector<std::string> told;      // what the window was told
  // The prefix form serves answers whose tail isn't pinned, such as the details of a parameter
  // error or the hunks of an edit.
  std::string answer;                 // a trailing "*" compares a prefix
};

// Runs the rows one after another against one server and one window, and looks at what each call
// added. In the rows a change that succeeds tells the window once, while reads, checks and refused
// calls tell it nothing. A delete that removed nothing is silent too, although its answer is not
// an error.
TEST_F(PublicationTools, RequestsAnswersAndNotifiedKindsPerTool) {
  using namespace testing::publications;
  const std::string o = publication_tools_org;
  // The id in the rows is "p/1". Its slash must arrive as %2F, or the server would see one more
  // path segment and a different route.
  const std::string p = o + "/publications/p%2F1";
  // The one message expected after a change, whichever tool made it, so the window learns that
  // publications changed but not which one.
  const std::string told = R"(monitor-changed ["publications"])";
  // Stands for calls refused while the arguments are read. It ends in "*", so the part that
  // explains the refusal isn't compared; rows that care about the field's name spell it out.
  const std::string unreadable = "rpc -32602 failed to deserialize parameters: *";
  // The tail of an update's body after `content`, closing brace included. Parts that don't change
  // are sent as explicit nulls, so the tests would notice if a key were dropped.
  const std::string nulls = R"("channels":null,"firstComment":null,"refIds":null,"tagIds":null})";
  // The full answer, with the "error: " that goes before a handler's sentence. It is compared
  // whole, so a change to the wording in publications.cpp has to be made here too.
  const std::string to_edit =
      "error: A post's text and first comment are changed with edit_publication: give only "
      "the pieces that change.";
  // Starts with a space because the refused text goes in front of it. For an empty `after` nothing
  // does, hence the two spaces in that row's answer.
  const std::string period_like =
      " isn't a time: write it in ISO 8601 with its offset, like 2026-10-26T00:00:00+03:00";
  const std::string week_after = "2026-10-26T00:00:00+03:00", week_before = "2026-11-02T00:00:00+03:00";
  // The literal is 30 days in milliseconds, written out and not taken from the code under test.
  // With the clock at 1792497600000 the request asks for after=1789905600000 and
  // before=1792497600000.
  const std::string last_30 = "GET " + o + "/insights?after=" + std::to_string(now_ms - 2'592'000'000) +
                              "&before=" + std::to_string(now_ms);
  // The rows go tool by tool, with calls that work beside ones that fail. Midnight at +03:00 is
  // 21:00Z the day before, so the week from October 26 runs from 1792962000000 to 1793566800000,
  // seven days of 86,400,000 ms. One row gives the ends in reverse and expects them to be sent
  // that way. Two schedule rows write the same moment, 09:00+03:00 and 06:00Z with a space for the
  // T, and expect the same 1793080800000.
  const std::vector<PublicationToolRow> rows = {
      {"list_publications", "{}", {"GET " + o + "/publications"}, {}, written_page},
      {"list_publications",
       R"({"status":null,"after":null,"before":null,"cursor":null})",
       {"GET " + o + "/publications"},
       {},
       written_page},
      {"list_publications",
       R"({"status":"partially-published","after":"2026-10-26T00:00:00+03:00","before":"2026-11-02T00:00:00+03:00","cursor":"c/1"})",
       {"GET " + o +
        "/publications?status=partially-published&after=1792962000000&before=1793566800000&from=c%2F1"},
       {},
       written_page},
      {"list_publications",
       R"({"status":"pending","before":"2026-10-26T00:00:00+03:00","after":"2026-11-02T00:00:00+03:00"})",
       {"GET " + o + "/publications?status=pending&after=1793566800000&before=1792962000000"},
       {},
       written_page},
      {"list_publications",
       R"({"after":"2026-10-26T00:00:00+03:00"})",
       {},
       {},
       "error: give `after` and `before` together"},
      {"list_publications", R"({"before":"nope"})", {}, {}, "error: give `after` and `before` together"},
      {"list_publications",
       R"({"after":"2026-09-01","before":"nope"})",
       {},
       {},
       "error: 2026-09-01" + period_like},
      {"list_publications", R"({"status":"sent"})", {}, {}, unreadable},
      {"list_publications",
       R"({"limit":5})",
       {},
       {},
       "rpc -32602 failed to deserialize parameters: unknown field `limit`*"},
      {"get_publication", R"({"publicationId":"p/1"})", {"GET " + p}, {}, written_publication},
      {"get_publication",
       R"({"publicationId":"gone"})",
       {"GET " + o + "/publications/gone"},
       {},
       std::string("error: ") + no_publication},
      {"get_publication", R"({"publicationId":""})", {}, {}, std::string("error: ") + no_publication},
      {"get_publication",
       R"({"publicationId":"bare"})",
       {"GET " + o + "/publications/bare", "GET " + o + "/publications/bare"},
       {},
       "error: Plovern's server failed (404). Try again."},
      {"get_publication",
       R"({"id":"p/1"})",
       {},
       {},
       "rpc -32602 failed to deserialize parameters: unknown field `id`*"},
      {"draft_publication",
       R"({"content":"Hi","channels":["linkedin-a"]})",
       {"POST " + o +
        R"(/publications {"content":"Hi","channels":["linkedin-a"],"firstComment":null,"ideaId":null,"refIds":[],"tagIds":[],"assetIds":[]})"},
       {told},
       written_publication},
      {"draft_publication",
       R"({"content":"","channels":[],"firstComment":null,"ideaId":"i1","refIds":["r1"],"tagIds":["t1"],"assetIds":["a1","a1"]})",
       {"POST " + o +
        R"(/publications {"content":"","channels":[],"firstComment":null,"ideaId":"i1","refIds":["r1"],"tagIds":["t1"],"assetIds":["a1","a1"]})"},
       {told},
       written_publication},
      {"draft_publication", R"({"content":"Hi","channels":[],"refIds":null})", {}, {}, unreadable},
      {"draft_publication",
       R"({"content":"Hi"})",
       {},
       {},
       "rpc -32602 failed to deserialize parameters: missing field `channels`*"},
      {"draft_publication", R"({"content":"Hi","channels":[],"scheduledAt":1})", {}, {}, unreadable},
      {"update_publication",
       R"({"publicationId":"p/1","change":{}})",
       {"PUT " + p + R"( {"content":null,)" + nulls},
       {told},
       written_publication},
      {"update_publication",
       R"({"publicationId":"p/1","change":{"tagIds":[],"content":null,"firstComment":null}})",
       {"PUT " + p + R"( {"content":null,"channels":null,"firstComment":null,"refIds":null,"tagIds":[]})"},
       {told},
       written_publication},
      {"update_publication", R"({"publicationId":"p/1","change":{"firstComment":""}})", {}, {}, to_edit},
      {"update_publication",
       R"({"publicationId":"p/1","change":{"content":"x","tagIds":[]}})",
       {},
       {},
       to_edit},
      {"update_publication", R"({"publicationId":"p/1","change":{"media":[]}})", {}, {}, unreadable},
      {"update_publication",
       R"({"publicationId":"gone","change":{}})",
       {"PUT " + o + R"(/publications/gone {"content":null,)" + nulls},
       {},
       std::string("error: ") + no_publication},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"content","edits":[{"old":"Hi","new":"Hello"}]})",
       {"GET " + p, "PUT " + p + R"( {"content":"Hello",)" + nulls},
       {told},
       R"({"hunks":[*)"},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"content","edits":[{"old":"Hi","new":" \n"}]})",
       {"GET " + p, "PUT " + p + R"( {"content":" \n",)" + nulls},
       {told},
       R"({"hunks":[*)"},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"first-comment","edits":[{"old":"","new":"Link: x"}]})",
       {"GET " + p,
        "PUT " + p +
            R"( {"content":null,"channels":null,"firstComment":"Link: x","refIds":null,"tagIds":null})"},
       {told},
       R"({"hunks":[*)"},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"first-comment","edits":[{"old":"","new":"  \n "}]})",
       {"GET " + p,
        "PUT " + p + R"( {"content":null,"channels":null,"firstComment":"","refIds":null,"tagIds":null})"},
       {told},
       R"({"hunks":[*)"},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"first-comment","edits":[]})",
       {"GET " + p,
        "PUT " + p + R"( {"content":null,"channels":null,"firstComment":"","refIds":null,"tagIds":null})"},
       {told},
       R"({"hunks":[]})"},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"content","edits":[{"old":"Hi","new":"Ho"},{"old":"Hi","new":"x"}]})",
       {"GET " + p},
       {},
       "error: Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"edit_publication",
       R"({"publicationId":"p/1","part":"content","edits":[{"old":"","new":"x"}]})",
       {"GET " + p},
       {},
       "error: Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"edit_publication",
       R"({"publicationId":"gone","part":"content","edits":[]})",
       {"GET " + o + "/publications/gone"},
       {},
       std::string("error: ") + no_publication},
      {"edit_publication", R"({"publicationId":"p/1","part":"title","edits":[]})", {}, {}, unreadable},
      {"add_publication_medium",
       R"({"publicationId":"p/1","assetId":"a 1"})",
       {"POST " + p + R"(/media {"assetId":"a 1"})"},
       {told},
       written_publication},
      {"remove_publication_medium",
       R"({"publicationId":"p/1","mediaId":"m 1"})",
       {"DELETE " + p + "/media/m%201"},
       {told},
       written_publication},
      {"remove_publication_medium", R"({"publicationId":"p/1","assetId":"m 1"})", {}, {}, unreadable},
      {"check_publication",
       R"({"content":"Hi","channels":["twitter-1"]})",
       {},
       {},
       R"({"problems":[],"room":[{"platform":"twitter","takes":280,"left":278}]})"},
      {"check_publication",
       R"({"publicationId":"p/1","content":"","assetIds":null})",
       {"GET " + p},
       {},
       R"({"problems":[{"platform":"linkedin","says":"Write something to post"}],"room":[{"platform":"linkedin","takes":3000,"left":3000}]})"},
      {"check_publication", R"({"asset":[]})", {}, {}, unreadable},
      {"check_publication", R"({"channels":"twitter-1"})", {}, {}, unreadable},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":"2026-10-27T09:00:00+03:00"})",
       {"POST " + p + R"(/schedule {"at":1793080800000})"},
       {told},
       written_publication},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":"2026-10-27 06:00:00Z"})",
       {"POST " + p + R"(/schedule {"at":1793080800000})"},
       {told},
       written_publication},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":"2026-10-27T09:00:00"})",
       {},
       {},
       "error: 2026-10-27T09:00:00 isn't a time: write it in ISO 8601 with its offset, like "
       "2026-10-27T09:00:00+03:00"},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":""})",
       {},
       {},
       "error:  isn't a time: write it in ISO 8601 with its offset, like 2026-10-27T09:00:00+03:00"},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":"2026-10-20T12:00:00Z"})",
       {},
       {},
       "error: That time has passed: pick one ahead"},
      {"schedule_publication",
       R"({"publicationId":"p/1","at":"2026-10-20T12:00:59.999Z"})",
       {},
       {},
       "error: Pick a time at least a minute ahead"},
      {"schedule_publication", R"({"publicationId":"p/1"})", {}, {}, unreadable},
      {"publish_now",
       R"({"publicationId":"p/1"})",
       {"POST " + p + "/publish {}"},
       {told},
       written_publication},
      {"publish_now",
       R"({"publicationId":"gone"})",
       {"POST " + o + "/publications/gone/publish {}"},
       {},
       "error: no such publication"},
      {"unschedule_publication",
       R"({"publicationId":"p/1"})",
       {"POST " + p + "/unschedule {}"},
       {told},
       written_publication},
      {"get_publication_metrics",
       R"({"publicationId":"p/1"})",
       {"GET " + p + "/metrics"},
       {},
       written_metrics},
      {"get_publication_metrics",
       R"({"publicationId":"gone"})",
       {"GET " + o + "/publications/gone/metrics"},
       {},
       std::string("error: ") + no_publication},
      {"get_content_insights", "{}", {last_30}, {}, written_insights},
      {"get_content_insights", R"({"after":null,"before":null})", {last_30}, {}, written_insights},
      {"get_content_insights",
       R"({"after":"2026-09-01T00:00:00+03:00","before":"2026-12-31T00:00:00Z"})",
       {"GET " + o + "/insights?after=1788210000000&before=1798675200000"},
       {},
       written_insights},
      {"get_content_insights",
       R"({"before":"2026-12-31T00:00:00Z"})",
       {},
       {},
       "error: give `after` and `before` together"},
      {"get_content_insights",
       R"({"after":"","before":"2026-12-31T00:00:00Z"})",
       {},
       {},
       "error: " + period_like},
      {"get_content_insights",
       R"({"after":"2026-09-01T00:00:00+03:00","before":"nope"})",
       {},
       {},
       "error: nope" + period_like},
      {"get_content_insights", R"({"after":"a","before":"b"})", {}, {}, "error: a" + period_like},
      {"get_content_insights", R"({"days":30})", {}, {}, unreadable},
      {"get_channel_stats",
       R"({"channel":"mastodon-a/b"})",
       {"GET " + o + "/channels/mastodon-a%2Fb/stats"},
       {},
       written_stats},
      {"get_channel_stats",
       R"({"channel":"zz-1"})",
       {"GET " + o + "/channels/zz-1/stats"},
       {},
       "error: there is no such channel: list_channels gives the org's"},
      {"get_channel_stats",
       "{}",
       {},
       {},
       "rpc -32602 failed to deserialize parameters: missing field `channel`*"},
      {"delete_publication", R"({"publicationId":"p/1"})", {"DELETE " + p}, {told}, R"({"removed":true})"},
      {"delete_publication",
       R"({"publicationId":"gone"})",
       {"DELETE " + o + "/publications/gone"},
       {},
       R"({"removed":false})"},
      {"delete_publication", R"({"publicationId":".."})", {}, {}, R"({"removed":false})"},
  };
  // The rows share the server's log and the window's messages, so a new row should not count on
  // either being empty.
  for (const auto& row : rows) {
    // Both counts are taken before the call; they mark where this row's own requests and messages
    // begin.
    const std::size_t before = server.requests().size();
    const std::size_t told_before = window().size();
    const std::string got = ask(row.tool, row.args);
    // The star is cut off before the comparison. Without this branch it would be compared as a
    // character of the answer and the row would fail.
    if (row.answer.ends_with("*"))
      EXPECT_TRUE(got.starts_with(row.answer.substr(0, row.answer.size() - 1)))
          << row.tool << " " << row.args << "\n"
          << got;
    else
      EXPECT_EQ(got, row.answer) << row.tool << " " << row.args;
    // The requests are rebuilt in the rows' notation, so that a mismatch prints as readable lines.
    std::vector<std::string> sent;
    // The body is added only if there is one, so a GET has no trailing space, while a POST with an
    // empty object shows its {}.
    for (const auto& r : server.requests_since(before))
      sent.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    // Compares number and order as well as content. That is how the "bare" row pins two equal GETs
    // for one call, and the edit rows a GET before the PUT.
    EXPECT_EQ(sent, row.requests) << row.tool << " " << row.args;
    // Kept in a variable because the range below needs two iterators into the same vector, which
    // two separate calls to window() might not give.
    const auto all_told = window();
    // Skips what earlier rows told the window. The cast makes the unsigned count the signed type
    // that iterator arithmetic takes.
    EXPECT_EQ(
        std::vector<std::string>(all_told.begin() + static_cast<std::ptrdiff_t>(told_before), all_told.end()),
        row.told)
        << row.tool << " " << row.args;
  }
}

// Being signed out has a lasting effect besides its sentence, so this case looks at the stored
// session too, which the rows above don't.
TEST_F(PublicationTools, ASignedOutAnswerForgetsTheSession) {
  EXPECT_EQ(ask("get_publication", R"({"publicationId":"expired"})"),
            "error: You're signed out. Sign in again.");
  // An empty optional means that no session text is left at all, which is stricter than a session
  // with an empty token.
  EXPECT_EQ(session_text(), std::nullopt);
}

// Pins the order of the checks with a session that would stop a request: if the session were
// looked at first, the first two calls would answer with the missing org and not with the agent's
// own mistake.
TEST_F(PublicationTools, ThePeriodIsReadBeforeTheSession) {
  // A token without an org: signed in, but with no org to build a request path from.
  keep_session(R"({"token":"tok"})");
  // The schedule call below depends on this clock, as its time is exactly now_ms.
  state->clocks.system = [this] { return now_ms; };
  EXPECT_EQ(ask("get_content_insights", R"({"after":"2026-09-01T00:00:00+03:00"})"),
            "error: give `after` and `before` together");
  // The time can be read here, so read_time lets it through. It equals the present moment, which
  // counts as passed, and that check comes before the session as well.
  EXPECT_EQ(ask("schedule_publication", R"({"publicationId":"p/1","at":"2026-10-20T12:00:00Z"})"),
            "error: That time has passed: pick one ahead");
  // With nothing wrong in the arguments the call gets as far as the session. This shows that the
  // two answers above did hide the missing org.
  EXPECT_EQ(ask("get_content_insights", "{}"), "error: Choose the org you work in first.");
  // Checked once at the end for all three calls, since none of them may reach the server.
  EXPECT_TRUE(server.requests().empty());
}

// Calls the period function directly, without a server or a session, so that it can use clocks and
// orders of the two ends that would be awkward to reach through a tool.
TEST(PublicationPeriods, ReadAfterFirstAndDefaultToTheLast30Days) {
  using publications::InsightsArgs;
  struct PeriodRow {
    InsightsArgs args;
    std::int64_t now;
    // One string for both outcomes, so that a row reads the same whether it expects a span or a
    // refusal.
    std::string span;  // "after..before", or the sentence
  };
  // The first three rows leave out both ends: 2592000007 less 30 days leaves 7, a clock of 5 gives
  // a negative start, and a clock of -9 counts as 0. Then midnight at +03:00 and at Z, 10,800,000
  // ms apart, show that the offset is applied. The reversed pair comes back reversed. In the last
  // row both ends are unreadable and the sentence names x, since `after` is read first.
  const std::vector<PeriodRow> rows = {
      {{}, 2'592'000'000 + 7, "7..2592000007"},
      {{}, 5, "-2591999995..5"},
      {{}, -9, "-2592000000..0"},
      {{"2026-10-26T00:00:00+03:00", "2026-10-26T00:00:00Z"}, 0, "1792962000000..1792972800000"},
      {{"2026-10-26T00:00:00Z", "2026-01-01T00:00:00Z"}, 0, "1792972800000..1767225600000"},
      {{"2026-10-26T00:00:00Z", std::nullopt}, 0, "give `after` and `before` together"},
      {{std::nullopt, "x"}, 0, "give `after` and `before` together"},
      {{"x", "y"}, 0, "x isn't a time: write it in ISO 8601 with its offset, like 2026-10-26T00:00:00+03:00"},
  };
  for (const auto& row : rows) {
    auto span = publications::period_or_last_30_days(row.args, row.now);
    // The error is read only when there is no span, as a Result that holds a value has no error to
    // give. Both arms are strings, so one comparison covers success and refusal.
    EXPECT_EQ(span ? std::to_string(span->after) + ".." + std::to_string(span->before) : span.error(),
              row.span)
        << row.args.after.value_or("-") << " " << row.args.before.value_or("-");
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
