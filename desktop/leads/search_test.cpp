/*
 * Checks the leads query against small, fully worked data sets. Query text in JSON is read into a
 * `Query`, `compile_lead_query` turns that into a `PreparedQuery`, and `page_of`, `counts_of` or
 * `matches_lead_query` is run on it over a `LeadsSnapshot`. A fixture of ten leads has its
 * expected answers written out by hand; the larger snapshots are instead compared with a slow
 * reference that asks `matches_lead_query` about one lead at a time. That makes
 * `matches_lead_query` the measure for the faster roads, so the tests on the ten leads must hold
 * before the comparisons mean much. The last tests cover how a `Query` is read from JSON and the
 * schemas made from the records.
 */
#include "desktop/leads/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "desktop/state/leads.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::search {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;
using remote::leads::Candidate;

// A fixed moment in milliseconds, handed to `state::ranked_leads` in place of a clock, so that a
// post can be placed to the millisecond on either side of a tier's edge.
constexpr std::int64_t now = 10'000'000'000'000;
// Milliseconds in a day: 24 * 60 * 60 * 1000.
constexpr std::int64_t day = 86'400'000;

// Ten leads in the order they were added; a8 to a10 are no run candidates.
constexpr const char* fixture_leads = R"([
  {"id":"a1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/orvel-dunn","name":"Orvel Dunn",
   "headline":"Recruiter at Fintech","location":"Berlin","createdAt":1,"tagIds":["t1"],"companyTagIds":["c1"],
   "stage":"warm"},
  {"id":"a2","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/maya","name":"Maya",
   "headline":"orvel fan","location":"Cairo","createdAt":2,"tagIds":["t2"]},
  {"id":"a3","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x3","createdAt":3,"stage":"connected",
   "companyTagIds":["c2","c1"]},
  {"id":"a4","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/x4","name":"ORVEL four",
   "location":"berlin","createdAt":4,"stage":"cold"},
  {"id":"a5","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x5","headline":"RECRUITER",
   "createdAt":5},
  {"id":"a6","ownerId":"u3","linkedinUrl":"https://www.linkedin.com/in/x6","createdAt":6,"stage":"warm"},
  {"id":"a7","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x7","name":"Payments person",
   "createdAt":7},
  {"id":"a8","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x8","createdAt":8},
  {"id":"a9","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/x9","createdAt":9},
  {"id":"a10","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x10","createdAt":10}])";

// The arguments are not in the order of the struct: `checked` comes last here, so that a lead
// never checked can leave it out, but it is the second member of `Candidate`. The initialiser goes
// by position, and `checked` and `posted` have the same type, so swapping them would compile and
// quietly move leads between tiers.
Candidate candidate(std::string id, std::optional<std::int64_t> posted, bool looked_up, std::uint32_t high,
                    std::uint32_t medium, std::optional<std::int64_t> checked = std::nullopt) {
  return Candidate{std::move(id), checked, posted, looked_up, high, medium, {}, std::nullopt};
}

// Every day in UTC, so the order does not hang on the machine's zone.
std::optional<std::int64_t> utc_day(std::int64_t ms) {
  // Whole days since the epoch. The division cuts toward zero, which is the start of the day for
  // the positive times used here: `now` gives 115740 and `now - day` gives 115739.
  return ms / day;
}

