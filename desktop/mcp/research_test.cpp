// Researching a profile through the tool, against the stand-in cloud (the
// token, the research record) and the stand-in Apify (the three actors):
// what each actor is asked, what comes back trimmed and cut, what a part's
// failure leaves, what is charged, and what is refused before Apify is asked.
#include "desktop/state/research.h"

#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/monitor/handle.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/apify_server.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using namespace std::chrono_literals;
using plovern_testing::apify_fixture;
using plovern_testing::ApifyRunScript;
using plovern_testing::ApifyServer;
using plovern_testing::Recorded;
using plovern_testing::Reply;

constexpr const char* research_token = "apify-research-9";
// The actor names are spelled as they stand in a run's path, between "/v2/acts/" and "/runs";
// `start_of` and the lists of started actors below match on exactly this text.
constexpr const char* research_details_actor = "harvestapi~linkedin-profile-scraper";
constexpr const char* research_posts_actor = "harvestapi~linkedin-profile-posts";
constexpr const char* research_comments_actor = "harvestapi~linkedin-profile-comments";
// The form every accepted spelling of the profile has to end up in: the actors' inputs, the answer
// and the posted record are all compared with it.
constexpr const char* researched_url = "https://www.linkedin.com/in/mira-kestel";
// 2026-10-05T09:00:00Z: a day after the newest fixture post.
constexpr std::int64_t research_now = 1791190800000;

// A profile that mixes what must stay with what must go: padded and empty texts, nulls, an empty
// object, ids, pictures, urns and bookkeeping keys. The second experience holds nothing but a urn,
// so it must vanish whole once that key is dropped.
constexpr const char* research_profile_item =
    R"({"id":"ACoAA1","publicIdentifier":"mira-kestel","firstName":" Mira ","lastName":"Kestel",)"
    R"("headline":"Head of Payments","about":"","photo":"https://media.licdn.com/p.jpg","profilePicture":{"url":"x"},)"
    R"("location":{"linkedinText":"Cairo","countryCode":null,"parsed":{}},"openToWork":false,"followerCount":1200,)"
    R"("experience":[{"companyName":"Tovik","companyId":"77","companyLogo":"l.png","position":"Head"},{"companyUrn":"u"}],)"
    R"("skills":[" ",null,"Payments"],"query":{"url":"x"},"status":200,"moreProfiles":[{"a":1}],"entityURN":"urn:li:1"})";

class Research : public ToolTest {
 protected:
  // The base class is set up first, so that the Apify address, the clock and the two routes set
  // here have the last word.
  void SetUp() override {
    ToolTest::SetUp();
    state->monitor->timing.apify_base = apify.url();
    // With the clock stopped, the time windows give fixed results: the expected dates in the
    // actors' inputs, and which fixture items are still recent enough, all follow from
    // `research_now`.
    state->clocks.system = [] { return research_now; };
    // The standing answers for the ordinary case. A test that needs a refusal puts a `once` reply
    // in front of them for a single request.
    server.on("GET", "/v1/orgs/o1/secrets/apify-token",
              Reply::json(200, std::string(R"({"token":")") + research_token + "\"}"));
    server.on("POST", "/v1/orgs/o1/researches", Reply::json(201, R"({"id":"r1"})"));
  }
  // The research records posted, as sent.
  std::vector<std::string> records(std::size_t since = 0) const {
    std::vector<std::string> out;
    // The method is compared as well as the path, so a read of the same route would not count as a
    // record.
    for (const auto& r : server.requests_since(since))
      if (r.method == "POST" && r.path() == "/v1/orgs/o1/researches") out.push_back(r.body);
    return out;
  }
  // The start of one actor's run: its target and its input.
  std::optional<Recorded> start_of(std::string_view actor, std::size_t since = 0) const {
    // Returns the first matching start at or after `since`, or nothing when the actor was not
    // started. Polls of a run do not match, since both the method and the whole path are compared.
    // The query is no part of `path()`, so callers check the time-out and item limit on `target`.
    const auto all = apify.requests();
    for (std::size_t i = since; i < all.size(); ++i)
      if (const auto& r = all[i]; r.method == "POST" && r.path() == "/v2/acts/" + std::string(actor) + "/runs")
        return r;
    return std::nullopt;
  }
  // For calls that should succeed: an answer that is not a JSON object (a tool error or an rpc
  // error) is recorded as a test failure with its text, and a null Json comes back. Tests of
  // refusals call `ask` themselves.
  Json research(std::string_view args) {
    const std::string answer = ask("research_profile", args);
    if (!answer.starts_with("{")) {
      ADD_FAILURE() << answer;
      return Json();
    }
    return Json::parse(answer);
  }

