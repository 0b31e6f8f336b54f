/*
 * Checks the planning, pricing and JSON functions with tables of cases, then runs whole checks
 * against local servers that play the cloud and Apify. The tables use a fixed now_ms, so windows
 * and dates are exact values. The LeadCheck fixture scripts the servers' replies first, runs
 * check_lead_activity, and then compares the requests the servers recorded and the costs returned.
 * Money is compared within a small tolerance, since the sums are floating point.
 */
#include "desktop/monitor/check.h"

#include <atomic>

#include "desktop/cloud/test_fixture.h"
#include "testing/apify_server.h"

namespace plovern_lib::monitor {
namespace {

using plovern_testing::ApifyServer;
using plovern_testing::Reply;
constexpr std::int64_t now_ms = 1791200000000;  // 2026-10-05T11:33:20Z
// Already in canonical form, as item_for_lead compares it as it stands.
constexpr std::string_view lead_url = "https://www.linkedin.com/in/mira-kestel";
const std::vector<Source> posts_and_comments{Source::posts, Source::comments};

// Asks for posts and comments in each case, so a case with a single plan shows the look-up
// replacing both.
TEST(SourcePlans, ItemsAndChargeLimitsPerWindow) {
  struct Case {
    const char* what;
    PlanFacts facts;
    std::uint32_t posts_per_lead;
    std::vector<SourcePlan> plans;
  };
  // Short windows give 15 posts at 0.00005 + 15 × 0.002 = 0.03005 and 10 comments at 0.02; long
  // ones give 30 posts at 0.06005 and 25 comments at 0.05. A setting of 5 holds posts to 0.01005
  // and leaves comments alone.
  const Case cases[] = {
      {"never looked up", {}, 10, {{0.00205, 0, WindowKind::look_up, 1, Source::posts}}},
      {"never looked up, no posts asked", {}, 0, {{0.00105, 0, WindowKind::look_up, 0, Source::posts}}},
      {"checked two hours ago",
       {now_ms - 2 * hour_ms, now_ms - 5 * day_ms, true},
       50,
       {{0.03005, now_ms - 3 * hour_ms, WindowKind::since, 15, Source::posts},
        {0.02, now_ms - 3 * hour_ms, WindowKind::since, 10, Source::comments}}},
      {"posted ten days ago, never checked",
       {{}, now_ms - 10 * day_ms, false},
       50,
       {{0.06005, now_ms - 10 * day_ms, WindowKind::long_since, 30, Source::posts},
        {0.05, now_ms - 10 * day_ms, WindowKind::long_since, 25, Source::comments}}},
      {"looked up, nothing posted: the last 72 hours",
       {{}, {}, true},
       5,
       {{0.01005, now_ms - 72 * hour_ms, WindowKind::long_since, 5, Source::posts},
        {0.05, now_ms - 72 * hour_ms, WindowKind::long_since, 25, Source::comments}}},
      {"checked 25 hours ago, one posts a day",
       {now_ms - 25 * hour_ms + hour_ms, {}, true},
       0,
       {{0.00105, now_ms - 25 * hour_ms, WindowKind::long_since, 0, Source::posts},
        {0.05, now_ms - 25 * hour_ms, WindowKind::long_since, 25, Source::comments}}},
      {"since exactly 24 hours back is not long",
       {now_ms - 23 * hour_ms, {}, true},
       20,
       {{0.03005, now_ms - 24 * hour_ms, WindowKind::since, 15, Source::posts},
        {0.02, now_ms - 24 * hour_ms, WindowKind::since, 10, Source::comments}}},
  };
  for (const auto& c : cases) {
    const auto plans = make_source_plans(c.facts, posts_and_comments, c.posts_per_lead, now_ms);
    // An assertion that ends the test, since the loop below indexes both lists by the same count.
    ASSERT_EQ(plans.size(), c.plans.size()) << c.what;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      EXPECT_NEAR(plans[i].estimate, c.plans[i].estimate, 1e-12) << c.what;
      // Compared as one tuple, so a mismatch in window, count or source shows up together with the
      // start.
      EXPECT_EQ((std::tuple{plans[i].since, plans[i].window, plans[i].items, plans[i].source}),
                (std::tuple{c.plans[i].since, c.plans[i].window, c.plans[i].items, c.plans[i].source}))
          << c.what;
    }
  }
  // A known post is enough to avoid the look-up, and one source in gives one plan out.
  EXPECT_EQ(make_source_plans({{}, now_ms, false}, {Source::posts}, 3, now_ms).size(), 1u);
}

// The limits are inclusive: exactly one day is still "24h" and exactly seven are still "week",
// while one millisecond more moves to the next word.
TEST(SourcePlans, PostedLimitBoundaries) {
  struct Case {
    std::int64_t age;
    WindowKind window;
    const char* limit;
  };
  // A negative age puts `since` after now and still gives "24h". The look-up row has age 0 yet
  // expects "month", because its kind is tested before its age.
  const Case cases[] = {
      {day_ms, WindowKind::since, "24h"},
      {day_ms + 1, WindowKind::long_since, "week"},
      {7 * day_ms, WindowKind::long_since, "week"},
      {7 * day_ms + 1, WindowKind::long_since, "month"},
      {-5, WindowKind::since, "24h"},
      {0, WindowKind::look_up, "month"},
  };
  for (const auto& c : cases) {
    SourcePlan plan{0, now_ms - c.age, c.window, 10, Source::comments};
    EXPECT_EQ(posted_limit(plan, now_ms), c.limit) << c.age;
    // Comparing the dumped text checks the order of the members as well as their values. Doubled
    // braces are how fmt writes a literal one.
    EXPECT_EQ(actor_input(plan, lead_url, now_ms).dump(),
              fmt::format(R"({{"profiles":["{}"],"maxItems":10,"postedLimit":"{}"}})", lead_url, c.limit));
  }
  // `since` is 0 and must be ignored: the date is 60 days before now_ms, from 5 October back to 6
  // August.
  SourcePlan look_up{0, 0, WindowKind::look_up, 1, Source::posts};
  EXPECT_EQ(
      actor_input(look_up, lead_url, now_ms).dump(),
      fmt::format(R"({{"targetUrls":["{}"],"maxPosts":1,"postedLimitDate":"2026-08-06T11:33:20.000Z"}})",
                  lead_url));
  // One millisecond before now_ms, so a format that lost the milliseconds would fail here.
  SourcePlan since{0, now_ms - 1, WindowKind::since, 15, Source::posts};
  EXPECT_EQ(actor_input(since, lead_url, now_ms)["postedLimitDate"], "2026-10-05T11:33:19.999Z");
  EXPECT_EQ(actor_of(Source::reactions), "harvestapi/linkedin-profile-reactions");
}

TEST(SourcePlans, CostBooking) {
  struct Case {
    Source source;
    std::uint64_t items;
    std::optional<double> usage;
    double booked;
  };
  // Covers both sides of the maximum: a reported 0.0 gives way to the posts floor of 0.00105, and
  // 0.5 beats the 0.02 for 10 comments. Without a reported figure, 20 posts book 0.00005 + 0.04 =
  // 0.04005.
  const Case cases[] = {
      {Source::posts, 0, 0.0, 0.00105},     {Source::comments, 0, {}, 0},
      {Source::comments, 10, 0.5, 0.5},     {Source::posts, 20, {}, 0.04005},
      {Source::reactions, 3, 0.001, 0.006}, {Source::posts, 1, {}, 0.00205},
  };
  for (const auto& c : cases) EXPECT_NEAR(booked_cost(c.source, c.items, c.usage), c.booked, 1e-9) << c.items;
}

TEST(LeadCheckParts, ItemsOfOtherProfilesAndTheLeadSeen) {
  // No query at all, so there is nothing to hold against the item.
  EXPECT_TRUE(item_for_lead(Source::posts, Json::parse(R"({"id":"1"})"), lead_url));
  // Lacks the scheme and differs in case, so it matches only after being made canonical.
  EXPECT_TRUE(item_for_lead(
      Source::posts, Json::parse(R"({"query":{"targetUrl":"linkedin.com/in/Mira-Kestel"}})"), lead_url));
  EXPECT_FALSE(item_for_lead(Source::posts, Json::parse(R"({"query":{"targetUrl":"linkedin.com/in/oren"}})"),
                             lead_url));
  // Names another profile, but under the posts key, which is not read for a comments item, so the
  // item is kept.
  EXPECT_TRUE(item_for_lead(Source::comments,
                            Json::parse(R"({"query":{"targetUrl":"linkedin.com/in/oren"}})"), lead_url));
  EXPECT_FALSE(item_for_lead(Source::comments, Json::parse(R"({"query":{"profile":"linkedin.com/in/oren"}})"),
                             lead_url));
  // Text with no canonical form can't show that the item belongs to someone else.
  EXPECT_TRUE(
      item_for_lead(Source::comments, Json::parse(R"({"query":{"profile":"not linkedin"}})"), lead_url));

  // The headline passes from "old" at 5 to "late" at 9 and then to "tie", also at 9 but later in
  // the list. "none" has no time, so it can't displace "old".
  std::vector<apify::ScrapedActivity> list(4);
  list[0].lead_headline = "old";
  list[0].occurred_at = 5;
  list[1].lead_name = "Mira";
  list[1].lead_headline = "none";
  list[2].lead_headline = "late";
  list[2].occurred_at = 9;
  list[3].lead_headline = "tie";
  list[3].occurred_at = 9;
  list[3].lead_picture_url = "pic";
  // The name comes from the second activity and the picture from the fourth, the first to have
  // one, so the three parts need not share a source.
  EXPECT_EQ(lead_seen(list), (LeadSeen{"Mira", "pic", "tie"}));
}

TEST(LeadCheckParts, ResultsBodyKeepsKeyOrderAndTheCap) {
  std::vector<apify::ScrapedActivity> list(150);
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i].external_id = std::to_string(i);
    list[i].url = "u";
    // The first raw text parses and is embedded as an object; the rest do not and must come out as
    // strings.
    list[i].raw = i == 0 ? R"({"a":1})" : "not json";
  }
  list[0].kind = plovern_core::activities::Kind::comment;
  // Author and picture are left out, so they must appear as null between the text and the author's
  // address.
  list[0].target = models::activities::Target{"p", "t", {}, {}, "https://x.io/a"};
  list[0].engagement = apify::ScrapedEngagement{3, 2, 1, {{plovern_core::engagements::Reaction::funny, 3}}};
  const Json body = results_body(0.25, {"M", {}, "H"}, true, list);
  EXPECT_EQ(body["activities"].size(), 100u);
  // Cut to two activities, one with its parts filled and one nearly bare, so the whole body can be
  // compared as text.
  Json first = body;
  first["activities"] = Json::array({body["activities"][0], body["activities"][1]});
  EXPECT_EQ(
      first.dump(),
      R"({"costUsd":0.25,"lead":{"name":"M","pictureUrl":null,"headline":"H"},"lookedUp":true,"activities":[)"
      R"({"kind":"comment","externalId":"0","url":"u","text":null,"occurredAt":null,)"
      R"("target":{"url":"p","text":"t","author":null,"authorPicture":null,"authorUrl":"https://x.io/a"},)"
      R"("engagement":{"reactions":3,"comments":2,"shares":1,"kinds":[{"reaction":"funny","count":3}]},)"
      R"("raw":{"a":1}},)"
      R"({"kind":"post","externalId":"1","url":"u","text":null,"occurredAt":null,"target":null,)"
      R"("engagement":null,"raw":"not json"}]})");
}

