// The bulk actions against the stand-in cloud: the reckoning of a Many, the
// batches of a selection by ids, the engagement each card gets, what retry
// "all" takes, how many remain, and what the window is told.
#include "desktop/state/bulk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "desktop/remote/test_cards.h"
#include "desktop/schedule/local_time.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
namespace bulk = state::bulk;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using Json = plovern_core::json::Json;
using Ids = std::vector<std::string>;

// Ids run from prefix0 to prefix(n-1), so the 1,001st of a default list is "a1000"; n of zero
// gives an empty list.
Ids numbered(std::size_t n, std::string_view prefix = "a") {
  Ids ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back(std::string(prefix) + std::to_string(i));
  return ids;
}

TEST(BulkReckoning, EachDistinctNamedIdCountsOnceAtItsFirstPlace) {
  struct Case {
    const char* name;
    // No value stands for "all", which differs from an empty list: an empty list names nothing, so
    // even a reported id counts for nothing.
    std::optional<Ids> named;
    Ids reported;
    std::uint64_t done;
    // Holds each distinct named id that was not reported, in the order of its first naming.
    Ids skipped;
  };
  const std::vector<Case> cases = {
      {"repeats", Ids{"a", "b", "a", "c"}, {"a", "c"}, 2, {"b"}},
      {"a repeat not reported is listed once", Ids{"b", "b", "a"}, {"a"}, 1, {"b"}},
      {"reported but not named adds nothing", Ids{"a"}, {"a", "z", "a"}, 1, {}},
      {"skips in the walk's order", Ids{"c", "a", "b"}, {}, 0, {"c", "a", "b"}},
      {"all counts every reported id", std::nullopt, {"a", "b", "b"}, 3, {}},
      {"all never skips", std::nullopt, {}, 0, {}},
      {"empty", Ids{}, {"a"}, 0, {}},
  };
  for (const auto& c : cases) {
    // A missing list has to arrive as a null pointer, the form in which reckon_many reads "all".
    // The reason "why" is passed once and must come back on each skipped id.
    auto many = bulk::reckon_many(c.named ? &*c.named : nullptr, c.reported, "why");
    EXPECT_EQ(many.done, c.done) << c.name;
    Ids skipped;
    for (const auto& s : many.skipped) {
      skipped.push_back(s.id);
      EXPECT_EQ(s.reason, "why") << c.name;
    }
    EXPECT_EQ(skipped, c.skipped) << c.name;
  }
  EXPECT_EQ(json::to_text(bulk::reckon_many(nullptr, {}, "")), R"({"done":0,"skipped":[]})");

  // Thousands of ids, each named twice and the odd ones reported: every
  // slot of the marks' table is probed past others.
  Ids named = numbered(5000), reported;
  // The odd indexes from a1 to a4999 are reported, 2,500 in all, which leaves the even ones, a0 to
  // a4998, to be skipped.
  for (std::size_t i = 1; i < named.size(); i += 2) reported.push_back(named[i]);
  // The copy is needed because a vector may not insert a range of its own elements: growing it
  // would invalidate the iterators being read.
  const Ids once = named;
  named.insert(named.end(), once.begin(), once.end());
  auto many = bulk::reckon_many(&named, reported, "why");
  // Doubling the names to 10,000 must not double the count, as a repeated id is reckoned once.
  EXPECT_EQ(many.done, 2500u);
  ASSERT_EQ(many.skipped.size(), 2500u);
  EXPECT_EQ(many.skipped.front().id, "a0");
  EXPECT_EQ(many.skipped.back().id, "a4998");
}

