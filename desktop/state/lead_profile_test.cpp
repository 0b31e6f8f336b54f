// A lead's profile against the stand-in cloud: 250 activities over three
// pages, counted into the hand-written golden profile; the calendar's first
// day by weekday; each way a path and a summary count can go; and which
// failure answers.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "desktop/remote/test_cards.h"
#include "desktop/state/leads.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"
#include "testing/eventually.h"
#include "testing/source_files.h"

namespace plovern_lib::testing {
namespace {

using cards::utc;
using plovern_testing::Recorded;
using plovern_testing::Reply;

constexpr const char* profile_org = "/v1/orgs/o1";
// 24 × 60 × 60 × 1000 milliseconds.
constexpr std::int64_t day_ms = 86'400'000;

// Wednesday 2026-10-21, noon UTC; the calendar runs from Sunday 2025-10-19.
const std::int64_t now = utc(2026, 10, 21, 12);

// Served both as the single lead and as the only entry of the full list, so the two reads agree
// about it. The `more` field shows that unknown fields are tolerated.
constexpr const char* profile_lead_json =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/mira-kestel","name":"Mira Kestel",)"
    R"("createdAt":5,"tagIds":["t1"],"companyTagIds":[],"stage":"warm","more":true})";

// A null importance or an absent occurrence leaves its key out altogether instead of writing null.
std::string activity(const std::string& id, const char* kind, const char* importance,
                     std::optional<std::int64_t> occurred, std::int64_t created) {
  std::string out = fmt::format(
      R"({{"id":"{}","leadId":"l1","leadUrl":"https://www.linkedin.com/in/mira-kestel","kind":"{}",)"
      R"("url":"https://p/{}","media":{{"images":[]}},"tags":[],"createdAt":{})",
      id, kind, id, created);
  if (importance) out += fmt::format(R"(,"importance":"{}")", importance);
  if (occurred) out += fmt::format(R"(,"occurredAt":{})", *occurred);
  return out + "}";
}
std::string engagement(const char* id, const char* part, bool undone = false) {
  // Any part other than comment or reaction is written as a repost.
  std::string content = std::string(part) == "comment"    ? R"("part":"comment","text":"Well said!")"
                        : std::string(part) == "reaction" ? R"("part":"reaction","reaction":"like")"
                                                          : R"("part":"repost")";
  return fmt::format(R"({{"id":"{}","activityId":"x",{},"source":"claude","madeAt":1,"createdAt":1{}}})", id,
                     content, undone ? R"(,"undoneAt":2)" : "");
}
std::string response(const char* engagement_id, const char* part, bool by_lead) {
  // The longer raw string delimiter is needed because the urn ends in a parenthesis followed by a
  // quote, which would close a plain raw string early.
  std::string content = std::string(part) == "reply" ? R"x("part":"reply","text":"Thanks!","urn":"urn:li:comment:(a,1)")x"
                                                     : R"("part":"reaction","reaction":null)";
  return fmt::format(R"({{"id":"r","engagementId":"{}",{},"by":{{"name":"M","url":null}},"byLead":{},)"
                     R"("madeAt":1,"createdAt":1}})",
                     engagement_id, content, by_lead ? "true" : "false");
}

// Each member holds finished JSON text; the activity is used both in its page and in its card, so
// the two can't differ.
struct Crafted {
  std::string activity;
  // Each engagement is named after its activity, e1 for c1, so a response can point at its own or
  // at a foreign one.
  std::vector<std::string> engagements;
  std::vector<std::string> responses;
};

// Eight activities that each take one way through the counting; the 242
// others are plain unjudged posts of 2020, before the calendar.
std::map<std::string, Crafted> crafted() {
  // The dates sit on the edges: c4 falls on the first hour of the calendar's first day, c5 one
  // hour before it, and c8 on the day after `now`. c3 has no occurrence, only a creation time. One
  // of c7's responses names e1, which belongs to c1.
  const auto at = [](int y, unsigned m, unsigned d, int h = 10) { return utc(y, m, d, h); };
  return {
      {"c1", {activity("c1", "post", "high", at(2026, 10, 20), 1), {engagement("e1", "comment")},
              {response("e1", "reply", true), response("e1", "reaction", true)}}},
      {"c2", {activity("c2", "post", "high", at(2026, 10, 20, 11), 1), {engagement("e2", "comment", true)}, {}}},
      {"c3", {activity("c3", "comment", "medium", std::nullopt, at(2026, 10, 20, 9)), {engagement("e3", "repost")}, {}}},
      {"c4", {activity("c4", "comment", "low", at(2025, 10, 19, 0), 1), {engagement("e4", "reaction", true)}, {}}},
      {"c5", {activity("c5", "post", nullptr, at(2025, 10, 18, 23), 1), {engagement("e5", "reaction")}, {}}},
      {"c6", {activity("c6", "reaction", "high", at(2026, 10, 20), 1), {engagement("e6", "comment")},
              {response("e6", "reply", true)}}},
      {"c7", {activity("c7", "post", "high", at(2026, 10, 21, 1), 1), {engagement("e7", "comment")},
              {response("e1", "reply", true), response("e7", "reply", false)}}},
      {"c8", {activity("c8", "post", "medium", at(2026, 10, 22), 1), {}, {}}},
  };
}

// Always three digits for the numbers used here, such as f007, because the paging handler reads
// exactly three digits back out of `from`.
std::string filler_id(std::size_t i) {
  return fmt::format("f{:03}", i);
}

class LeadProfile : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // Fixed, so the calendar and the golden don't depend on the day the test runs.
    state->clocks.system = [] { return now; };
    // The zone is UTC here, so the day of an instant is its UTC day.
    state->clocks.local_day = [](std::int64_t ms) -> std::optional<std::int64_t> {
      // Rounds down for instants before 1970 as well: -1 ms gives day -1, where plain division
      // would give 0.
      return ms >= 0 ? ms / day_ms : -((-ms + day_ms - 1) / day_ms);
    };
    const std::string o = profile_org;
    server.on("GET", o + "/leads/l1", Reply::json(200, profile_lead_json));
    server.on("GET", o + "/leads/l1/cost", Reply::json(200, R"({"usd":0.42,"checks":7,"per":[]})"));
    server.on("GET", o + "/leads/all", Reply::json(200, std::string(R"({"leads":[)") + profile_lead_json + "]}"));
    // l1 was last posted one day before `now`. l0 is listed as a candidate but is missing from the
    // full list of leads.
    server.on("GET", o + "/runs/candidates",
              Reply::json(200, fmt::format(R"({{"leads":[{{"leadId":"l1","lookedUp":true,"high":1,"medium":0,)"
                                           R"("tags":[],"postedAt":{},"checkedAt":1700000000000}},)"
                                           R"({{"leadId":"l0","lookedUp":false,"high":0,"medium":0,"tags":[]}}]}})",
                                           now - day_ms)));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
    server.on("GET", o + "/leads/l1/activities", [](const Recorded& r) {
      // Pages of 100, 100 and 50: the fillers, then the crafted eight.
      std::size_t from = 0;
      // Skips the six characters of `from=f` and reads the number; without a `from` the first page
      // starts at 0.
      if (auto at = r.target.find("from=f"); at != std::string::npos) from = std::stoul(r.target.substr(at + 6, 3));
      std::string out = R"({"activities":[)";
      // Gives 0 to 100, 100 to 200 and 200 to 242. The last page's 42 fillers and eight crafted
      // activities make 50.
      const std::size_t end = std::min<std::size_t>(from + 100, 242);
      for (std::size_t i = from; i < end; ++i)
        out += (i > from ? "," : "") + activity(filler_id(i), "post", nullptr, utc(2020, 1, 1, 0), 1);
      // Each crafted activity can begin with a comma because fillers always come before it on this
      // page.
      if (end == 242)
        for (const auto& [id, c] : crafted()) out += "," + c.activity;
      // `next` names the first filler of the following page, so f100 after the first.
      if (end < 242) return Reply::json(200, out + R"(],"next":")" + filler_id(end) + "\"}");
      return Reply::json(200, out + "]}");
    });
    server.on("POST", o + "/activities/cards", [](const Recorded& r) {
      const auto all = crafted();
      std::string out = R"({"cards":[)";
      bool first = true;
      // Cards come back in the order asked for, whatever mixture of fillers and crafted ids a
      // request holds.
      for (const auto& id : cards::asked(r)) {
        out += first ? "" : ",";
        first = false;
        if (auto c = all.find(id); c != all.end()) {
          out += fmt::format(R"({{"activity":{},"schedules":[],"engagements":[{}],"responses":[{}]}})", c->second.activity,
                             fmt::join(c->second.engagements, ","), fmt::join(c->second.responses, ","));
        } else {
          // An id that isn't crafted gets the same plain post the paging handler builds for a
          // filler, without engagements or responses.
          out += fmt::format(R"({{"activity":{},"schedules":[],"engagements":[],"responses":[]}})",
                             activity(id, "post", nullptr, utc(2020, 1, 1, 0), 1));
        }
      }
      return Reply::json(200, out + "]}");
    });
  }
};

