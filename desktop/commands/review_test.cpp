// The review feed's window commands against the stand-in cloud: what each
// reads and sends, and what it answers.
#include <gtest/gtest.h>

#include "desktop/shell/managed_state.h"
#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_cards.h"

namespace plovern_lib::testing {
namespace {

using namespace cards;
using plovern_testing::Reply;

// Sends the review feed's commands through call_command to a server with fixed replies, then
// checks the requests and the start of each answer. Setup fixes the clock and registers routes for
// the activity a.1 and the engagement e.1, whose dots must arrive in paths as %2E. The table test
// runs the commands in order on one server and afterwards reads two request bodies back from its
// record. The other test passes unreadable arguments and expects that nothing was sent.
class ReviewCommands : public DottedOrgTest {
 protected:
  // The base setup comes first, because the lines below change the state and server it provides.
  void SetUp() override {
    DottedOrgTest::SetUp();
    managed.manage(state);
    // Fixes the clock at noon UTC. A snooze then has a predictable end, the next midnight UTC
    // twelve hours later, which the table test checks.
    state->clocks.system = [] { return utc(2026, 6, 10, 12); };
    const std::string o = dotted_org;
    server.on("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + card_json("a.1") + R"(],"next":"b"})"));
    // These moves differ only in the last path segment and share one reply. delete_activity uses
    // the segment "remove" with POST, not a DELETE.
    for (const char* move : {"settle", "archive", "unarchive", "wake", "remove", "snooze", "schedules"})
      server.on("POST", o + "/activities/a%2E1/" + move, Reply::json(200, acted_json("a.1")));
    // Reads cards by id. Scheduling calls it after its own request, and recording calls it both
    // before and after.
    server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
    server.on("GET", o + "/activities/a%2E1/engagements", Reply::json(200, R"({"engagements":[]})"));
    // The reply holds no card, so the card that record_engagement answers has to come from the
    // read that follows.
    server.on("POST", o + "/activities/a%2E1/engagements", Reply::json(200, "{}"));
    server.on("DELETE", o + "/engagements/e%2E1", Reply::json(200, "{}"));
  }
  ManagedState managed;
};

TEST_F(ReviewCommands, EachSendsWhatItsOperationSends) {
  const std::string o = dotted_org;
  const std::string card = Json::parse(card_json("a.1")).dump();
  // Unlike an exact comparison, answer needs only the opening text, so "{" merely says that an
  // object came back and not an error.
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;  // "METHOD target", in order
    std::string answer;                 // a prefix of what the page sees
  };
  // The part of the target shared by the three shelves; each row adds its shelf and the rest of
  // the query.
  const std::string page = "GET " + o + "/review/cards?shelf=";
  // Null importance and from are left out of the query. The snoozed row passes an importance that
  // the command does not take, and it is missing from the request. Order matters at the end:
  // recording sends three requests, listing one and deleting one, so the recorded engagement is
  // the fourth request from the end, where the check after the loop looks for it. A row added
  // behind it shifts that place.
  const std::vector<Row> rows = {
      {"review", {}, {page + "waiting&limit=20"}, R"({"activities":[{"activity":{"id":"a.1")"},
      {"review",
       {{"importance", "low"}, {"from", "a/b"}},
       {page + "waiting&importance=low&from=a%2Fb&limit=20"},
       "{"},
      {"review", {{"importance", nullptr}, {"from", nullptr}}, {page + "waiting&limit=20"}, "{"},
      {"snoozed", {{"from", "x"}, {"importance", "high"}}, {page + "snoozed&from=x&limit=20"}, "{"},
      {"archived", {}, {page + "archived&limit=20"}, "{"},
      {"settle_activity",
       {{"activityId", "a.1"}},
       {"POST " + o + "/activities/a%2E1/settle"},
       R"({"activity":)"},
      {"snooze_activity",
       {{"activityId", "a.1"}},
       {"POST " + o + "/activities/a%2E1/snooze"},
       R"({"activity":)"},
      {"wake_activity", {{"activityId", "a.1"}}, {"POST " + o + "/activities/a%2E1/wake"}, R"({"activity":)"},
      {"archive_activity",
       {{"activityId", "a.1"}},
       {"POST " + o + "/activities/a%2E1/archive"},
       R"({"activity":)"},
      {"unarchive_activity",
       {{"activityId", "a.1"}},
       {"POST " + o + "/activities/a%2E1/unarchive"},
       R"({"activity":)"},
      {"delete_activity",
       {{"activityId", "a.1"}},
       {"POST " + o + "/activities/a%2E1/remove"},
       R"({"activity":)"},
      {"schedule_engagement",
       {{"activityId", "a.1"}, {"engage", {{"repost", true}}}, {"now", true}},
       {"POST " + o + "/activities/a%2E1/schedules?now=true", "POST " + o + "/activities/cards"},
       R"({"activity":)"},
      {"record_engagement",
       {{"activityId", "a.1"}, {"made", {{"part", "repost"}}}},
       {"POST " + o + "/activities/cards", "POST " + o + "/activities/a%2E1/engagements",
        "POST " + o + "/activities/cards"},
       R"({"activity":)"},
      {"list_engagements", {{"activityId", "a.1"}}, {"GET " + o + "/activities/a%2E1/engagements"}, "[]"},
      {"delete_engagement", {{"id", "e.1"}}, {"DELETE " + o + "/engagements/e%2E1"}, "null"},
  };
  for (const auto& row : rows) {
    // Marks where this row's requests begin in the shared record.
    const auto before = server.requests().size();
    // A row written with {} holds a JSON null, so it is turned into an empty object before the
    // call.
    const std::string got =
        shown(call_command(managed, row.command, row.args.is_null() ? Json::object() : row.args));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << ": " << got;
    std::vector<std::string> sent;
    // Both iterators come from this one list, and the offset skips the requests of earlier rows.
    auto all = server.requests();
    for (auto r = all.begin() + static_cast<std::ptrdiff_t>(before); r != all.end(); ++r)
      sent.push_back(r->method + " " + r->target);
    // The order is part of the check: an engagement has to be sent between the two card reads.
    EXPECT_EQ(sent, row.requests) << row.command;
  }
  // What the window records is recorded by hand.
  EXPECT_EQ(Json::parse(server.requests()[server.requests().size() - 4].body)["source"], "manual");
  // Looks through all recorded requests for the snooze, so this check does not depend on the row's
  // position.
  for (const auto& r : server.requests())
    if (r.target.ends_with("/snooze")) {
      // The whole body is compared: until is the midnight after the fixed noon, and no other key
      // is sent.
      EXPECT_EQ(Json::parse(r.body), (Json{{"until", utc(2026, 6, 11, 0)}}));
    }
}

// Covers an importance outside the accepted ones, a missing activityId and two nested objects that
// cannot be read.
TEST_F(ReviewCommands, UnreadableArgumentsSendNothing) {
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"review", {{"importance", "urgent"}}},
           {"settle_activity", Json::object()},
           {"schedule_engagement",
            {{"activityId", "a.1"}, {"engage", {{"reaction", "like"}}}, {"now", false}}},
           {"record_engagement", {{"activityId", "a.1"}, {"made", {{"part", "comment"}}}}},
       })
    EXPECT_TRUE(shown(call_command(managed, command, args)).starts_with("error: ")) << command;
  // Nothing was sent for any case, not even the card read with which recording begins.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