  // Built with the fixture and so before SetUp runs, which needs its address.
  ApifyServer apify{research_token};
};

// Follows one full research from end to end: what each actor is sent, how the results are trimmed
// and filtered, how the cost adds up, and what is posted to the cloud. The 400 ms start delays
// hold each start open long enough for the three to overlap.
TEST_F(Research, AllThreePartsRunAtOnceAndAreRecorded) {
  apify.script(research_details_actor, {.usage_usd = 0.004, .items = std::string("[") + research_profile_item + "]",
                               .start_delay = 400ms});
  apify.script(research_posts_actor, {.statuses = {"RUNNING", "SUCCEEDED"}, .items = apify_fixture("posts"),
                             .start_delay = 400ms});
  apify.script(research_comments_actor, {.usage_usd = 0.5, .items = apify_fixture("comments"), .start_delay = 400ms});

  // The capitals, the spaces around and the slash at the end must all be gone from what the actors
  // receive. Neither `details` nor `within` is given, so this also covers their defaults: the
  // details are read, and the window is a month.
  const Json found = research(R"({"profile":" LinkedIn.com/in/Mira-Kestel/ ","posts":10,"comments":10})");
  // Three starts open at the same moment prove that the parts do not wait for one another; run in
  // turn, the peak would be 1.
  EXPECT_EQ(apify.peak_open_starts(), 3u);

  // Each actor's input, its item limit and the run's time-out; no charge limit.
  const auto details = start_of(research_details_actor);
  // Asserted, not just expected, because the lines below dereference it.
  ASSERT_TRUE(details);
  // A profile is one item whatever else is asked, so the limit is 1 here, while the other two runs
  // carry the number asked for.
  EXPECT_EQ(details->target, "/v2/acts/harvestapi~linkedin-profile-scraper/runs?timeout=180&maxItems=1");
  // The raw string needs its own delimiter: the scraper mode contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  EXPECT_EQ(details->body,
            std::string(R"--({"profileScraperMode":"Profile details no email ($4 per 1k)","queries":[")--") + researched_url +
                "\"]}");
  const auto posts = start_of(research_posts_actor);
  ASSERT_TRUE(posts);
  EXPECT_EQ(posts->target, "/v2/acts/harvestapi~linkedin-profile-posts/runs?timeout=180&maxItems=10");
  // The posts actor takes its window as a date, and a month counts as 30 days back from
  // `research_now`, to the same hour.
  EXPECT_EQ(posts->body, std::string(R"({"targetUrls":[")") + researched_url +
                             R"("],"maxPosts":10,"postedLimitDate":"2026-09-05T09:00:00.000Z"})");
  const auto comments = start_of(research_comments_actor);
  ASSERT_TRUE(comments);
  EXPECT_EQ(comments->target, "/v2/acts/harvestapi~linkedin-profile-comments/runs?timeout=180&maxItems=10");
  // The comments actor takes its window as a word instead of a date, so the same default month
  // reaches the two actors in different forms.
  EXPECT_EQ(comments->body, std::string(R"({"profiles":[")") + researched_url + R"("],"maxItems":10,"postedLimit":"month"})");
  // Goes over every request of the three runs, not just the starts: each must carry the token in
  // its header and none in its target.
  for (const auto& r : apify.requests()) {
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + research_token);
    EXPECT_EQ(r.target.find(research_token), std::string::npos) << r.target;
  }

  EXPECT_EQ(found["profileUrl"], researched_url);
  // Trimmed: no ids, pictures, logos, urns, bookkeeping keys, nulls or empty texts.
  EXPECT_EQ(found["details"].dump(),
            R"({"publicIdentifier":"mira-kestel","firstName":"Mira","lastName":"Kestel","headline":"Head of Payments",)"
            R"("location":{"linkedinText":"Cairo"},"openToWork":false,"followerCount":1200,)"
            R"("experience":[{"companyName":"Tovik","position":"Head"}],"skills":["Payments"]})");
  // A post of their own and a repost of someone else's, newest first.
  ASSERT_EQ(found["posts"].size(), 2u);
  // The whole post is compared as text, so key order counts, and so does the null `on` of a post
  // that is no repost. The reaction kinds need not add up to the total: here 9 and 2 stand beside
  // 12.
  EXPECT_EQ(found["posts"][0].dump(),
            R"({"url":"https://www.linkedin.com/posts/mira-kestel_payments-activity-7380000000000000001-aBcD",)"
            R"("text":"Three things we learned shipping instant payouts in Cairo.","at":1791100800000,"on":null,)"
            R"("engagement":{"reactions":12,"comments":3,"shares":1,"kinds":[{"reaction":"like","count":9},)"
            R"({"reaction":"love","count":2}]}})");
  // For a repost, `on` carries the original post, so its author and text stay apart from whatever
  // the reposter wrote.
  EXPECT_EQ(found["posts"][1]["on"]["author"], "Oren Vale");
  EXPECT_EQ(found["posts"][1]["on"]["text"], "Our seed round is closed.");
  // The comment under their own post is left out.
  ASSERT_EQ(found["comments"].size(), 1u);
  // What is left is the comment on someone else's post, with `on` naming that post's author. The
  // actor returned two comments, and both still count in `returned` below: 1 profile, 2 posts and
  // 2 comments make 5.
  EXPECT_EQ(found["comments"][0]["text"], "Congratulations, well earned!");
  EXPECT_EQ(found["comments"][0]["on"]["authorUrl"], "https://www.linkedin.com/in/oren-vale/");
  EXPECT_EQ(found["failed"], Json::array());
  // Every item returned counts; each run costs the larger of Apify's figure
  // and the price: 0.004, then 0.00005 + max(2 × 0.002, 0.001), then 0.5.
  EXPECT_EQ(found["returned"], 5);
  // A null cost is a valid answer when no run finished, so the type is checked before the number
  // is read.
  ASSERT_TRUE(found["costUsd"].is_number());
  // For the comments, the price of two items is 2 × 0.002 = 0.004, but the reported 0.5 is larger
  // and wins. The sum is 0.50805, compared with a tolerance because it is added up in floating
  // point.
  EXPECT_NEAR(found["costUsd"].get<double>(), 0.004 + 0.00405 + 0.5, 1e-9);
  const auto sent = records();
  ASSERT_EQ(sent.size(), 1u);
  const Json record = Json::parse(sent[0]);
  // The record is compared as exact text up to the cost, and the cost apart with a tolerance. Its
  // `posts` and `comments` are the numbers asked for (10 each), not the 2 and 1 the answer holds;
  // `returned` is what came back.
  EXPECT_EQ(record.dump().substr(0, record.dump().find("\"costUsd\"")),
            std::string(R"({"profileUrl":")") + researched_url + R"(","details":true,"posts":10,"comments":10,"returned":5,)");
  EXPECT_NEAR(record["costUsd"].get<double>(), 0.50805, 1e-9);
}