// A real check against the stand-in cloud server and the stand-in Apify.
class LeadCheck : public cloud::CloudTest {
 protected:
  static constexpr const char* org = "/v1/orgs/org%201";
  std::string path(std::string_view p) const { return std::string(org) + std::string(p); }
  // The source is "posts" whichever plan asks, which does no harm because check_one takes just the
  // id from this answer.
  std::string scrape(std::string id) const {
    return R"({"id":")" + id +
           R"(","runId":"r1","leadId":"l1","source":"posts","status":"running","startedAt":1})";
  }
  // A complete set of inputs for one lead; the tests vary the plans alone.
  CheckInputs inputs(std::vector<SourcePlan> plans) {
    CheckInputs in;
    in.lead.id = "l1";
    in.lead.linkedin_url = std::string(lead_url);
    in.plans = std::move(plans);
    in.tier = Tier::active;
    in.now = now_ms;
    in.run_id = "r1";
    in.session = session();
    in.apify = &client;
    // Counts the calls, so a test can tell one refused start from none.
    in.stop_run = [this] { ++stops; };
    // Runs the report at once on the calling thread, so its request has been made by the time the
    // check returns and can be asserted without waiting.
    in.detach = [](std::function<void()> f) { f(); };
    return in;
  }
  // Keeps the order of arrival, so index 0 is the first request to that path.
  std::vector<plovern_testing::Recorded> sent(std::string_view p) const {
    std::vector<plovern_testing::Recorded> out;
    for (auto& r : requests())
      if (r.path() == path(p)) out.push_back(r);
    return out;
  }

  // Must be declared before `client`, whose initialiser uses its address; members are initialised
  // in order of declaration.
  ApifyServer apify{"apify-SECRET"};
  apify::ApifyClient client{apify.url(), "apify-SECRET", std::chrono::seconds(300)};
  std::atomic<int> stops{0};
};