// Shared set-up for the bulk calls that go through the server. echo_ids plays a server that
// carries out whatever it is asked, bodies shows what was sent in a comparable form, and
// window_clear lets one test run several cases without an earlier case's messages showing in a
// later one.
class Bulk : public testing::SignedInTest {
 protected:
  // Answers every request on the path with the ids it named, but fails the
  // fail_at-th (from 1, counted since the last reset) with a 503.
  struct Echo {
    std::atomic<int> seen{0};
    // Zero means no request fails: seen is raised before the comparison, so it is at least 1 by
    // then.
    std::atomic<int> fail_at{0};
  };
  std::shared_ptr<Echo> echo_ids(const std::string& path) {
    // The handler and the caller share ownership, so the counters live as long as the handler
    // does, and the test can reset them between calls without registering the path again.
    auto echo = std::make_shared<Echo>();
    server.on("POST", path, [echo](const Recorded& r) {
      // With fail_at at 2, the first request raises seen to 1 and is echoed, the second raises it
      // to 2 and gets the 503, and a third would be echoed again. A call that went on after a
      // failure would therefore show up as an extra request.
      if (++echo->seen == echo->fail_at) return Reply::json(503, "{}");
      Json body = Json::parse(r.body);
      return Reply::json(200, Json{{"ids", body.value("ids", Json::array())}}.dump());
    });
    return echo;
  }
  // The bodies sent since `from`, each with a long id list counted.
  std::vector<std::string> bodies(std::size_t from) {
    std::vector<std::string> out;
    auto all = server.requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      Json body = Json::parse(all[i].body);
      // A list of 1,000 ids becomes the number 1000, while lists of up to three stay as they are,
      // so a short last batch can still be compared id by id.
      if (body.contains("ids") && body["ids"].size() > 3) body["ids"] = body["ids"].size();
      out.push_back(all[i].target + " " + body.dump());
    }
    return out;
  }
  void window_clear() {
    // The list of messages is guarded by the fixture's mutex, so it is cleared under the same
    // lock.
    std::lock_guard lock(mutex);
    told.clear();
  }
};

// Batches hold at most 1,000 ids: 2,500 go as 1,000, 1,000 and 500. When the second fails, the
// third is never sent, and the error carries the 1,000 that the first batch had already settled.
// When the first fails there is nothing to count, so the sentence stands alone.
TEST_F(Bulk, IdsTravelAThousandARequestInOrderAndTheNthFailingEndsTheCall) {
  const std::string settle = "/v1/orgs/o1/activities/settle";
  struct Case {
    std::size_t ids;
    // Counted from 1 within the case; 0 lets each request through.
    int fail_at;
    std::vector<std::string> bodies;
    std::string answer;  // the Many, or the sentence
  };
  const std::string b1000 = settle + R"( {"from":"ids","ids":1000})";
  const std::vector<Case> cases = {
      {0, 0, {}, R"({"done":0,"skipped":[]})"},
      {1000, 0, {b1000}, R"({"done":1000,"skipped":[]})"},
      {1001, 0, {b1000, settle + R"( {"from":"ids","ids":["a1000"]})"}, R"({"done":1001,"skipped":[]})"},
      {2500, 0, {b1000, b1000, settle + R"( {"from":"ids","ids":500})"}, R"({"done":2500,"skipped":[]})"},
      {2500,
       2,
       {b1000, b1000},
       "Plovern's server failed (503). Try again. (1000 settled before that stay settled.)"},
      {2500, 1, {b1000}, "Plovern's server failed (503). Try again."},
  };
  auto echo = echo_ids(settle);
  for (const auto& c : cases) {
    window_clear();
    // The echo outlives a case, so its count starts over here; otherwise fail_at would be measured
    // from the requests of earlier cases.
    echo->seen = 0;
    echo->fail_at = c.fail_at;
    // The server's record keeps growing through the loop, so this marks where the case's own
    // requests begin.
    const auto before = server.requests().size();
    auto many = state::settle_activities(*state, bulk::ActivityIds{numbered(c.ids)});
    EXPECT_EQ(many ? json::to_text(*many) : many.error(), c.answer) << c.ids << " failing " << c.fail_at;
    EXPECT_EQ(bodies(before), c.bodies) << c.ids;
    // The first 1,000 ids go first, in the order given.
    if (c.ids >= 1000) {
      // bodies() has reduced the long list to its length, so the ids themselves are checked here:
      // index 999 is the last place in the first batch and must hold the thousandth id given.
      EXPECT_EQ(Json::parse(server.requests()[before].body)["ids"][999], "a999");
    }
    // A successful call tells the window once, however many batches it took, and does so even for
    // no ids, when no request is sent. A failed call tells it nothing, even if an earlier batch
    // took effect.
    EXPECT_EQ(window(), c.fail_at ? std::vector<std::string>{}
                                  : std::vector<std::string>{R"(monitor-changed ["activities"])"});
  }
}

