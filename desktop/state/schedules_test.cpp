/*
 * Checks the schedule operations against a scripted server, on three sides: the targets and bodies
 * that go out, the answers or error sentences that come back, and the notices the window gets.
 * Calls through `state` find the session themselves and may tell the window, while calls through
 * `remote` take a session from require_org_session and are checked for their requests and answers
 * alone. A reply set with `on` stays in place; one set with `once` is used up first, in the order
 * given. Request counts run over a whole test, so a test that expects no request compares the size
 * before and after.
 */
#include "desktop/state/schedules.h"

#include "desktop/models/activity_card.h"
#include "desktop/remote/schedules.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using ScheduleStatus = plovern_core::schedules::Status;
using plovern_testing::Reply;
using testing::activity_json;
using testing::SignedInTest;

constexpr const char* empty_page = R"({"schedules":[],"activities":[]})";

// The ids are pasted in unescaped, so they must hold nothing JSON would escape. "engagementId" and
// "error" are left out on purpose of the cards test, which expects them written back as null.
std::string schedule_json(std::string_view id, std::string_view proposal) {
  return R"({"id":")" + std::string(id) + R"(","proposalId":")" + std::string(proposal) +
         R"(","part":"comment","text":"Hi","dueAt":1,"status":"scheduled","createdAt":2,"updatedAt":3})";
}

class Schedules : public SignedInTest {};