// Runs two plans to the end, one whose results are accepted and one whose results are refused, and
// expects both to be booked.
TEST_F(LeadCheck, ReportsEachPlanAndBooksItsCost) {
  // One-time replies to the same path are used up in order, so the posts plan gets s1 and the
  // comments plan s2.
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape("s1")));
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape("s2")));
  server.on("POST", path("/scrapes/s1/apify"), Reply::json(200, "{}"));
  server.on("POST", path("/scrapes/s2/apify"), Reply::json(200, "{}"));
  server.on("POST", path("/scrapes/s1/results"), Reply::json(200, scrape("s1")));
  server.on("POST", path("/scrapes/s2/results"), Reply::refusal(400, "Bad activities."));
  server.on("POST", path("/scrapes/s2/fail"), Reply::json(200, scrape("s2")));
  // The first status is not final, so the check has to keep waiting before it fetches items.
  apify.script("harvestapi~linkedin-profile-posts",
               {.statuses = {"RUNNING", "SUCCEEDED"}, .items = plovern_testing::apify_fixture("posts")});
  apify.script("harvestapi~linkedin-profile-comments",
               {.usage_usd = 0.5, .items = plovern_testing::apify_fixture("comments")});
  // Ten days back is a long window: posts take min(20, 30) = 20 at 0.04005, and comments take 25
  // at 0.05.
  const auto plans = make_source_plans({{}, now_ms - 10 * day_ms, true}, posts_and_comments, 20, now_ms);
  const CheckCost cost = check_lead_activity(inputs(plans));
  EXPECT_NEAR(cost.planned, 0.04005 + 0.05, 1e-12);
  // The posts book their two returned items, 0.00005 + 2 × 0.002 = 0.00405, well under the
  // estimate. The comments book the reported 0.5, which is larger than the formula and than their
  // plan.
  EXPECT_NEAR(cost.booked, 0.00405 + 0.5, 1e-12);

  auto starts = sent("/runs/r1/scrapes");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].body, R"({"leadId":"l1","source":"posts","tier":"active"})");
  EXPECT_EQ(starts[1].body, R"({"leadId":"l1","source":"comments","tier":"active"})");
  EXPECT_EQ(sent("/scrapes/s1/apify").at(0).body, R"({"apifyRunId":"run-1"})");
  // The window was not a look-up, so lookedUp is false even though the facts say the lead had been
  // looked up.
  auto results = Json::parse(sent("/scrapes/s1/results").at(0).body);
  EXPECT_EQ(results["lookedUp"], false);
  EXPECT_EQ(results["lead"].dump(),
            R"({"name":"Mira Kestel","pictureUrl":"https://media.licdn.com/dms/image/mira.jpg",)"
            R"("headline":"Head of Payments at Tovik"})");
  EXPECT_EQ(results["activities"].size(), 2u);
  EXPECT_EQ(results["activities"][0]["raw"]["query"]["targetUrl"], lead_url);
  // The comments' results were refused: the scrape is failed with the server's sentence.
  EXPECT_EQ(Json::parse(sent("/scrapes/s2/results").at(0).body)["activities"].size(), 1u);
  EXPECT_EQ(sent("/scrapes/s2/fail").at(0).body, R"({"error":"Bad activities."})");
  const auto start = apify.requests().at(0);
  // The plan's item count and estimate reach the actor's start as its limits; %2E is the encoded
  // decimal point.
  EXPECT_NE(start.target.find("maxItems=20&maxTotalChargeUsd=0%2E04005"), std::string::npos) << start.target;
  EXPECT_EQ(stops, 0);
}