// A file that can't be opened reads as an empty string here, not as an error.
std::string golden() {
  std::ifstream in(plovern_testing::desktop_source_file("state/testdata/lead_profile.json"));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LeadProfile, CountsEveryPageIntoTheGolden) {
  auto profile = state::fetch_lead_profile(*state, "l1");
  ASSERT_TRUE(profile) << profile.error();
  // Compared as parsed JSON, so the golden's spacing and line breaks don't matter.
  EXPECT_EQ(plovern_core::json::to_json(*profile), Json::parse(golden()));
  const std::string o = profile_org;
  std::vector<std::string> pages;
  // Only the query is kept, which shows both the page size and that each `from` is the `next` of
  // the page before.
  for (const auto& r : server.requests())
    if (r.path() == o + "/leads/l1/activities") pages.push_back(r.target.substr(r.target.find('?')));
  EXPECT_EQ(pages, (std::vector<std::string>{"?limit=100", "?from=f100&limit=100", "?from=f200&limit=100"}));
  // The 250 activities are more than one card request takes, so their cards arrive over three.
  EXPECT_EQ(server.count("POST", o + "/activities/cards"), 3u);
  EXPECT_TRUE(window().empty());
}

// The start is found by going back to this week's Sunday and then 364 days further. Wednesday 21
// October 2026 goes back 3 days to the 18th, then to 19 October 2025: 367 days in all.
TEST_F(LeadProfile, TheCalendarStartsOnTheSundayFiftyTwoWeeksBeforeThisWeeks) {
  const auto day_of = state->clocks.local_day;
  struct Row {
    std::int64_t now;
    const char* first;
    const char* today;
  };
  for (const auto& row : std::vector<Row>{{utc(2026, 10, 18, 23), "2025-10-19", "2026-10-18"},   // a Sunday: 364
                                          {utc(2026, 10, 24, 0), "2025-10-19", "2026-10-24"},    // a Saturday: 370
                                          {utc(2026, 10, 21, 12), "2025-10-19", "2026-10-21"}}) {  // a Wednesday: 367
    auto counted = profile::count_profile({}, std::nullopt, {}, {}, row.now, day_of);
    ASSERT_TRUE(counted) << counted.error();
    EXPECT_EQ(counted->calendar.first, row.first);
    EXPECT_EQ(counted->calendar.today, row.today);
    // With no activities the list of days is empty, so days without any are not filled in.
    EXPECT_TRUE(counted->calendar.days.empty());
    EXPECT_TRUE(counted->paths.empty());
  }
  // An instant on no representable date is left out, and a clock on none fails.
  models::activities::ActivityCard far;
  // The largest instant lies beyond any calendar date. The card drops out of the calendar but
  // still counts as a post in the summary.
  far.activity.occurred_at = std::numeric_limits<std::int64_t>::max();
  auto counted = profile::count_profile({}, std::nullopt, {far}, {}, now, monitor::computer_local_day());
  ASSERT_TRUE(counted);
  EXPECT_TRUE(counted->calendar.days.empty());
  EXPECT_EQ(counted->summary.posts, 1u);
  // Without a date for today there is no calendar to build, so the whole count fails rather than
  // leaving it out.
  EXPECT_FALSE(profile::count_profile({}, std::nullopt, {}, {}, std::numeric_limits<std::int64_t>::min(),
                                      monitor::computer_local_day()));
}