// No actor is scripted here, so each run finishes with no items. What varies is which actors
// start, what they are sent and what is recorded.
TEST_F(Research, WindowsCapsAndWhatIsAskedShapeTheRuns) {
  struct Case {
    std::string args;
    // Must be in sorted order, as the started names are sorted before they are compared.
    std::vector<std::string> actors;  // the actors started, in name order
    // An empty body means that actor is not started in the case; its absence is then checked
    // through `actors`.
    std::string posts_body, comments_body, record;
  };
  const std::string to = std::string(R"({"targetUrls":[")") + researched_url + R"("],"maxPosts":)";
  const std::string by = std::string(R"({"profiles":[")") + researched_url + R"("],"maxItems":)";
  const std::string rec = std::string(R"({"profileUrl":")") + researched_url + R"(","details":)";
  // The rows cover the defaults, with 0 and null counting as left out; the cap, which turns 80 and
  // 51 into 50 in the input and in the record alike; and each window. A day becomes "24h" for
  // comments, and "any" leaves the limit out altogether. An empty posts run still costs 0.00005 +
  // max(0 × 0.002, 0.001) = 0.00105, while an empty details or comments run costs 0.
  const Case cases[] = {
      {R"({"profile":"linkedin.com/in/mira-kestel"})", {research_details_actor}, "", "",
       rec + R"(true,"posts":0,"comments":0,"returned":0,"costUsd":0.0})"},
      {R"({"profile":"linkedin.com/in/mira-kestel","posts":0,"comments":0,"details":null})", {research_details_actor}, "", "",
       rec + R"(true,"posts":0,"comments":0,"returned":0,"costUsd":0.0})"},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false,"posts":10,"within":"day"})", {research_posts_actor},
       to + R"(10,"postedLimitDate":"2026-10-04T09:00:00.000Z"})", "",
       rec + R"(false,"posts":10,"comments":0,"returned":0,"costUsd":0.00105})"},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false,"posts":80,"comments":51,"within":"week"})",
       {research_comments_actor, research_posts_actor}, to + R"(50,"postedLimitDate":"2026-09-28T09:00:00.000Z"})",
       by + R"(50,"postedLimit":"week"})", rec + R"(false,"posts":50,"comments":50,"returned":0,"costUsd":0.00105})"},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false,"comments":3,"within":"day"})", {research_comments_actor},
       "", by + R"(3,"postedLimit":"24h"})", rec + R"(false,"posts":0,"comments":3,"returned":0,"costUsd":0.0})"},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false,"posts":5,"comments":5,"within":"any"})",
       {research_comments_actor, research_posts_actor}, to + "5}", by + "5}",
       rec + R"(false,"posts":5,"comments":5,"returned":0,"costUsd":0.00105})"},
  };
  for (const auto& c : cases) {
    // The cases share both servers, so each one notes how long the logs are and then looks only at
    // what it added itself.
    const std::size_t cloud_before = server.requests().size(), apify_before = apify.requests().size();
    const Json found = research(c.args);
    EXPECT_EQ(found["posts"], Json::array()) << c.args;
    EXPECT_EQ(found["comments"], Json::array()) << c.args;
    EXPECT_TRUE(found["details"].is_null()) << c.args;
    std::vector<std::string> started;
    const auto asked = apify.requests();
    for (std::size_t i = apify_before; i < asked.size(); ++i)
      if (const auto& r = asked[i]; r.method == "POST") started.push_back(r.path().substr(std::string("/v2/acts/").size()));
    // The runs start at once, so the order in which their requests arrive is not fixed.
    std::ranges::sort(started);
    // Cuts "/runs" off, which leaves the bare actor name as the cases list it.
    for (auto& s : started) s = s.substr(0, s.find("/runs"));
    EXPECT_EQ(started, c.actors) << c.args;
    if (!c.posts_body.empty()) {
      EXPECT_EQ(start_of(research_posts_actor, apify_before)->body, c.posts_body) << c.args;
    }
    if (!c.comments_body.empty()) {
      EXPECT_EQ(start_of(research_comments_actor, apify_before)->body, c.comments_body) << c.args;
    }
    // A list of one: exactly one record per research, and here the cost can be compared as text,
    // since at most one run in a case has a charge.
    EXPECT_EQ(records(cloud_before), std::vector<std::string>{c.record}) << c.args;
  }
}