TEST_F(Bulk, EachActionSendsItsSelectionAndWordsItsSkipsAndPartialCount) {
  const std::string o = "/v1/orgs/o1";
  // Later, the second request of a call is refused.
  auto failing = std::make_shared<std::atomic<int>>(-1);
  for (const char* path :
       {"/activities/settle", "/activities/snooze", "/activities/archive", "/schedules/cancel"})
    server.on("POST", o + path, [failing](const Recorded&) {
      // The left test keeps the counter untouched while it is -1. Once on, a call of 1,001 ids
      // makes two requests, the first counted odd and the second even, so each of the later calls
      // succeeds once, is refused once, and leaves the parity right for the next.
      if (*failing >= 0 && ++*failing % 2 == 0) return Reply::refusal(409, "Not now.");
      // While refusals are on, a batch of 1,000 is answered with just three ids. The "3 ... before
      // that" in the errors thus shows that the count comes from the server's answer and not from
      // the number sent.
      return Reply::json(200, *failing >= 0 ? R"({"ids":["a","b","c"]})" : R"({"ids":["a"]})");
    });
  const std::int64_t now = testing::cards::utc(2026, 6, 10, 12);
  const auto zone = *schedule::Zone::named("Europe/Berlin");
  // In June Berlin is two hours ahead of UTC, so 22:00 UTC on the 10th is local midnight, the
  // start of the 11th. The snooze called at 14:00 local time must last until then.
  const std::int64_t until = testing::cards::utc(2026, 6, 10, 22);
  // The plain answer reports just "a", so "b" is the id each call with this selection has to skip.
  const bulk::Activities two = bulk::ActivityIds{{"a", "b"}};

  auto settled = state::settle_activities(*state, bulk::Review{});
  auto snoozed = state::snooze_activities_at(*state, two, now, zone);
  auto archived = state::archive_activities(*state, bulk::Review{plovern_core::activities::Importance::low});
  auto archived_ids = state::archive_activities(*state, two);
  auto cancelled = state::cancel_schedules(*state, bulk::All{});
  auto cancelled_ids = state::cancel_schedules(*state, bulk::ScheduleIds{{"a", "s"}});
  // A review or "all" selection names no ids, so nothing can be skipped; only the calls by ids
  // below carry reasons.
  EXPECT_EQ(json::to_text(settled.value()), R"({"done":1,"skipped":[]})");
  EXPECT_EQ(
      json::to_text(snoozed.value()),
      R"({"done":1,"skipped":[{"id":"b","reason":"It is not one of your unsettled activities: unknown, )"
      R"(another member's, or settled already."}]})");
  EXPECT_EQ(json::to_text(archived.value()), R"({"done":1,"skipped":[]})");
  EXPECT_EQ(archived_ids->skipped.at(0).reason, bulk::not_in_review);
  EXPECT_EQ(json::to_text(cancelled.value()), R"({"done":1,"skipped":[]})");
  EXPECT_EQ(cancelled_ids->skipped.at(0).reason,
            "It is not one of your schedules still waiting: unknown, being sent, or finished already.");
  // Bodies are compared in full and in call order, so adding or moving a call above means changing
  // this list and the window's list below in step.
  std::vector<std::string> sent;
  for (const auto& r : server.requests()) sent.push_back(r.target + " " + r.body);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      o + R"(/activities/settle {"from":"review","importance":null})",
                      o + R"(/activities/snooze {"from":"ids","ids":["a","b"],"until":)" +
                          std::to_string(until) + "}",
                      o + R"(/activities/archive {"from":"review","importance":"low"})",
                      o + R"(/activities/archive {"from":"ids","ids":["a","b"]})",
                      o + R"(/schedules/cancel {"from":"all"})",
                      o + R"(/schedules/cancel {"from":"ids","ids":["a","s"]})",
                  }));
  // One message for each of the six calls, including those that skipped an id.
  EXPECT_EQ(window(), (std::vector<std::string>{
                          R"(monitor-changed ["activities"])", R"(monitor-changed ["activities"])",
                          R"(monitor-changed ["activities"])", R"(monitor-changed ["activities"])",
                          R"(monitor-changed ["schedules"])", R"(monitor-changed ["schedules"])"}));

  // A later batch failing: the count of what took effect, in each action's verb.
  *failing = 0;
  // One id over the batch size, the smallest selection that needs a second request.
  const bulk::Activities many = bulk::ActivityIds{numbered(1001)};
  EXPECT_EQ(state::snooze_activities_at(*state, many, now, zone).error(),
            "Not now. (3 snoozed before that stay snoozed.)");
  EXPECT_EQ(state::archive_activities(*state, many).error(),
            "Not now. (3 archived before that stay archived.)");
  EXPECT_EQ(state::cancel_schedules(*state, bulk::ScheduleIds{numbered(1001)}).error(),
            "Not now. (3 cancelled before that stay cancelled.)");
  // Still the six from before: the three refused calls added none, although their first batches
  // took effect.
  EXPECT_EQ(window().size(), 6u);
}