// The limit is brought into 1 to 100 before it is sent: 0 goes out as 1 and 150 as 100, while 30
// and 100 stay. No statuses still send an empty "status=".
TEST_F(Schedules, PageQueries) {
  server.on("GET", "/v1/orgs/o1/schedules", Reply::json(200, empty_page));
  struct Case {
    std::vector<ScheduleStatus> statuses;
    // Nullopt leaves "from" out of the query, while an empty string is sent as "from=", so the two
    // must not be folded together.
    std::optional<std::string> from;
    std::uint32_t limit;
    std::string target;
  } cases[] = {
      {{ScheduleStatus::scheduled, ScheduleStatus::sending},
       std::nullopt,
       30,
       "/v1/orgs/o1/schedules?status=scheduled%2Csending&limit=30"},
      {{}, std::nullopt, 0, "/v1/orgs/o1/schedules?status=&limit=1"},
      {{ScheduleStatus::done}, "", 150, "/v1/orgs/o1/schedules?status=done&from=&limit=100"},
      {{ScheduleStatus::failed}, "s/1", 100, "/v1/orgs/o1/schedules?status=failed&from=s%2F1&limit=100"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(state::schedules(*state, c.statuses, c.from, c.limit));
    EXPECT_EQ(server.requests().back().target, c.target);
  }
  // Reading pages changes nothing, so no notice may go out.
  EXPECT_TRUE(window().empty());
}

TEST_F(Schedules, CardsTakeTheFirstActivityOfTheirProposal) {
  // Here a0 comes first but is not given p1, and a1 and a2 share p1. Both s1 and s2 must get a1,
  // so a match has to stay available for later schedules; s3 names p9, which no activity has, and
  // gets none.
  server.on(
      "GET", "/v1/orgs/o1/schedules",
      Reply::json(200, R"({"schedules":[)" + schedule_json("s1", "p1") + "," + schedule_json("s2", "p1") +
                           "," + schedule_json("s3", "p9") + R"(],"activities":[)" + activity_json("a0") +
                           "," + activity_json("a1", "p1") + "," + activity_json("a2", "p1") + "]}"));
  auto page = state::schedules(*state, {ScheduleStatus::scheduled}, std::nullopt, 30);
  ASSERT_TRUE(page) << page.error();
  ASSERT_EQ(page->schedules.size(), 3u);
  EXPECT_EQ(page->schedules[0].activity->id, "a1");
  EXPECT_EQ(page->schedules[1].activity->id, "a1");
  EXPECT_FALSE(page->schedules[2].activity);
  EXPECT_FALSE(page->next);
  const auto text = json::to_text(*page);
  // Absent optionals are written as null rather than dropped, and the keys keep the order of the
  // record's fields.
  EXPECT_NE(text.find(R"({"schedule":{"id":"s3","proposalId":"p9","part":"comment","text":"Hi","dueAt":1,)"
                      R"("status":"scheduled","engagementId":null,"error":null,"createdAt":2,"updatedAt":3},)"
                      R"("activity":null})"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(R"(],"next":null})")) << text;

  // A page without "activities" is refused even with status 200, which is why empty_page spells
  // out both lists.
  server.once("GET", "/v1/orgs/o1/schedules", Reply::json(200, R"({"schedules":[]})"));
  EXPECT_EQ(state::schedules(*state, {}, std::nullopt, 1).error(),
            "the server answered 200 OK in an unexpected shape");
}

TEST_F(Schedules, EngagementBodiesAndNow) {
  // The route is given in its encoded form: the slash in "a/1" must become %2F, or the id would
  // split into two path segments.
  server.on("POST", "/v1/orgs/o1/activities/a%2F1/schedules", Reply::json(200, "{}"));
  auto session = cloud::require_org_session(cloud).value();
  using plovern_core::engagements::Reaction;
  ASSERT_TRUE(remote::send_schedule_engagement(session, "a/1", {Reaction::like, true, "Nice"}, false));
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/activities/a%2F1/schedules");
  EXPECT_EQ(server.requests().back().body, R"({"reaction":"like","repost":true,"comment":"Nice"})");
  // Choices left empty are still sent, as null or false, and "now" appears in the query only when
  // it is true.
  ASSERT_TRUE(remote::send_schedule_engagement(session, "a/1", {std::nullopt, false, std::nullopt}, true));
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/activities/a%2F1/schedules?now=true");
  EXPECT_EQ(server.requests().back().body, R"({"reaction":null,"repost":false,"comment":null})");
}

TEST_F(Schedules, SchedulingTellsTheWindowAndReadsTheCardBack) {
  using plovern_core::engagements::Reaction;
  const std::string card = R"({"activity":)" + activity_json("a1", "p1") +
                           R"(,"proposal":null,"schedules":[],"engagements":[],"responses":[]})";
  // Three outcomes by activity: a1 is scheduled and read back, a2 is refused, and a3 is scheduled
  // but its card is missing from the read-back.
  server.on("POST", "/v1/orgs/o1/activities/a1/schedules", Reply::json(200, R"({"scheduled":1})"));
  server.on("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::refusal(400, "Scheduling is off."));
  server.on("POST", "/v1/orgs/o1/activities/a3/schedules", Reply::json(200, "{}"));
  // One route serves the cards of all activities, so the handler tells them apart by the id in the
  // request body.
  server.on("POST", "/v1/orgs/o1/activities/cards", [&](const plovern_testing::Recorded& r) {
    if (r.body.find("a3") != std::string::npos) return Reply::json(200, R"({"cards":[]})");
    return Reply::json(200, R"({"cards":[)" + card + "]}");
  });
  const std::string both = R"(monitor-changed ["schedules","activities"])";

  auto made = state::schedule_engagement(*state, "a1", {Reaction::like, false, std::nullopt}, true);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->activity.id, "a1");
  // The expected card is parsed and written again, so both sides hold the same key order and
  // filled-in defaults.
  EXPECT_EQ(models::activities::serialize_activity_card(*made).value(),
            json::to_text(*json::from_text<models::activities::ActivityCard>(card)));
  EXPECT_NE(models::activities::serialize_activity_card(*made).value().find(R"("proposal":null)"),
            std::string::npos);
  EXPECT_EQ(window(), std::vector<std::string>{both});

  EXPECT_EQ(state::schedule_engagement(*state, "a2", {}, false).error(), "Scheduling is off.");
  // The refusal for a2 still adds a notice, making two, because the window is told whatever the
  // answer.
  EXPECT_EQ(window(), std::vector<std::string>(2, both));
  // The POST went through and only the read-back failed, so the sentence has to say that the
  // schedule exists; otherwise the user might schedule it twice.
  EXPECT_EQ(state::schedule_engagement(*state, "a3", {}, false).error(),
            "The schedule was made, but no activity with id a3");
  EXPECT_EQ(window(), std::vector<std::string>(3, both));

  // Without a session the call ends before any request, and this is the one failure here that
  // sends no notice: the count stays at 3.
  keep_session("");
  const auto before = server.requests().size();
  EXPECT_EQ(state::schedule_engagement(*state, "a1", {}, false).error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(window().size(), 3u);
}

TEST_F(Schedules, CancelAndRetryNotifyOnlyAfterSuccess) {
  server.on("POST", "/v1/orgs/o1/schedules/s1/cancel", Reply::json(200, R"({"ok":true})"));
  server.on("POST", "/v1/orgs/o1/schedules/s2/cancel", Reply::refusal(409, "It is being sent."));
  // An empty body fails although the status is 200, while the array for s2 passes: the answer has
  // to be JSON, but need not be an object.
  server.on("POST", "/v1/orgs/o1/schedules/s1/retry", Reply::json(200, ""));
  server.on("POST", "/v1/orgs/o1/schedules/s2/retry", Reply::json(200, "[1]"));
  ASSERT_TRUE(state::cancel_schedule(*state, "s1"));
  EXPECT_EQ(server.requests().back().body, "{}");
  EXPECT_EQ(state::cancel_schedule(*state, "s2").error(), "It is being sent.");
  EXPECT_EQ(state::retry_schedule(*state, "s1").error(), "the server answered 200 OK in an unexpected shape");
  ASSERT_TRUE(state::retry_schedule(*state, "s2"));
  // Four calls, two notices: the cancel of s1 and the retry of s2. The refused cancel and the
  // unreadable retry add none.
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["schedules"])",
                                                R"(monitor-changed ["schedules"])"}));

  keep_session("");
  const auto before = server.requests().size();
  EXPECT_EQ(state::cancel_schedule(*state, "s1").error(), testing::signed_out);
  EXPECT_EQ(state::retry_schedule(*state, "s1").error(), testing::signed_out);
  EXPECT_EQ(state::schedules(*state, {}, std::nullopt, 1).error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(Schedules, CancelManyGoesInSequentialChunks) {
  std::vector<std::string> ids;
  for (int i = 0; i < 2500; ++i) ids.push_back("s" + std::to_string(i));
  // `in_flight` counts the handlers running at this moment and `most` keeps its peak, which stays
  // 1 only if each chunk waits for the answer to the one before.
  std::atomic<int> in_flight = 0, most = 0;
  server.on("POST", "/v1/orgs/o1/schedules/cancel", [&](const plovern_testing::Recorded& r) {
    most = std::max(most.load(), ++in_flight);
    // Holds each request open long enough for an overlapping one to be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto body = json::Json::parse(r.body);
    --in_flight;
    // Echoing the ids lets the test see that the answers are joined in the order sent.
    return Reply::json(200, json::Json{{"ids", body["ids"]}}.dump());
  });
  auto session = cloud::require_org_session(cloud).value();
  auto all = remote::send_cancel_schedules(session, "/schedules/cancel", ids);
  ASSERT_FALSE(all.failure);
  EXPECT_EQ(all.ids, ids);
  ASSERT_EQ(server.requests().size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& r : server.requests()) {
    auto body = json::Json::parse(r.body);
    EXPECT_EQ(body.begin().key(), "from");
    EXPECT_EQ(body["from"], "ids");
    sizes.push_back(body["ids"].size());
  }
  // A chunk holds at most 1000 ids, so 2500 go out as 1000, 1000 and 500.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 500}));
  EXPECT_EQ(most.load(), 1);

  // An empty list cancels nothing and sends nothing, so the count stays at 3. Nullopt, below,
  // means every schedule and sends a single request; mixing up the two would cancel everything.
  EXPECT_TRUE(
      remote::send_cancel_schedules(session, "/schedules/cancel", std::vector<std::string>{}).ids.empty());
  EXPECT_EQ(server.requests().size(), 3u);

  server.once("POST", "/v1/orgs/o1/schedules/cancel", Reply::json(200, R"({"ids":["x","y"]})"));
  auto every = remote::send_cancel_schedules(session, "/schedules/cancel", std::nullopt);
  EXPECT_EQ(server.requests().back().body, R"({"from":"all"})");
  EXPECT_EQ(every.ids, (std::vector<std::string>{"x", "y"}));
}

TEST_F(Schedules, ACancelChunkThatFailsEndsTheCall) {
  std::vector<std::string> ids(2500, "s");
  server.once("POST", "/v1/orgs/o1/schedules/cancel", Reply::json(200, R"({"ids":["a","b"]})"));
  server.once("POST", "/v1/orgs/o1/schedules/cancel", Reply::refusal(400, "Too many."));
  // The third chunk would get this reply; neither "c" nor a third request may show up, since the
  // refusal of the second chunk ends the call.
  server.on("POST", "/v1/orgs/o1/schedules/cancel", Reply::json(200, R"({"ids":["c"]})"));
  auto session = cloud::require_org_session(cloud).value();
  auto out = remote::send_cancel_schedules(session, "/schedules/cancel", ids);
  EXPECT_EQ(out.failure, "Too many.");
  // The ids cancelled before the failure are kept, so the caller can tell what was already done.
  EXPECT_EQ(out.ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Schedules, Counts) {
  auto session = cloud::require_org_session(cloud).value();
  // The count is passed on as it comes, even below zero, and the unknown key "x" is ignored.
  server.on("GET", "/v1/orgs/o1/schedules/count", Reply::json(200, R"({"count":-1,"x":1})"));
  EXPECT_EQ(remote::fetch_schedules_count(session, {ScheduleStatus::scheduled, ScheduleStatus::sending}).value(), -1);
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/schedules/count?status=scheduled%2Csending");
  EXPECT_TRUE(remote::fetch_schedules_count(session, {}));
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/schedules/count?status=");
  // 3.0 is a floating-point number in JSON terms and is refused, although its value is whole.
  server.once("GET", "/v1/orgs/o1/schedules/count", Reply::json(200, R"({"count":3.0})"));
  EXPECT_EQ(remote::fetch_schedules_count(session, {ScheduleStatus::failed}).error(),
            "the server answered 200 OK in an unexpected shape");
}

}  // namespace
}  // namespace plovern_lib