TEST_F(Research, OnlyItemsWithinTheWindowStay) {
  // A day back from the start: the post a day and an hour old is out, and so
  // is the comment of the day before; the newest comment is on their own post.
  apify.script(research_posts_actor, {.items = apify_fixture("posts")});
  // One of the two comments is recent enough but sits on the person's own post, the other is on
  // someone else's but too old, so the two filters together leave none.
  apify.script(research_comments_actor, {.items = apify_fixture("comments")});
  const Json found =
      research(R"({"profile":"https://www.linkedin.com/in/mira-kestel","details":false,"posts":5,"comments":5,)"
               R"("within":"day"})");
  EXPECT_EQ(found["posts"], Json::array());
  EXPECT_EQ(found["comments"], Json::array());
  // Two posts and two comments came back, and the filters run after the counting.
  EXPECT_EQ(found["returned"], 4);  // billed all the same
}

// A part can fail at its start (the refused details run) or after it (the posts run that ends as
// FAILED); either way the remaining parts are still answered.
TEST_F(Research, APartThatFailsIsNamedBesideTheOthers) {
  apify.script(research_details_actor, {.start_reply = ApifyServer::refusal(402)});
  apify.script(research_posts_actor, {.statuses = {"RUNNING", "FAILED"}, .usage_usd = 0.3});
  apify.script(research_comments_actor, {.items = apify_fixture("comments")});
  const Json found = research(R"({"profile":"linkedin.com/in/mira-kestel","posts":3,"comments":3})");
  // One line per failed part, prefixed with its name, and details before posts although the runs
  // go side by side.
  EXPECT_EQ(found["failed"], (Json{"details: the Apify account is out of credit (402)",
                                   "posts: the actor run ended as FAILED"}));
  // A failed part looks the same as one that found nothing, null for the details and an empty list
  // for the posts; `failed` is what tells them apart.
  EXPECT_TRUE(found["details"].is_null());
  EXPECT_EQ(found["posts"], Json::array());
  EXPECT_EQ(found["comments"].size(), 1u);
  // Only the run that finished is counted and charged.
  EXPECT_EQ(found["returned"], 2);
  // The failed posts run reported 0.3 and none of it is added. The comments run is charged 2 ×
  // 0.002 = 0.004, for both items returned, although one of them is left out of the answer.
  EXPECT_NEAR(found["costUsd"].get<double>(), 0.004, 1e-12);

  // Every part failing still records the research, with nothing charged.
  const std::size_t before = server.requests().size();
  apify.script(research_details_actor, {.statuses = {"ABORTED"}});
  apify.fail_next(ApifyServer::Step::start, ApifyServer::refusal(401));
  const Json none = research(R"({"profile":"linkedin.com/in/mira-kestel","details":true})");
  EXPECT_EQ(none["failed"].size(), 1u);
  EXPECT_EQ(none["returned"], 0);
  // Null, not 0: a run that finishes with no items can cost 0.0, so null is kept for the case
  // where no run finished at all.
  EXPECT_TRUE(none["costUsd"].is_null());
  EXPECT_EQ(records(before), std::vector<std::string>{std::string(R"({"profileUrl":")") + researched_url +
                                                R"(","details":true,"posts":0,"comments":0,"returned":0,"costUsd":null})"});
}