TEST_F(LeadCheck, FailuresAreSettledInsideTheirPlan) {
  // A 409 on the first start raises the run's stop and books nothing; the
  // second plan still runs, its actor is refused and its estimate is booked.
  server.once("POST", path("/runs/r1/scrapes"), Reply::refusal(409, "The run has ended."));
  // With the first start refused, the second plan is the one that receives s2.
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape("s2")));
  server.on("POST", path("/scrapes/s2/fail"), Reply::json(200, scrape("s2")));
  apify.fail_next(ApifyServer::Step::start, ApifyServer::refusal(402));
  // The check two hours ago gives a short window, so the comments plan is 10 × 0.002 = 0.02, the
  // whole amount booked below.
  const auto plans = make_source_plans({now_ms - 2 * hour_ms, {}, true}, posts_and_comments, 20, now_ms);
  const CheckCost cost = check_lead_activity(inputs(plans));
  EXPECT_EQ(stops, 1);
  EXPECT_NEAR(cost.booked, 0.02, 1e-12);
  EXPECT_EQ(sent("/scrapes/s2/fail").at(0).body, R"j({"error":"the Apify account is out of credit (402)"})j");

  // An actor run that timed out fails its scrape with its status.
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape("s3")));
  server.on("POST", path("/scrapes/s3/fail"), Reply::json(200, scrape("s3")));
  apify.script("harvestapi~linkedin-profile-posts", {.statuses = {"RUNNING", "TIMED-OUT"}});
  // Reuses the posts plan of 15 items, so the unfinished run books its estimate of 0.03005 with no
  // items fetched.
  const CheckCost timed_out = check_lead_activity(inputs({plans[0]}));
  EXPECT_NEAR(timed_out.booked, plans[0].estimate, 1e-12);
  EXPECT_EQ(sent("/scrapes/s3/fail").at(0).body, R"({"error":"the actor run ended as TIMED-OUT"})");

  // No plans: nothing sent.
  const auto before = requests().size();
  // An empty list of plans makes the loop do nothing, and both sums stay at zero.
  EXPECT_EQ(check_lead_activity(inputs({})), (CheckCost{0, 0}));
  EXPECT_EQ(requests().size(), before);
  // The Apify token must not turn up in the target of a request to the cloud server.
  for (const auto& r : requests()) EXPECT_EQ(r.target.find("apify-SECRET"), std::string::npos);
}