TEST_F(Bulk, AnAnswerThatIsNotTheIdsRecordFailsWithTheUnexpectedShapeSentence) {
  // Three ways to miss the record: ids that is not a list, a list in place of an object, and an
  // object without ids. The last shows that a missing list is an error and is not read as "nothing
  // done".
  for (const char* body : {R"({"ids":"a"})", R"([])", R"({"cancelled":[]})"}) {
    server.once("POST", "/v1/orgs/o1/activities/archive", Reply::json(200, body));
    EXPECT_EQ(state::archive_activities(*state, bulk::Review{}).error(),
              "the server answered 200 OK in an unexpected shape")
        << body;
  }
  EXPECT_TRUE(window().empty());
}

TEST_F(Bulk, ChecksComeBeforeTheSessionAndNothingIsSentSignedOut) {
  keep_session("");
  const auto before = server.requests().size();
  // These three calls share a result type, so they fit in one braced list. Retrying and scheduling
  // return a different one and are checked separately below.
  for (auto outcome :
       {state::settle_activities(*state, bulk::Review{}), state::cancel_schedules(*state, bulk::All{}),
        state::cancel_proposals(*state, bulk::ProposalIds{{"p"}})})
    EXPECT_EQ(outcome.error(), testing::signed_out);
  EXPECT_EQ(state::retry_schedules(*state, bulk::All{}).error(), testing::signed_out);
  EXPECT_EQ(state::schedule_activities(*state, bulk::Review{}, std::nullopt, false).error(),
            testing::signed_out);
  // Compared after all five calls, so a request from any one of them would show.
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_TRUE(window().empty());
}

// A written comment proposal with choice "Well said!" picked (when `picked`).
models::activities::ActivityCard card_with(std::optional<plovern_core::proposals::Kind> kind,
                                           plovern_core::proposals::Status status,
                                           std::optional<plovern_core::proposals::Action> action,
                                           bool picked) {
  models::activities::ActivityCard card;
  card.activity.id = "a1";
  // Without a kind the card has no proposal at all, and the other arguments are ignored.
  if (!kind) return card;
  models::proposals::proposal::Proposal proposal;
  proposal.kind = *kind;
  proposal.status = status;
  // Only the second choice can be picked, so a chosen text of "Well said!" proves that the pick
  // was followed and not simply the first choice taken.
  proposal.choices = {{"c0", 1, "First.", "", false}, {"c1", 2, "Well said!", "", picked}};
  if (action)
    proposal.suggestion =
        plovern_core::proposals::Suggestion{plovern_core::engagements::Reaction::like, *action, "r"};
  card.proposal = proposal;
  return card;
}