TEST_F(Research, TextsAreCutPastThreeThousandCharacters) {
  // Two bytes per letter in UTF-8, so a limit counted in bytes would cut at half the length, and
  // this shows that it counts characters.
  const std::string long_text = plovern_lib::testing::repeat("é", 3001);
  Json post = Json::parse(apify_fixture("posts"))[0];
  post["content"] = long_text;
  Json item = Json::parse(research_profile_item);
  // Exactly 3,000 characters once the spaces around are gone. It must come back without an
  // ellipsis, which holds only if trimming comes before cutting.
  item["about"] = "  " + plovern_lib::testing::repeat("ü", 3000) + "  ";
  item["summary"] = plovern_lib::testing::repeat("x", 3005);
  apify.script(research_details_actor, {.items = Json::array({item}).dump()});
  apify.script(research_posts_actor, {.items = Json::array({post}).dump()});
  const Json found = research(R"({"profile":"linkedin.com/in/mira-kestel","posts":1,"within":"any"})");
  // The ellipsis is added after the 3,000 characters kept, so a cut text is 3,001 characters long.
  EXPECT_EQ(found["posts"][0]["text"], plovern_lib::testing::repeat("é", 3000) + "…");
  EXPECT_EQ(found["details"]["about"], plovern_lib::testing::repeat("ü", 3000));
  EXPECT_EQ(found["details"]["summary"], plovern_lib::testing::repeat("x", 3000) + "…");
}