// An actor that finds nothing is still a success: the results are sent with an empty list and the
// scrape is not failed.
TEST_F(LeadCheck, LookUpReportsLookedUpWithAnEmptyList) {
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape("s1")));
  server.on("POST", path("/scrapes/s1/apify"), Reply::json(200, "{}"));
  server.on("POST", path("/scrapes/s1/results"), Reply::json(200, scrape("s1")));
  apify.script("harvestapi~linkedin-profile-posts", {.usage_usd = 0.0});
  // Empty facts turn the two requested sources into a single posts look-up, so one scripted start
  // is enough.
  const CheckCost cost = check_lead_activity(inputs(make_source_plans({}, posts_and_comments, 20, now_ms)));
  // No items and a reported 0.0 still book the posts floor of 0.00005 + 0.001.
  EXPECT_NEAR(cost.booked, 0.00105, 1e-12);
  EXPECT_EQ(
      sent("/scrapes/s1/results").at(0).body,
      R"({"costUsd":0.00105,"lead":{"name":null,"pictureUrl":null,"headline":null},"lookedUp":true,"activities":[]})");
  // Checks in the request Apify received that the look-up starts 60 days before now_ms and not at
  // the plan's `since` of 0.
  EXPECT_EQ(Json::parse(apify.requests().at(0).body)["postedLimitDate"], "2026-08-06T11:33:20.000Z");
}

}  // namespace
}  // namespace plovern_lib::monitor