// An engagement given by the caller wins outright. Otherwise only a written proposal yields one.
// For a comment proposal the suggested action decides between the picked text, a repost or the
// bare reaction, and without a suggestion the pick goes alone. A reply carries its pick without
// the reaction, even when the suggestion names one.
TEST(BulkEngagement, GivenElseWhatTheWrittenProposalSuggests) {
  using plovern_core::proposals::Action;
  using plovern_core::proposals::Kind;
  using plovern_core::proposals::Status;
  using plovern_core::schedules::Engage;
  const auto like = plovern_core::engagements::Reaction::like;
  struct Case {
    const char* name;
    models::activities::ActivityCard card;
    std::optional<Engage> given;
    // No value means there is nothing to schedule for the card, which is not the same as an Engage
    // with all its fields empty: the "engage given" case passes one and expects it back.
    std::optional<Engage> chosen;
  };
  // Serves both as an expected result and as a given engagement that must override a proposal with
  // a picked reply.
  const Engage only_like{like, false, std::nullopt};
  const std::vector<Case> cases = {
      {"reply with a pick",
       card_with(Kind::reply, Status::written, Action::comment, true),
       {},
       Engage{std::nullopt, false, "Well said!"}},
      {"comment, suggested comment",
       card_with(Kind::comment, Status::written, Action::comment, true),
       {},
       Engage{like, false, "Well said!"}},
      {"comment, suggested repost",
       card_with(Kind::comment, Status::written, Action::repost, true),
       {},
       Engage{like, true, std::nullopt}},
      {"comment, suggested none",
       card_with(Kind::comment, Status::written, Action::none, true),
       {},
       Engage{like, false, std::nullopt}},
      {"comment, no pick", card_with(Kind::comment, Status::written, Action::comment, false), {}, only_like},
      {"no suggestion",
       card_with(Kind::comment, Status::written, std::nullopt, true),
       {},
       Engage{std::nullopt, false, "Well said!"}},
      {"writing", card_with(Kind::comment, Status::writing, Action::comment, true), {}, std::nullopt},
      {"failed", card_with(Kind::comment, Status::failed, Action::comment, true), {}, std::nullopt},
      {"cancelled", card_with(Kind::comment, Status::cancelled, Action::comment, true), {}, std::nullopt},
      {"no proposal", card_with(std::nullopt, Status::written, std::nullopt, false), {}, std::nullopt},
      {"engage given", card_with(std::nullopt, Status::written, std::nullopt, false), Engage{}, Engage{}},
      {"engage given over a proposal", card_with(Kind::reply, Status::written, Action::comment, true),
       only_like, only_like},
  };
  for (const auto& c : cases) EXPECT_EQ(bulk::choose_engagement(c.card, c.given), c.chosen) << c.name;
}

std::string schedule_json(std::string_view id, std::string_view proposal, std::string_view part,
                          std::string_view status) {
  // Any part other than "comment" or "reaction" is written as a repost. Arguments are pasted in
  // without escaping, so they must not contain quotes or backslashes.
  std::string content = part == "comment"    ? R"("part":"comment","text":"t")"
                        : part == "reaction" ? R"("part":"reaction","reaction":"like")"
                                             : R"("part":"repost")";
  return R"({"id":")" + std::string(id) + R"(","proposalId":")" + std::string(proposal) + R"(",)" + content +
         R"(,"dueAt":1,"status":")" + std::string(status) + R"(","createdAt":1,"updatedAt":1})";
}
// An empty next is written as null, which marks the last page; any other value is the cursor the
// client must send back as from=.
std::string schedule_page(const std::vector<std::string>& schedules, std::string_view next = {}) {
  std::string out = R"({"schedules":[)";
  for (std::size_t i = 0; i < schedules.size(); ++i) out += (i ? "," : "") + schedules[i];
  out += R"(],"activities":[],"next":)";
  return out + (next.empty() ? "null" : "\"" + std::string(next) + "\"") + "}";
}