// Covers a missing token, a refused token request, an address that is no profile, a request for
// nothing, and arguments that do not parse.
TEST_F(Research, RefusalsComeBeforeAnyApifyCall) {
  struct Case {
    std::string args;
    std::optional<Reply> token;  // the token route's answer, when not the saved one
    // Left empty where the wording is not pinned down; then any text that starts as a tool error
    // will do.
    std::string answer;
  };
  const Case cases[] = {
      {R"({"profile":"mira"})", Reply::refusal(404, "No Apify token is saved."),
       "error: add your Apify API token in Settings first"},
      {R"({"profile":"mira"})", Reply::json(200, R"({"token":null})"),
       "error: add your Apify API token in Settings first"},
      {R"({"profile":"linkedin.com/in/mira-kestel"})", Reply::json(403, R"({"error":"not yours"})"), ""},
      {R"({"profile":" linkedin.com/company/tovik "})", std::nullopt,
       "error: not a LinkedIn profile:  linkedin.com/company/tovik "},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false})", std::nullopt,
       "error: ask for the profile's details, its posts or its comments"},
      {R"({"profile":"linkedin.com/in/mira-kestel","details":false,"posts":0,"comments":0})", std::nullopt,
       "error: ask for the profile's details, its posts or its comments"},
  };
  for (const auto& c : cases) {
    // Used up by the one token request of this case, so the cases after it get the saved token
    // again.
    if (c.token) server.once("GET", "/v1/orgs/o1/secrets/apify-token", *c.token);
    const std::string answer = ask("research_profile", c.args);
    if (c.answer.empty()) {
      EXPECT_TRUE(answer.starts_with("error: ")) << answer;
    } else {
      // The address is quoted back as it was typed, spaces included, not in a tidied form.
      EXPECT_EQ(answer, c.answer) << c.args;
    }
  }
  // Arguments that cannot be read are refused before anything is asked.
  for (const char* args : {R"({})", R"({"profile":"m","extra":1})", R"({"profile":"m","posts":-1})",
                           R"({"profile":"m","comments":1.5})", R"({"profile":"m","within":"year"})",
                           R"({"profile":"m","details":"yes"})"})
    EXPECT_TRUE(ask("research_profile", args).starts_with("rpc -32602 failed to deserialize parameters: ")) << args;
  // These last checks cover all the cases above together: no run was started, nothing was
  // recorded, and the cloud was asked for the token and nothing else.
  EXPECT_TRUE(apify.requests().empty());
  EXPECT_TRUE(records().empty());
  for (const auto& r : server.requests()) EXPECT_EQ(r.path(), "/v1/orgs/o1/secrets/apify-token");
}

// The record is posted after the runs, and the answer depends on it: when the cloud refuses the
// record, the caller gets an error and none of the results.
TEST_F(Research, WhatWasFoundIsDroppedWhenTheRecordCannotBePosted) {
  apify.script(research_details_actor, {.items = std::string("[") + research_profile_item + "]"});
  server.once("POST", "/v1/orgs/o1/researches", Reply::json(500, R"({"error":"the store is down"})"));
  const std::string answer = ask("research_profile", R"({"profile":"linkedin.com/in/mira-kestel"})");
  EXPECT_TRUE(answer.starts_with("error: ")) << answer;
  // The first name in the scripted profile; finding it would mean that results had slipped into
  // the error.
  EXPECT_EQ(answer.find("Mira"), std::string::npos);
  EXPECT_EQ(answer.find(research_token), std::string::npos);
  // The post is tried once. A second try would have met the standing 201 reply and shown up here
  // as a second record.
  EXPECT_EQ(records().size(), 1u);
}