// The posts sit on the edges of the tiers. 1'209'600'000 ms is exactly 14 days, so a1 is still
// active, and one more millisecond makes a2 quiet; 5'184'000'000 ms is exactly 60 days, so a3 is
// still quiet, and one more makes a4 dormant. a5 and a6 both lack a post, and only the `looked_up`
// flag tells them apart: not looked up is fresh, looked up without a post is dormant.
LeadsSnapshot fixture() {
  auto leads = json::from_text<std::vector<Lead>>(fixture_leads);
  // An EXPECT rather than an ASSERT, since gtest's ASSERT macros return without a value and so
  // cannot stand in a function that returns one. The error is read only when the check fails.
  EXPECT_TRUE(leads) << leads.error();
  std::vector<Candidate> candidates = {
      candidate("a1", now - 1'209'600'000, true, 1, 0, now - 3 * day),  // active, high
      candidate("a2", now - 1'209'600'001, true, 0, 2, now - 2 * day),  // quiet, medium
      candidate("a3", now - 5'184'000'000, true, 0, 0, now - 5 * day),  // quiet, other
      candidate("a4", now - 5'184'000'001, true, 3, 0, now - day),      // dormant, high
      candidate("a5", std::nullopt, false, 0, 0),                       // fresh
      candidate("a6", std::nullopt, true, 0, 0, now - 4 * day),         // dormant
      candidate("a7", now + day, true, 0, 0, now - day),                // active (a post ahead)
  };
  // `ranked_leads` puts the entries in run order, which is a5, a1, a7, a3, a2, a6, a4. Tests that
  // index `ranked` directly rely on these places.
  return LeadsSnapshot(std::move(*leads), state::ranked_leads(std::move(candidates), {}, now, utc_day), {});
}

// One query and the page it must give. `query` is JSON text, so a row also goes through the
// reading of the record, and `total` counts the matches across pages, not the leads in `ids`.
struct Row {
  const char* name;
  const char* query;
  std::vector<std::string> ids;  // the page's leads
  std::uint32_t total;
  std::optional<std::string> next;
};

std::vector<std::string> ids_of(const Page& page) {
  std::vector<std::string> ids;
  for (const auto& lead : page.leads) ids.push_back(lead.id);
  return ids;
}

// The whole road from JSON text to a page. A text that does not read or compile is reported under
// the row's trace, but the function still goes on to use the value, so a failure here should be
// looked at before the ones after it.
Page run(const LeadsSnapshot& snapshot, std::string_view query_text) {
  auto query = json::from_text<Query>(query_text);
  EXPECT_TRUE(query) << query.error();
  auto prepared = compile_lead_query(*query);
  EXPECT_TRUE(prepared) << prepared.error();
  return page_of(*prepared, snapshot);
}

TEST(LeadsQuery, MatchingPagingAndTiers) {
  const auto snapshot = fixture();
  using V = std::vector<std::string>;
  // The order the leads were added in, which is not the order of their ids as text: sorted that
  // way, a10 would come before a2.
  const V all = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};
  // `next` names the first lead left out, so a limit of 3 gives a1 to a3 and a4 as `next`. A
  // cursor moves only the start of the page: with stage `warm` and the cursor at a2, which is not
  // warm, the page is empty while the total stays 2. A list of profiles that is present but holds
  // nothing usable matches no lead, whereas null does not filter. In run order the lead checked
  // longest ago leads its tier, so a3 (5 days) comes before a2 (2 days).
  const Row rows[] = {
      {"no arguments: every lead, oldest first", "{}", all, 10, std::nullopt},
      {"limit 0 is 1", R"({"limit":0})", {"a1"}, 10, "a2"},
      {"limit 3", R"({"limit":3})", {"a1", "a2", "a3"}, 10, "a4"},
      {"limit 500 is 100", R"({"limit":500})", all, 10, std::nullopt},
      {"from a cursor", R"({"limit":3,"cursor":"a9"})", {"a9", "a10"}, 10, std::nullopt},
      {"unknown cursor: empty page", R"({"cursor":"zz"})", {}, 10, std::nullopt},
      {"cursor of a lead that does not match", R"({"cursor":"a2","stages":["warm"]})", {}, 2, std::nullopt},
      {"profiles []: none", R"({"profiles":[]})", {}, 0, std::nullopt},
      {"profiles null: all", R"({"profiles":null})", all, 10, std::nullopt},
      {"profiles in another form",
       R"({"profiles":["linkedin.com/in/Maya/","not a profile"]})",
       {"a2"},
       1,
       std::nullopt},
      {"profiles none usable", R"({"profiles":["https://example.com/in/maya"]})", {}, 0, std::nullopt},
      {"fresh", R"({"tiers":["fresh"]})", {"a5"}, 1, std::nullopt},
      {"active: exactly 14 days and a post ahead", R"({"tiers":["active"]})", {"a1", "a7"}, 2, std::nullopt},
      {"quiet: 14 days and 1 ms, exactly 60 days", R"({"tiers":["quiet"]})", {"a2", "a3"}, 2, std::nullopt},
      {"dormant: 60 days and 1 ms, looked up", R"({"tiers":["dormant"]})", {"a4", "a6"}, 2, std::nullopt},
      {"bands", R"({"importance":["high"]})", {"a1", "a4"}, 2, std::nullopt},
      {"tier and band together",
       R"({"tiers":["quiet"],"importance":["medium","other"]})",
       {"a2", "a3"},
       2,
       std::nullopt},
      {"no candidate: out of every tier filter",
       R"({"importance":["other"]})",
       {"a3", "a5", "a6", "a7"},
       4,
       std::nullopt},
      {"owners", R"({"owners":["u2","u3"]})", {"a2", "a4", "a6", "a9"}, 4, std::nullopt},
      {"lead tags", R"({"leadTags":["t2","t9"]})", {"a2"}, 1, std::nullopt},
      {"company tags", R"({"companyTags":["c1"]})", {"a1", "a3"}, 2, std::nullopt},
      {"stages leave out the undecided",
       R"({"stages":["warm","cold"]})",
       {"a1", "a4", "a6"},
       3,
       std::nullopt},
      {"two words in two fields, any case", R"({"search":"  RECRUITER   berlin "})", {"a1"}, 1, std::nullopt},
      {"one word", R"({"search":"recruiter"})", {"a1", "a5"}, 2, std::nullopt},
      {"blank search filters nothing", R"({"search":" \t"})", all, 10, std::nullopt},
      {"a word inside the address", R"({"search":"in/x1"})", {"a10"}, 1, std::nullopt},
      {"(?i) at the start", R"({"regex":"(?i)^orvel"})", {"a1", "a2", "a4"}, 3, std::nullopt},
      {"case-sensitive without it", R"({"regex":"^orvel"})", {"a2"}, 1, std::nullopt},
      {"alternatives", R"({"regex":"fintech|Payments"})", {"a7"}, 1, std::nullopt},
      {"every filter together",
       R"({"regex":"(?i)orvel","owners":["u1"],"search":"dunn"})",
       {"a1"},
       1,
       std::nullopt},
      {"run order, then the others as added",
       R"({"order":"run"})",
       {"a5", "a1", "a7", "a3", "a2", "a6", "a4", "a8", "a9", "a10"},
       10,
       std::nullopt},
      {"run order paged", R"({"order":"run","limit":4,"cursor":"a7"})", {"a7", "a3", "a2", "a6"}, 10, "a4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto page = run(snapshot, row.query);
    EXPECT_EQ(ids_of(page), row.ids);
    EXPECT_EQ(page.total, row.total);
    EXPECT_EQ(page.next, row.next);
  }
}

// Follows `next` from page to page as a caller would. The bands leave out a2, which is medium, and
// a8 to a10, which have no ranked entry, so six leads remain and a limit of 3 ends the second page
// exactly on the last match, where `next` must be empty.
TEST(LeadsQuery, CursorWalkMeetsEveryMatchOnce) {
  const auto snapshot = fixture();
  for (const char* order : {"added", "run"}) {
    SCOPED_TRACE(order);
    // A multiset, so that a lead served on two pages shows up as a difference; a set would hide
    // it.
    std::multiset<std::string> seen;
    std::optional<std::string> cursor;
    int pages = 0;
    do {
      json::Json q = {{"limit", 3}, {"order", order}, {"importance", json::Json::array({"other", "high"})}};
      if (cursor) q["cursor"] = *cursor;
      auto page = run(snapshot, q.dump());
      EXPECT_EQ(page.total, 6u);
      for (const auto& lead : page.leads) seen.insert(lead.id);
      // The count of pages stops the walk after ten, so a cursor that kept pointing back would
      // fail the test instead of hanging it.
      cursor = page.next;
    } while (cursor && ++pages < 10);
    EXPECT_EQ(seen, (std::multiset<std::string>{"a1", "a3", "a4", "a5", "a6", "a7"}));
  }
}

TEST(LeadsQuery, Counts) {
  const auto snapshot = fixture();
  auto count = [&](std::string_view text) {
    auto prepared = compile_lead_query(*json::from_text<Query>(text));
    return counts_of(*prepared, snapshot);
  };
  // Tiers and importance do not count; leads without a candidate count in all only.
  EXPECT_EQ(json::to_text(count(R"({"tiers":["fresh"],"importance":["high"],"limit":1})")),
            R"({"all":10,"fresh":1,"active":{"all":2,"high":1,"medium":0,"other":1},)"
            R"("quiet":{"all":2,"high":0,"medium":1,"other":1},"dormant":2})");
  // The other filters do narrow the counts. u2 owns a2 (quiet, medium), a4 (dormant) and a9, which
  // has no entry and so appears in `all` alone.
  EXPECT_EQ(json::to_text(count(R"({"owners":["u2"]})")),
            R"({"all":3,"fresh":0,"active":{"all":0,"high":0,"medium":0,"other":0},)"
            R"("quiet":{"all":1,"high":0,"medium":1,"other":0},"dormant":1})");
}

TEST(LeadsQuery, BadExpression) {
  Query query;
  query.regex = "(";
  auto prepared = compile_lead_query(query);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error(), "not a valid regular expression: missing ): (");
  // An expression past the memory cap is refused, not run.
  query.regex = "((((a{100}){100}){100}){100})";
  // Four nested repeats of 100 ask for 100 * 100 * 100 * 100 = 100,000,000 copies of `a`. Only the
  // prefix of the error is compared, since the rest is the engine's own wording.
  prepared = compile_lead_query(query);
  ASSERT_FALSE(prepared);
  EXPECT_TRUE(prepared.error().starts_with("not a valid regular expression: ")) << prepared.error();
}

// `ranked[1]` is the entry of a1, because the fresh a5 comes first in run order. With a null entry
// a1 fails the tier filter although its name holds the word. The last check pairs a5 with that
// same active entry, so the tier passes and the missing word alone turns it down.
TEST(LeadsQuery, MatchingOneLeadWithoutTheSnapshot) {
  const auto snapshot = fixture();
  auto prepared = compile_lead_query(*json::from_text<Query>(R"({"search":"orvel","tiers":["active"]})"));
  EXPECT_TRUE(matches_lead_query(*prepared, snapshot.leads[0], &snapshot.ranked[1]));
  EXPECT_FALSE(matches_lead_query(*prepared, snapshot.leads[0], nullptr));
  EXPECT_FALSE(matches_lead_query(*prepared, snapshot.leads[4], &snapshot.ranked[1]));
}

TEST(LeadsQuery, AnExpressionOverManyLeadsRunsOnceInParts) {
  // Leads 0, 7, 14 and so on to 4998 have the headline, which makes 4998 / 7 + 1 = 715 matches.
  // None has a ranked entry, so the counts can show them in `all` only.
  std::vector<Lead> leads(5'000);
  for (std::size_t i = 0; i < leads.size(); ++i) {
    leads[i].id = std::to_string(i);
    leads[i].linkedin_url = "https://www.linkedin.com/in/x" + std::to_string(i);
    if (i % 7 == 0) leads[i].headline = "Head of Payments";
  }
  const LeadsSnapshot snapshot(std::move(leads), {}, {});
  Query query;
  query.regex = "Payments$";
  auto prepared = compile_lead_query(query);
  EXPECT_EQ(page_of(*prepared, snapshot).total, 715u);
  // `page_of` has already run this expression, and this takes hold of the kept result. The check
  // after `counts_of` compares shared pointers, not contents, so it passes only if the very same
  // vector is handed out again.
  auto first = snapshot.regex_matches(*prepared->regex);
  EXPECT_EQ(counts_of(*prepared, snapshot).all, 715u);
  EXPECT_EQ(snapshot.regex_matches(*prepared->regex), first);  // kept, not run again
  query.regex = "(?i)^head";
  EXPECT_EQ(page_of(*compile_lead_query(query), snapshot).total, 715u);
  // `linkedin_url` is the only text that holds a number, and the `$` ties the match to its end, so
  // exactly one of the 5,000 leads fits.
  query.regex = "x4999$";
  EXPECT_EQ(ids_of(page_of(*compile_lead_query(query), snapshot)), std::vector<std::string>{"4999"});
}

// The snapshot's matches of an expression are those of each lead alone.
void expect_each_lead_as_alone(const LeadsSnapshot& snapshot, const std::string& regex) {
  Query query;
  query.regex = regex;
  auto prepared = compile_lead_query(query);
  // An ASSERT works here since the function returns nothing. It ends only this helper, and the
  // calling test goes on to its next expression.
  ASSERT_TRUE(prepared) << regex;
  const auto matches = snapshot.regex_matches(*prepared->regex);
  std::size_t differ = 0, hits = 0;
  for (std::size_t i = 0; i < snapshot.leads.size(); ++i) {
    // A null entry is enough, since the query has an expression and no tier or importance filter.
    const bool alone = matches_lead_query(*prepared, snapshot.leads[i], nullptr);
    hits += alone;
    // `differ` goes up only when the two answers disagree, as the left side is tested first. The
    // first three leads that differ are named and the rest only counted, so a broken expression
    // does not print thousands of lines.
    if (alone != static_cast<bool>((*matches)[i]) && differ++ < 3)
      ADD_FAILURE() << regex << ": lead " << i << " alone " << alone;
  }
  EXPECT_EQ(differ, 0u) << regex << " (" << hits << " leads match)";
}

TEST(LeadsQuery, OnePassOverJoinedTextsFindsTheLeadsEachTextAloneWould) {
  // Texts with edges that a line break could blur: empty ones, missing ones,
  // word and non-word ends, a line break inside a text, non-ASCII letters.
  const std::vector<std::optional<std::string>> names = {"Orvel Dunn", "", std::nullopt, "orvel", "Ab",
                                                         "a\nb", " Dina ", "Ärzte-Lena", "x", "b"};
  const std::vector<std::optional<std::string>> headlines = {"Head of Payments", std::nullopt, "",
                                                             "CTO\n", "fintech", "payments lead", "a"};
  std::vector<Lead> leads(4'500);
  // The headline changes every third lead, so its pattern repeats after 21 leads and that of the
  // names after 10. The two lengths share no factor, so within 210 leads each name meets each
  // headline. A lead's location, when it has one, starts with a line break if `i` is even.
  for (std::size_t i = 0; i < leads.size(); ++i) {
    leads[i].id = std::to_string(i);
    leads[i].linkedin_url = i % 13 == 0 ? "" : "https://www.linkedin.com/in/x" + std::to_string(i);
    leads[i].name = names[i % names.size()];
    leads[i].headline = headlines[(i / 3) % headlines.size()];
    if (i % 5 == 0) leads[i].location = i % 2 ? "Cairo" : "\nBerlin";
  }
  const LeadsSnapshot snapshot(std::move(leads), {}, {});
  // `one_pass` is the answer expected of `one_pass_keeps_meaning`. In multi-line mode `^` and `$`
  // hold at each line break, so they still mark the ends of a single text in the joined string.
  // `\A` and `\z` hold only at the ends of the whole input, and `\C` takes any byte, a line break
  // too, so these must be run on each text by itself.
  struct Case {
    std::string regex;
    bool one_pass;
  };
  const Case cases[] = {
      {"(?i)^orvel", true}, {"fintech|payments", true}, {"(?i)fintech|payments|zz1", true},
      {"^$", true}, {"^", true}, {"$", true}, {"", true}, {"^a$", true}, {"b$", true}, {"^b", true},
      {"a.b", true}, {"(?s)a.b", true}, {"a[^x]b", true}, {"a\\sb", true}, {"a\\Wb", true},
      {"a\\x0ab", true}, {"a\\pCb", true}, {"\\bb\\b", true}, {"\\Bb", true}, {"(?i)ärzte", true},
      {"Payments$|^CTO", true}, {"x4[0-9]{3}$", true}, {"(?U)a+", true}, {"(?i:^head)", true},
      {"\\Aorvel", false}, {"orvel\\z", false}, {"a\\nb", false}, {"a\nb", false}, {"a\\Cb", false},
      {"(?m)^b", false}, {"(?-m)^b", false}, {"(?im)^b$", false},
  };
  // Both outcomes are compared with the leads alone, so the test covers the pass over the joined
  // texts as well as the slower road. The leads named "a\nb" matter for cases such as `a\sb`: they
  // give no text to the joined string and must still be found.
  for (const auto& c : cases) {
    EXPECT_EQ(one_pass_keeps_meaning(c.regex), c.one_pass) << c.regex;
    expect_each_lead_as_alone(snapshot, c.regex);
  }
}

TEST(LeadsQuery, OnePassOverSeveralPartsAndSharedTexts) {
  // Enough bytes of texts for the pass to be cut into parts, with texts many
  // leads share, a lead holding one text twice, and leads whose texts hold a
  // line break scattered among the others.
  const std::vector<std::string> headlines = {"Head of Payments", "CTO", "", "Payments", "fintech founder"};
  // The padding in the addresses brings the joined texts over the 512 KiB checked below. Two leads
  // in three have "Cairo" as both name and location, which is the text held twice. Each lead whose
  // number divides by 997 gets a name with a line break, and so drops out of the shared texts with
  // its other fields.
  std::vector<Lead> leads(6'000);
  for (std::size_t i = 0; i < leads.size(); ++i) {
    leads[i].id = std::to_string(i);
    leads[i].linkedin_url =
        "https://www.linkedin.com/in/" + plovern_lib::testing::repeat("ab", 30) + "-x" + std::to_string(i);
    leads[i].headline = headlines[i % headlines.size()];
    leads[i].name = i % 3 ? "Cairo" : "Lena " + std::to_string(i);
    leads[i].location = "Cairo";
    if (i % 997 == 0) leads[i].name = "Cairo\nPayments";
  }
  const LeadsSnapshot snapshot(std::move(leads), {}, {});
  // Each text once, each lead once under it.
  // Addresses, headlines, "Cairo" and the names of a third; 7 leads broken.
  EXPECT_EQ(snapshot.text_at.size() - 1, (6'000u - 7) + 5 + 1 + (2'000 - 3));
  // Searching with the line break finds the whole text, as no other text here ends in "Cairo". The
  // offset is then looked up among the starts, and its place there is the text's number `t`.
  const auto cairo = std::ranges::find(snapshot.text_at, snapshot.texts.find("Cairo\n"));
  ASSERT_NE(cairo, snapshot.text_at.end());
  const auto t = static_cast<std::size_t>(cairo - snapshot.text_at.begin());
  EXPECT_EQ(snapshot.leads_at[t + 1] - snapshot.leads_at[t], 6'000u - 7);
  const std::vector<std::uint32_t> under(snapshot.text_leads.begin() + snapshot.leads_at[t],
                                         snapshot.text_leads.begin() + snapshot.leads_at[t + 1]);
  // Sorted with no equal neighbours means strictly rising, so a lead with "Cairo" in two fields is
  // listed once.
  EXPECT_TRUE(std::ranges::is_sorted(under) && std::ranges::adjacent_find(under) == under.end());
  EXPECT_EQ(snapshot.broken, (std::vector<std::uint32_t>{0, 997, 1994, 2991, 3988, 4985, 5982}));
  EXPECT_GT(snapshot.texts.size(), 512u << 10);
  // `o\nP` can match only inside the names with a line break, while `(?i)cairo.payments` must not
  // match them, since `.` does not take a line break. `x0$|x3000$` joins a lead from `broken` with
  // an ordinary one.
  for (const char* regex : {"Payments", "^Payments$", "(?i)^head|founder$", "x[0-9]+$", "^https", "^$", "$",
                            "x5999$", "x0$|x3000$", "^Cairo$", "(?i)cairo.payments", "o\\nP", "\\APayments"})
    expect_each_lead_as_alone(snapshot, regex);
}

// Leads with ids met twice, ranked entries met twice (the later one holds),
// leads with no entry, and every tier and band, so that ties in run order,
// cursors that name more than one lead, filters and the last page all show.
LeadsSnapshot mixed_snapshot() {
  const std::vector<std::string> owners = {"u1", "u2", "u3"};
  std::vector<Lead> leads(300);
  for (std::size_t i = 0; i < leads.size(); ++i) {
    // The last 40 leads take ids already used: lead 260 is L20 again, lead 279 is L39, and lead
    // 280 starts over at L0. So L0 to L39 are each held by two leads, and for L0 to L19 the two
    // have different owners, so that an owner filter can keep one and drop the other.
    leads[i].id = "L" + std::to_string(i < 260 ? i : i % 40);
    leads[i].owner_id = owners[i % 3];
    leads[i].linkedin_url = "https://www.linkedin.com/in/x" + std::to_string(i);
    leads[i].name = i % 4 ? "Orvel " + std::to_string(i) : "Maya";
    if (i % 5 == 0) leads[i].headline = "Head of Payments";
  }
  std::vector<RankedLead> ranked;
  // 37 and 200 share no factor, so the first 200 steps name L0 to L199 once each and the last 40
  // name some of them again, with the same tier but another band. L200 to L259 get no entry.
  // Twelve steps in a row go through each pair of tier and band. The entries are not grouped by
  // tier, so run order here has to follow their places in `ranked`.
  for (std::size_t k = 0; k < 240; ++k) {
    RankedLead entry;
    entry.lead_id = "L" + std::to_string((k * 37) % 200);
    entry.tier = static_cast<priority::Tier>(k % 4);
    entry.band = static_cast<priority::Band>((k / 4) % 3);
    ranked.push_back(std::move(entry));
  }
  // Ids ranked twice: the later entry is the lead's.
  for (std::size_t k = 0; k < 20; ++k) {
    RankedLead entry;
    entry.lead_id = "L" + std::to_string(k * 3);
    entry.tier = priority::Tier::active;
    entry.band = priority::Band::high;
    ranked.push_back(std::move(entry));
  }
  return LeadsSnapshot(std::move(leads), std::move(ranked), {});
}

// The entry of a lead, found the plain way: the last with its id.
std::optional<std::size_t> ranked_place(const LeadsSnapshot& snapshot, const Lead& lead) {
  // The scan does not stop at the first hit, so a later entry with the same id replaces an earlier
  // one. An empty result means the lead has no entry.
  std::optional<std::size_t> place;
  for (std::size_t k = 0; k < snapshot.ranked.size(); ++k)
    if (snapshot.ranked[k].lead_id == lead.id) place = k;
  return place;
}

// The matching leads in the page's order, found the plain way: each lead
// alone, then a stable sort by the place of its entry.
std::vector<std::size_t> plain_matches(const LeadsSnapshot& snapshot, const PreparedQuery& prepared) {
  // In added order each place is 0, so the stable sort leaves the leads as they were. In run order
  // a lead without an entry gets `ranked.size()`, one past the last place, and goes to the end.
  // Two leads with one id share a place and stay in lead order.
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // (place, lead)
  for (std::size_t i = 0; i < snapshot.leads.size(); ++i) {
    const auto place = ranked_place(snapshot, snapshot.leads[i]);
    if (matches_lead_query(prepared, snapshot.leads[i], place ? &snapshot.ranked[*place] : nullptr))
      kept.emplace_back(prepared.order == Order::run ? place.value_or(snapshot.ranked.size()) : 0, i);
  }
  std::ranges::stable_sort(kept, {}, &std::pair<std::size_t, std::size_t>::first);
  std::vector<std::size_t> leads;
  for (const auto& [place, i] : kept) leads.push_back(i);
  return leads;
}

TEST(LeadsQuery, EveryPageAndCountIsThatOfEachLeadAlone) {
  const auto snapshot = mixed_snapshot();
  const char* const queries[] = {
      "{}",
      R"({"order":"run"})",
      R"({"order":"run","tiers":["active","dormant"]})",
      R"({"order":"run","importance":["high"],"regex":"(?i)orvel"})",
      R"({"tiers":["quiet"],"importance":["other","medium"],"owners":["u2"]})",
      R"({"order":"run","search":"payments","owners":["u1","u3"]})",
      R"({"order":"run","regex":"Payments$|^Maya","importance":["other"]})",
      R"({"regex":"nothing matches this"})",
  };
  for (const char* text : queries) {
    SCOPED_TRACE(text);
    for (std::uint32_t limit : {1u, 7u, 100u}) {
      auto query = *json::from_text<Query>(text);
      query.limit = limit;
      auto prepared = compile_lead_query(query);
      ASSERT_TRUE(prepared) << prepared.error();
      const auto expected = plain_matches(snapshot, *prepared);
      // Works out the page by plain slicing of the expected matches. When `start` is the number of
      // matches, the slice is empty and `next` is too, which is what an unknown cursor must give;
      // the total does not depend on `start`.
      auto expect_page_from = [&](std::size_t start, const Page& page) {
        const std::size_t end = std::min(expected.size(), start + limit);
        std::vector<std::string> ids;
        for (std::size_t k = start; k < end; ++k) ids.push_back(snapshot.leads[expected[k]].id);
        EXPECT_EQ(ids_of(page), ids);
        EXPECT_EQ(page.total, expected.size());
        EXPECT_EQ(page.next,
                  end < expected.size() ? std::optional(snapshot.leads[expected[end]].id) : std::nullopt);
      };
      expect_page_from(0, page_of(*prepared, snapshot));
      // From each match's id: the page starts at the first match holding it.
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::string& id = snapshot.leads[expected[k]].id;
        // The cursor is set on the prepared query itself, so the filters and the expression stay
        // compiled. For `{}` and k = 285 the id is L5, which lead 5 holds as well, so the expected
        // page starts at lead 5.
        prepared->cursor = id;
        const auto first =
            std::ranges::find_if(expected, [&](std::size_t i) { return snapshot.leads[i].id == id; });
        expect_page_from(static_cast<std::size_t>(first - expected.begin()), page_of(*prepared, snapshot));
      }
      // The ids run from L0 to L259, so no lead has this one.
      prepared->cursor = "L999";
      expect_page_from(expected.size(), page_of(*prepared, snapshot));
    }
    // The counts leave the tiers and bands aside.
    auto query = *json::from_text<Query>(text);
    // Cleared only for the expected counts. `counts_of` below gets the query as written, tiers and
    // importance included, and so has to leave them aside by itself.
    query.tiers.clear();
    query.importance.clear();
    const auto prepared = compile_lead_query(query);
    Counts expected;
    for (std::size_t i : plain_matches(snapshot, *prepared)) {
      ++expected.all;
      const auto place = ranked_place(snapshot, snapshot.leads[i]);
      // A lead without an entry has no tier, and is counted in `all` alone.
      if (!place) continue;
      const auto& entry = snapshot.ranked[*place];
      switch (entry.tier) {
        case priority::Tier::fresh:
          ++expected.fresh;
          break;
        case priority::Tier::dormant:
          ++expected.dormant;
          break;
        case priority::Tier::active:
        case priority::Tier::quiet: {
          auto& bands = entry.tier == priority::Tier::active ? expected.active : expected.quiet;
          ++bands.all;
          // The conditional picks one of three counters by reference and the increment applies to
          // it; the parentheses are needed for that.
          ++(entry.band == priority::Band::high     ? bands.high
             : entry.band == priority::Band::medium ? bands.medium
                                                    : bands.other);
        }
      }
    }
    EXPECT_EQ(counts_of(*compile_lead_query(*json::from_text<Query>(text)), snapshot), expected);
  }
}

// Reading checks the shape and the type, not the range a page allows: 4294967295, the largest u32,
// is read as a limit and is cut to 100 only when the page is made. The optional fields take null,
// but a list that falls back to a default does not, as the `tiers` case shows. Names of keys and
// variants must match in case.
TEST(QueryRecord, Reading) {
  run_all<Query>({
      {"empty", "{}", ""},
      {"every field",
       R"({"profiles":["x"],"search":"a","regex":"b","tiers":["fresh"],"importance":["other"],)"
       R"("owners":["u"],"leadTags":["t"],"companyTags":["c"],"stages":["new"],"order":"run",)"
       R"("cursor":"a1","limit":4294967295})",
       ""},
      {"nulls where allowed",
       R"({"profiles":null,"search":null,"regex":null,"order":null,"cursor":null,"limit":null})", ""},
      {"null list", R"({"tiers":null})", "invalid type: null, expected a sequence"},
      {"extra key", R"({"fields":1})",
       "unknown field `fields`, expected one of `profiles`, `search`, `regex`, `tiers`, `importance`, "
       "`owners`, "
       "`leadTags`, `companyTags`, `stages`, `order`, `cursor`, `limit`"},
      {"another case", R"({"Limit":1})",
       "unknown field `Limit`, expected one of `profiles`, `search`, `regex`, `tiers`, `importance`, "
       "`owners`, "
       "`leadTags`, `companyTags`, `stages`, `order`, `cursor`, `limit`"},
      {"twice", R"({"limit":1,"limit":2})", "duplicate field `limit`"},
      {"negative limit", R"({"limit":-1})", "invalid value: integer `-1`, expected u32"},
      {"fractional limit", R"({"limit":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {"too big", R"({"limit":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"unknown tier", R"({"tiers":["Fresh"]})",
       "unknown variant `Fresh`, expected one of `fresh`, `active`, `quiet`, `dormant`"},
      {"unknown order", R"({"order":"newest"})", "unknown variant `newest`, expected `added` or `run`"},
  });
  // The first and last of the twelve keys, then two that are not keys; "Limit" shows that the
  // lookup minds the case.
  EXPECT_EQ(match_lead_query_field("profiles"), 0u);
  EXPECT_EQ(match_lead_query_field("limit"), 11u);
  EXPECT_EQ(match_lead_query_field("Limit"), 12u);
  EXPECT_EQ(match_lead_query_field("fields"), 12u);
}

}  // namespace
}  // namespace plovern_lib::search

namespace plovern_lib::search {
namespace {

TEST(QueryRecord, Schemas) {
  const auto& query = *plovern_core::json::root_schema<Query>();
  EXPECT_EQ(query.at("additionalProperties"), false);
  const auto& props = query.at("properties");
  std::vector<std::string> keys;
  for (auto it = props.begin(); it != props.end(); ++it) keys.push_back(it.key());
  // Compared in order, so the schema must keep the fields as they were declared. An object sorted
  // by key would start with `companyTags`.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"profiles", "search", "regex", "tiers", "importance", "owners",
                                      "leadTags", "companyTags", "stages", "order", "cursor", "limit"}));
  for (const char* list : {"tiers", "importance", "owners", "leadTags", "companyTags", "stages"})
    EXPECT_EQ(props.at(list).at("default"), plovern_core::json::Json::array()) << list;
  // No field is required, in line with `{}` being a valid query that lists the leads from the
  // start.
  EXPECT_FALSE(query.contains("required"));
  const auto& page = *plovern_core::json::output_schema<Page>();
  EXPECT_EQ(page.at("properties").at("total").at("description"), "How many leads match, across every page.");
  const auto& bands = *plovern_core::json::output_schema<Bands>();
  EXPECT_EQ(bands.at("properties").at("all").at("format"), "uint32");
}

}  // namespace
}  // namespace plovern_lib::search