// Of five failures, two are retried. f3 repeats the comment of p1 that f1, listed earlier, already
// covers; f4 and f5 are left out because w1 and w2 have the same part of p2 and p3 waiting again.
// f2 is kept beside f1, since a reaction is a different part of the same proposal.
TEST_F(Bulk, RetryAllTakesTheLatestFailureOfEachPartNotWaitingAgain) {
  const std::string list = "/v1/orgs/o1/schedules";
  auto sending_fails = std::make_shared<std::atomic<bool>>(false);
  server.on("GET", list, [sending_fails](const Recorded& r) {
    // Skips the seven characters of "status=" and takes six, so the three statuses read as
    // "failed", "schedu" and "sendin".
    const std::string status = r.target.substr(r.target.find("status=") + 7, 6);
    if (status == "sendin" && *sending_fails) return Reply::json(503, "{}");
    // A request without a cursor is for the first page, whose next sends the client back with
    // from=f3.
    if (status == "failed" && r.target.find("from=") == std::string::npos)
      return Reply::json(200, schedule_page({schedule_json("f1", "p1", "comment", "failed"),
                                             schedule_json("f2", "p1", "reaction", "failed")},
                                            "f3"));
    if (status == "failed")
      return Reply::json(200, schedule_page({schedule_json("f3", "p1", "comment", "failed"),
                                             schedule_json("f4", "p2", "comment", "failed"),
                                             schedule_json("f5", "p3", "repost", "failed")}));
    if (status == "schedu")
      return Reply::json(200, schedule_page({schedule_json("w1", "p2", "comment", "scheduled")}));
    return Reply::json(200, schedule_page({schedule_json("w2", "p3", "repost", "sending")}));
  });
  server.on("POST", "/v1/orgs/o1/schedules/f1/retry", Reply::json(200, "{}"));
  // A refusal of one retry becomes a skip with the server's own words, and the call as a whole
  // still succeeds.
  server.on("POST", "/v1/orgs/o1/schedules/f2/retry", Reply::refusal(409, "It did not fail."));
  auto retried = state::retry_schedules(*state, bulk::All{});
  ASSERT_TRUE(retried) << retried.error();
  EXPECT_EQ(json::to_text(*retried),
            R"({"done":["f1"],"skipped":[{"id":"f2","reason":"It did not fail."}],"remaining":0})");
  std::vector<std::string> gets;
  for (const auto& r : server.requests())
    if (r.method == "GET") gets.push_back(r.target);
  // Sorted so that the check does not depend on the order in which the listings are asked for.
  std::sort(gets.begin(), gets.end());
  EXPECT_EQ(gets, (std::vector<std::string>{
                      list + "?status=failed&from=f3&limit=100", list + "?status=failed&limit=100",
                      list + "?status=scheduled&limit=100", list + "?status=sending&limit=100"}));
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["schedules"])"});

  // A failing listing fails the call, before any retry, and tells nothing.
  const auto before = server.requests().size();
  *sending_fails = true;
  // The failed and scheduled listings still answer here; one failing listing is enough to stop the
  // call, since what is waiting again could not be known.
  EXPECT_EQ(state::retry_schedules(*state, bulk::All{}).error(), "Plovern's server failed (503). Try again.");
  auto after = server.requests();
  for (std::size_t i = before; i < after.size(); ++i) EXPECT_EQ(after[i].method, "GET");
  EXPECT_EQ(window().size(), 1u);
}

// Both calls take the first 100 ids and report the rest as remaining: 150 ids give 100 attempted
// and 50 remaining. Nothing is queued for later; the caller is only told the number.
TEST_F(Bulk, AtMostAHundredAreTakenAndTheRestCounted) {
  server.on("POST", "/v1/orgs/o1/activities/cards", [](const Recorded& r) {
    return Reply::json(200, testing::cards::cards_json(testing::cards::asked(r)));
  });
  struct Case {
    std::size_t ids;
    std::size_t done;
    std::uint64_t remaining;
  };
  // Only s0 has a retry that succeeds, so the other ids taken must all come back as skips.
  server.on("POST", "/v1/orgs/o1/schedules/s0/retry", Reply::json(200, "{}"));
  for (const Case& c : std::vector<Case>{{100, 100, 0}, {101, 100, 1}, {150, 100, 50}, {0, 0, 0}}) {
    const auto before = server.requests().size();
    Ids ids = numbered(c.ids, "s");
    auto retried = state::retry_schedules(*state, bulk::ScheduleIds{ids});
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->done.size() + retried->skipped.size(), c.done) << c.ids;
    EXPECT_EQ(retried->remaining, c.remaining) << c.ids;
    // One request for each id taken and none for those remaining.
    EXPECT_EQ(server.requests().size() - before, c.done);
    if (c.ids) {
      EXPECT_EQ(retried->done, Ids{"s0"});
    }

    // Scheduling counts distinct ids: each named twice changes nothing.
    Ids twice = numbered(c.ids);
    const Ids once = twice;
    // For 150 ids the list holds 300 entries. Were the limit applied before removing repeats,
    // remaining would come out as 200 and not 50.
    twice.insert(twice.end(), once.begin(), once.end());
    auto scheduled = state::schedule_activities(*state, bulk::ActivityIds{twice}, std::nullopt, false);
    ASSERT_TRUE(scheduled);
    EXPECT_EQ(scheduled->remaining, c.remaining) << c.ids;
    EXPECT_EQ(scheduled->skipped.size(), c.done);  // none has a proposal
    if (c.ids) {
      // With no proposal on any card nothing is scheduled, so the last request is the one that
      // fetched the cards, and it must ask for the 100 taken and no more.
      EXPECT_EQ(Json::parse(server.requests().back().body)["ids"].size(), 100u);
    }
  }
}