TEST_F(LeadProfile, OffTheRunOrderTheStandingIsNull) {
  // Only the run order is emptied; the lead itself and the full list still answer, so the profile
  // succeeds without a standing.
  server.once("GET", std::string(profile_org) + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  auto profile = state::fetch_lead_profile(*state, "l1");
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_FALSE(profile->standing);
  // The 242 fillers plus c1, c2, c5, c7 and c8; c3 and c4 are comments and c6 is a reaction.
  EXPECT_EQ(profile->summary.posts, 247u);
}

// Each row with a stand-in of its own: a request of the last row that its
// failure stopped may still reach the stand-in late and take this row's
// one-time answer. The reads a failure stopped end on the pool after the
// fetch has answered; the fixture, whose log they write to, outlives them.
struct FailureRow {
  // Also compared in the test body to choose the rows that need a second answer, so renaming a row
  // means changing it there too.
  const char* name;
  const char* method;
  std::string path;  // after the org's
  Reply reply;
  // The exact error expected from the fetch.
  std::string sentence;
};
// GoogleTest finds this by its name and argument type and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const FailureRow& row, std::ostream* os) {
  *os << row.name;
}

class LeadProfileFailure : public LeadProfile, public ::testing::WithParamInterface<FailureRow> {
 protected:
  void TearDown() override {
    // Stopped reads may still be running on the pool, so the fixture waits for it to go idle
    // before taking down what they use.
    EXPECT_TRUE(eventually([] { return tasks::pool().working() == 0; }));
    LeadProfile::TearDown();
  }
};