// Calls the trimming directly, without servers. Keys are matched whatever their case and also by
// their ending ("linkedinId", "logoUrl" under its picture word), while `false` and 0 are values
// and stay. Containers left empty are dropped in turn, as with the list entry that holds just an
// id.
TEST(ResearchDetails, TrimmedAsTheAgentReadsThem) {
  struct Case {
    const char* item;
    const char* trimmed;  // "" for nothing left
  };
  const Case cases[] = {
      {R"(null)", ""},
      {R"("  ")", ""},
      {R"({"a":null,"b":"","c":[],"d":{},"e":[null," "]})", ""},
      {R"({"ID":1,"linkedinId":2,"Urn":3,"backgroundImage":4,"coverPhoto":5,"QUERY":6,"Status":7,"paid":8})", ""},
      {R"({"Name":" Mira ","ok":true,"n":0,"list":[{"id":1},{"x":" y "}]})",
       R"({"Name":"Mira","ok":true,"n":0,"list":[{"x":"y"}]})"},
      {R"([1,"",{"logoUrl":"l"},false])", R"([1,false])"},
  };
  for (const auto& c : cases) {
    auto trimmed = research::trim_details(Json::parse(c.item));
    // A result without a value means nothing was left of the item, shown here as an empty string.
    EXPECT_EQ(trimmed ? trimmed->dump() : "", c.trimmed) << c.item;
  }
  // The boundary: a text of exactly 3,000 characters comes back whole, with no ellipsis.
  EXPECT_EQ(research::cut_text(plovern_lib::testing::repeat("a", 3000)), plovern_lib::testing::repeat("a", 3000));
}