TEST_F(Bulk, SchedulingTakesTheReviewWholeLeavesOutWhatIsScheduledAndSkipsInOrder) {
  const std::string o = "/v1/orgs/o1";
  // Two pages: a scheduled one left out, one with a failed schedule kept.
  std::string scheduled_card = testing::cards::card_json("busy");
  // 14 is the length of the empty schedules field being replaced. The card's JSON must contain it
  // in exactly this form, or find returns npos and replace throws.
  scheduled_card.replace(scheduled_card.find(R"("schedules":[])"), 14,
                         R"("schedules":[)" + schedule_json("s", "p", "comment", "scheduled") + "]");
  std::string failed_card = testing::cards::card_json("again");
  failed_card.replace(failed_card.find(R"("schedules":[])"), 14,
                      R"("schedules":[)" + schedule_json("s", "p", "comment", "failed") + "]");
  // The two one-time replies are used in the order registered, so this is the first page and its
  // next, c2, must appear in the second request.
  server.once("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + scheduled_card + "," + testing::cards::card_json("a1") +
                                   R"(],"next":"c2"})"));
  server.once("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + failed_card + R"(],"next":null})"));
  server.on("POST", o + "/activities/a1/schedules", Reply::refusal(409, "All of it is scheduled\nalready."));
  server.on("POST", o + "/activities/again/schedules", Reply::json(200, "{}"));
  // Settling fails after the scheduling went through, and "again" must still be listed as done.
  server.on("POST", o + "/activities/again/settle", Reply::json(503, "{}"));
  const plovern_core::schedules::Engage like{plovern_core::engagements::Reaction::like, false, std::nullopt};
  // The variable may share its name with the namespace alias because a name before :: is looked up
  // only among namespaces, types and templates, so bulk:: keeps working here and below.
  auto bulk = state::schedule_activities(*state, bulk::Review{plovern_core::activities::Importance::high},
                                         like, true);
  ASSERT_TRUE(bulk) << bulk.error();
  EXPECT_EQ(
      json::to_text(*bulk),
      R"({"done":["again"],"skipped":[{"id":"a1","reason":"All of it is scheduled\nalready."}],"remaining":0})");
  // "busy" appears in no request, and a1, whose scheduling was refused, is not settled.
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "GET " + o + "/review/cards?shelf=waiting&importance=high&limit=100",
                        "GET " + o + "/review/cards?shelf=waiting&importance=high&from=c2&limit=100",
                        "POST " + o + "/activities/a1/schedules", "POST " + o + "/activities/again/schedules",
                        "POST " + o + "/activities/again/settle"}));
  // Index 2 is the first request after the two pages, and its body carries the engagement given by
  // the caller.
  EXPECT_EQ(server.requests()[2].body, R"({"reaction":"like","repost":false,"comment":null})");
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["schedules","activities"])"});

  // Named ids: the unknown first, then the loop's skips; an empty review
  // still tells the window.
  server.on("POST", o + "/activities/cards", Reply::json(200, testing::cards::cards_json({"a1"})));
  // "gone" is named twice but skipped once, and it is unknown because the cards answer holds only
  // a1. That card has no proposal and no engagement is given, so it is skipped as well.
  auto named =
      state::schedule_activities(*state, bulk::ActivityIds{{"gone", "a1", "gone"}}, std::nullopt, false);
  EXPECT_EQ(json::to_text(named.value()),
            R"({"done":[],"skipped":[{"id":"gone","reason":"there is no activity with this id"},)"
            R"({"id":"a1","reason":"Claude has proposed nothing for it yet"}],"remaining":0})");
  server.on("GET", o + "/review/cards", Reply::json(200, R"({"cards":[],"next":null})"));
  EXPECT_EQ(json::to_text(state::schedule_activities(*state, bulk::Review{}, like, false).value()),
            R"({"done":[],"skipped":[],"remaining":0})");
  // One message from the review and one from each of the two calls since, although neither of
  // those scheduled anything.
  EXPECT_EQ(window().size(), 3u);

  // A failing page fails the call before anything is scheduled.
  server.once("GET", o + "/review/cards", Reply::refusal(400, "No review now."));
  EXPECT_EQ(state::schedule_activities(*state, bulk::Review{}, like, false).error(), "No review now.");
  EXPECT_EQ(window().size(), 3u);
}

TEST_F(Bulk, InstallUpdateInADevelopmentCopyRefuses) {
  // The refusal comes back as an error value with its sentence, like the failures of the bulk
  // actions.
  EXPECT_EQ(state::install_update(*state).error(), "this development copy does not update itself");
}

}  // namespace
}  // namespace plovern_lib