TEST_P(LeadProfileFailure, WhichFailureAnswers) {
  const FailureRow& row = GetParam();
  const std::string path = profile_org + row.path;
  // A standing route of its own, ahead of the fixture's.
  server.once(row.method, path, row.reply);
  // A bare 404 is asked once more; a repeated next needs its second page.
  const std::string name = row.name;
  // With only one answer queued, the second request would reach the fixture's good route. For the
  // repeated `next`, the first page points to n1 and the page at n1 points to n1 again, which ends
  // the walk.
  if (name == "a bare 404 of the cost" || name == "a next repeats") server.once(row.method, path, row.reply);
  auto profile = state::fetch_lead_profile(*state, "l1");
  ASSERT_FALSE(profile);
  EXPECT_EQ(profile.error(), row.sentence);
}

// The 404s end differently: a refusal for the lead or the cost becomes "no such lead", one for the
// activities keeps the server's own sentence, and a bare 404 gets the general failure text.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeadProfileFailure,
    ::testing::Values(
        FailureRow{"the lead is absent", "GET", "/leads/l1", Reply::refusal(404, "No such lead."), "no such lead"},
        FailureRow{"the cost is absent", "GET", "/leads/l1/cost", Reply::refusal(404, "No cost."), "no such lead"},
        FailureRow{"a bare 404 of the cost", "GET", "/leads/l1/cost", Reply::json(404, "{}"),
                   "Plovern's server failed (404). Try again."},
        FailureRow{"the activities are absent", "GET", "/leads/l1/activities", Reply::refusal(404, "Unknown lead."),
                   "Unknown lead."},
        FailureRow{"a page fails", "GET", "/leads/l1/activities", Reply::refusal(403, "Not yours."), "Not yours."},
        FailureRow{"a next repeats", "GET", "/leads/l1/activities",
                   Reply::json(200, R"({"activities":[)" + activity("x", "post", nullptr, 1, 1) + R"(],"next":"n1"})"),
                   "the server answered the same page twice"},
        FailureRow{"the cards fail", "POST", "/activities/cards", Reply::json(200, "[]"),
                   "the server answered 200 OK in an unexpected shape"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "a page fails"
      // becomes "apagefails". What remains must still be unique among the rows.
      std::string out;
      for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
      return out;
    });

TEST_F(LeadProfile, AnUnusableIdSendsNothing) {
  // An empty or dotted id can't stand as a path segment of its own, so it is turned down before
  // any of the reads begins.
  for (const char* id : {"", ".", ".."}) EXPECT_EQ(state::fetch_lead_profile(*state, id).error(), "no such lead");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