// Pins the schemas that clients of the tool see, so a changed field, default or description in the
// tool's types needs a matching change here.
TEST(ResearchSchemas, Goldens) {
  const std::string dialect = plovern_core::json::schema_dialect;
  const mcp::Tool* tool = mcp::full_tool_set().find("research_profile");
  // Asserted because the schemas are read through this pointer below.
  ASSERT_NE(tool, nullptr);
  // Compares addresses: both sets hand out the same tool object, so checking its schemas once
  // covers both.
  EXPECT_EQ(mcp::extension_tool_set().find("research_profile"), tool);
  // The part of the schema that `posts` and `comments` share: an unsigned count that may also be
  // null. It has no braces of its own, as it is spliced in after each description.
  const std::string count = R"("type":["integer","null"],"format":"uint32","minimum":0)";
  EXPECT_TRUE(plovern_core::json::cases::same_schema(*tool->input_schema(), R"({"$schema":")" + dialect +
      R"(","type":"object","properties":{)"
      R"("profile":{"description":"The LinkedIn profile, in any form: \"linkedin.com/in/mira-kestel\". A lead or anyone.","type":"string"},)"
      R"("details":{"description":"Whether to read the profile's details: headline, about, location, experience, education,\nskills, languages, followers. True when left out.","type":["boolean","null"]},)"
      R"("posts":{"description":"At most how many of their recent posts (and reposts) to fetch, at most 50. None when left\nout or 0: give a number only when the user wants their posts.",)" + count + R"(},)"
      R"("comments":{"description":"At most how many of their recent comments on other people's posts to fetch, at most 50.\nNone when left out or 0: give a number only when the user wants their comments.",)" + count + R"(},)"
      R"("within":{"description":"How far back to look for posts and comments: \"day\", \"week\", \"month\" or \"any\". \"month\"\nwhen left out.","anyOf":[{"$ref":"#/$defs/Within"},{"type":"null"}]}},)"
      R"("additionalProperties":false,"required":["profile"],"$defs":{"Within":{"description":"How far back to look for posts and comments.",)"
      R"("oneOf":[{"type":"string","const":"day"},{"type":"string","const":"week"},{"type":"string","const":"month"},)"
      R"({"description":"As far back as the actors go, newest first, up to the number asked.","type":"string","const":"any"}]}}})"));
  // The counts' definition is the activities model's own; the rest is this tool's.
  Json output = *tool->output_schema();
  // Asserted before the lookups below reach into the definition.
  ASSERT_TRUE(output["$defs"].contains("Engagement"));
  Json counted = Json::array();
  for (const auto& [key, value] : output["$defs"]["Engagement"]["properties"].items()) counted.push_back(key);
  EXPECT_EQ(counted, (Json{"reactions", "comments", "shares", "kinds"}));
  // Each shared definition must be present and is then taken out of the copy, so the golden text
  // below spells out just this tool's own types while still referring to Engagement.
  for (const char* def : {"Engagement", "ReactionCount", "plovern_core::engagements::Reaction"}) {
    EXPECT_TRUE(output["$defs"].contains(def)) << def;
    output["$defs"].erase(def);
  }
  // The closing brace is missing on purpose: the text that follows it in the golden supplies it.
  const std::string text = R"({"type":["string","null"])";
  // `details` and `costUsd` are absent from the required list, matching the answers above in which
  // either can be null.
  EXPECT_TRUE(plovern_core::json::cases::same_schema(output, R"({"$schema":")" + dialect +
      R"(","type":"object","properties":{"profileUrl":{"type":"string"},)"
      R"("details":{"description":"The profile's details as LinkedIn shows them (name, headline, about, location, experience,\neducation, skills, languages, followers…), trimmed of pictures, internal ids and empty\nfields; `None` when not asked, or not found."},)"
      R"("posts":{"description":"Their posts and reposts, newest first, within the time asked.","type":"array","items":{"$ref":"#/$defs/Written"}},)"
      R"("comments":{"description":"Their comments on other people's posts, newest first, within the time asked.","type":"array","items":{"$ref":"#/$defs/Written"}},)"
      R"("failed":{"description":"What could not be fetched, and why: \"posts: the Apify account is out of credit (402)\".","type":"array","items":{"type":"string"}},)"
      R"("returned":{"description":"The items Apify returned (and billed), and what it charged, in US dollars, each run priced\nfrom what it returned (sources::Price::charged); `None` when no run finished.","type":"integer","format":"uint32","minimum":0},)"
      R"("costUsd":{"type":["number","null"],"format":"double"}},)"
      R"("required":["profileUrl","posts","comments","failed","returned"],"$defs":{)"
      R"("Written":{"description":"A post or a comment they wrote.","type":"object","properties":{"url":{"type":"string"},)"
      R"("text":{"description":"Its text, cut past 3,000 characters; `None` for a repost with nothing added.","type":["string","null"]},)"
      R"("at":{"description":"When they posted or commented, in milliseconds.","type":["integer","null"],"format":"int64"},)"
      R"("on":{"description":"For a comment, the post it is on; for a repost, the original post.","anyOf":[{"$ref":"#/$defs/OnPost"},{"type":"null"}]},)"
      R"("engagement":{"description":"A post's reactions, comments and reposts, as counted when fetched.","anyOf":[{"$ref":"#/$defs/Engagement"},{"type":"null"}]}},)"
      R"("required":["url"]},)"
      R"("OnPost":{"description":"The post a comment or a repost is about.","type":"object","properties":{"url":{"type":"string"},)"
      R"("author":)" + text + R"(},"authorUrl":{"description":"Its author's LinkedIn page.","type":["string","null"]},)"
      R"("text":{"description":"Its text, cut past 3,000 characters.","type":["string","null"]}},"required":["url"]}}})"));
}

}  // namespace
}  // namespace plovern_lib::testing
