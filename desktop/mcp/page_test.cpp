// The page tools over pages kept in the store: numbering, clamps, searches,
// positions on character boundaries, the store's bound and its exact ids.
#include "desktop/mcp/page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <stop_token>
#include <thread>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/pages.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_lib::testing::repeat;

// Keeps two pages in the store before each test, one full and one empty, and hands the tests their
// ids. The tests then talk to the tools as a client would, by tool name and JSON arguments, so the
// expected answers below depend on the exact bytes of the two pages.
class PageTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // A profile: 45 lines (blank and repeated pieces dropped), three links, HTML with a
    // three-byte character before its anchors.
    std::string text = "Dana Whitlock\n\nFounder at Acme\nFounder at Acme\n";
    for (int i = 3; i <= 43; ++i) text += "Line " + std::to_string(i) + "\n";
    text += repeat("\u20ac", 2001) + "\nAbout ACME and founders";
    page::Page profile{"https://www.linkedin.com/in/dana/", "Dana | LinkedIn",
                       "<p>\u20ac</p>  <a href=\"https://www.linkedin.com/in/dana/\">Dana   Whitlock</a>" +
                           std::string(100, ' ') + "<a href=\"/x\">Dana</a>",
                       text,
                       {{"Home", "https://acme.test/"},
                        {"", "https://www.linkedin.com/in/dana/"},
                        {"Pricing", "https://acme.test/pricing"},
                        {"Home", "https://acme.test/"}}};
    // The repeated Home link is dropped, so four links become three. The HTML is 196 bytes: the
    // euro sign fills bytes 3 to 5, the address's "dana" starts at 49, the link's text at 56 and,
    // after the hundred spaces, the second link's text at 188.
    first = state::keep_page(*state, profile)->id;
    // Text of nothing but blanks gives no lines at all, so this page has zero lines, zero links
    // and zero bytes of HTML.
    second = state::keep_page(*state, page::Page{"https://b.test/", "Empty", "", "  \n ", {}})->id;
  }
  std::string first, second;
  // Puts rest into the object as raw JSON, so it must start with a comma and be escaped already:
  // with(id, ",\"from\":4") gives {"pageId":"…","from":4}.
  std::string with(const std::string& id, std::string_view rest = "") {
    return "{\"pageId\":\"" + id + "\"" + std::string(rest) + "}";
  }
};

// Asks for one answer per row and compares the whole of it, so that numbering, clamping, cutting
// and error texts are fixed together. The rows share the two stored pages and change nothing in
// them, so their order does not matter.
TEST_F(PageTools, ReadsInBoundedParts) {
  const std::string lines40 = [] {
    std::string out = "1: Dana Whitlock\n2: Founder at Acme";
    for (int i = 3; i <= 40; ++i) out += "\n" + std::to_string(i) + ": Line " + std::to_string(i);
    return out;
  }();
  const std::string clipped = "44: " + repeat("\u20ac", 2000) + "\u2026";
  struct Case {
    const char* tool;
    std::string args, answer;
  };
  const Case cases[] = {
      {"read_page", with(first),
       Json({{"url", "https://www.linkedin.com/in/dana/"}, {"title", "Dana | LinkedIn"}, {"lines", 45}, {"links", 3},
             {"htmlLength", 196}, {"start", lines40}}).dump()},
      {"read_page", with(second),
       R"({"url":"https://b.test/","title":"Empty","lines":0,"links":0,"htmlLength":0,"start":""})"},
      {"read_page_text", with(first, R"(,"from":0,"limit":0)"), R"({"from":1,"to":1,"total":45,"text":"1: Dana Whitlock"})"},
      {"read_page_text", with(first, R"(,"from":44,"limit":null)"),
       Json({{"from", 44}, {"to", 45}, {"total", 45}, {"text", clipped + "\n45: About ACME and founders"}}).dump()},
      {"read_page_text", with(first, R"(,"from":46)"), "error: the page's text has 45 lines"},
      {"read_page_text", with(second), "error: the page's text has 0 lines"},
      {"list_page_links", with(first, R"(,"from":2,"limit":1)"),
       R"({"from":2,"to":2,"total":3,"links":"2. → https://www.linkedin.com/in/dana/"})"},
      {"list_page_links", with(first, R"(,"from":4)"), "error: the page has 3 links"},
      {"list_page_links", with(second, R"(,"from":7)"), R"({"from":7,"to":6,"total":0,"links":""})"},
      {"grep_page", with(first, R"(,"pattern":"acme")"),
       R"({"matches":2,"shown":2,"found":"1- Dana Whitlock\n2: Founder at Acme\n3- Line 3\n4- Line 4\n--\n43- Line 43\n44- )" +
           repeat("\u20ac", 2000) + "\u2026\\n45: About ACME and founders\"}"},
      {"grep_page", with(first, R"(,"pattern":"Acme","caseSensitive":true,"context":0)"),
       R"({"matches":1,"shown":1,"found":"2: Founder at Acme"})"},
      {"grep_page", with(first, R"(,"pattern":"Line [56]","limit":1)"),
       R"({"matches":2,"shown":1,"found":"3- Line 3\n4- Line 4\n5: Line 5\n6- Line 6\n7- Line 7"})"},
      {"grep_page", with(first, R"(,"pattern":"linkedin|pricing","within":"links")"),
       R"({"matches":2,"shown":2,"found":"2. → https://www.linkedin.com/in/dana/\n3. Pricing → https://acme.test/pricing"})"},
      {"grep_page", with(first, R"(,"pattern":"Dana","within":"html")"),
       R"({"matches":3,"shown":1,"found":"@0: <p>€</p> <a href=\"https://www.linkedin.com/in/dana/\">Dana Whitlock</a> <a href=\"/x\">Dana</a>"})"},
      {"grep_page", with(first, R"(,"pattern":"Dana","within":"html","context":0)"),
       R"({"matches":3,"shown":3,"found":"@49: dana\n@56: Dana\n@188: Dana"})"},
      // Two bytes of context before "</p>" fall inside "€": the passage starts at its first byte.
      {"grep_page", with(first, R"(,"pattern":"</p>","within":"html","context":2)"), R"({"matches":1,"shown":1,"found":"@3: €</p>"})"},
      {"grep_page", with(second, R"(,"pattern":"","within":"links")"),
       R"({"matches":0,"shown":0,"found":""})"},
      {"grep_page", with(first, R"(,"pattern":"(unclosed")"),
       "error: not a valid regular expression: missing ): (unclosed"},
      {"grep_page", with("nope", R"(,"pattern":"(unclosed")"),
       "error: no page with id nope: only the pages of the latest messages are kept; ask the user to send their "
       "message again with the page open"},
      {"grep_page", with(first, R"(,"pattern":"a","within":"HTML")"),
       "rpc -32602 failed to deserialize parameters: unknown variant `HTML`, expected one of `text`, `links`, `html`"},
      {"read_page_html", with(first, R"(,"from":4,"length":0)"), R"({"from":3,"to":6,"total":196,"html":"€"})"},
      {"read_page_html", with(first, R"(,"from":192)"), R"({"from":192,"to":196,"total":196,"html":"</a>"})"},
      {"read_page_html", with(first, R"(,"from":196)"), "error: the page's HTML is 196 bytes long"},
      {"read_page_html", with(second, R"(,"from":0)"), "error: the page's HTML is 0 bytes long"},
      {"read_page_html", with(first, R"(,"from":-1)"), "rpc -32602"},
  };
  for (const auto& c : cases) {
    const auto got = ask(c.tool, c.args);
    // This exact text asks for a comparison of the start alone, used for the negative from, whose
    // message is left open. The row with the unknown within also starts this way but gives its
    // full text, so it is compared whole.
    if (std::string(c.answer) == "rpc -32602")
      EXPECT_TRUE(got.starts_with(c.answer)) << c.tool << " " << c.args << "\n" << got;
    else
      EXPECT_EQ(got, c.answer) << c.tool << " " << c.args;
  }
}

// An empty pattern matches between characters and at the end, never inside a character. The HTML
// here is five bytes, "a", three for the euro sign and "b", so the places are 0, 1, 4 and 5; 2 and
// 3 would split the sign.
TEST_F(PageTools, EmptyPatternCountsEveryPlace) {
  const auto id = state::keep_page(*state, page::Page{"u", "t", "a\u20acb", "x\ny", {{"l", "https://l.test/"}}})->id;
  EXPECT_EQ(ask("grep_page", with(id, R"(,"pattern":"","within":"html","context":0)")),
            R"({"matches":4,"shown":4,"found":"@0: \n@1: \n@4: \n@5: "})");
  // Lines count once however many places in them match: two lines, two matches. Links are counted
  // the same way below.
  EXPECT_EQ(Json::parse(ask("grep_page", with(id, R"(,"pattern":"")")))["matches"], 2);
  EXPECT_EQ(Json::parse(ask("grep_page", with(id, R"(,"pattern":"","within":"links")")))["matches"], 1);
}

TEST_F(PageTools, TheStoreKeepsTenAndExactIds) {
  std::vector<std::string> ids{first, second};
  // With the two pages from SetUp this makes eleven, one more than the store keeps, so the oldest,
  // ids[0], is gone and ids[1] is now the oldest one left.
  for (int i = 0; i < 9; ++i) ids.push_back(state::keep_page(*state, page::Page{"u", "t", "h", "x", {}})->id);
  for (const auto& id : ids) ASSERT_EQ(id.size(), 36u);
  EXPECT_TRUE(ask("read_page", with(ids[0])).starts_with("error: no page with id " + ids[0] + ":"));
  EXPECT_TRUE(ask("read_page", with(ids[1])).starts_with("{"));
  std::string upper = ids[1];
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Without a letter in the id the upper-case copy would be the same id, and the lookup below
  // would prove nothing about case.
  ASSERT_NE(upper, ids[1]);
  EXPECT_TRUE(ask("read_page", with(upper)).starts_with("error: no page with id"));
}

TEST_F(PageTools, LongLinesCutAndPartsContinue) {
  std::string text;
  // Different numbers in front keep the lines from being dropped as repeats. Line n of the page
  // starts with n - 1.
  for (int i = 0; i < 30; ++i) text += std::to_string(i) + repeat("z", 1000) + "\n";
  const auto id = state::keep_page(*state, page::Page{"u", "t", "", text, {}})->id;
  const auto part = Json::parse(ask("read_page_text", with(id)));
  EXPECT_EQ(part["to"], 19);
  EXPECT_LE(part["text"].get<std::string>().size(), 20000u);
  const auto next = Json::parse(ask("read_page_text", with(id, R"(,"from":20)")));
  EXPECT_TRUE(next["text"].get<std::string>().starts_with("20: 19"));
}

// A steady clock that moves `step` on at each reading and counts them.
struct SteppingClock {
  // A step of zero gives a clock that stands still but still counts its readings. No budget can
  // run out on it, and a test can use the count to see how far a search has come.
  explicit SteppingClock(std::chrono::steady_clock::duration step = {}) : step(step) {}
  std::chrono::steady_clock::duration step;
  // Guards readings, which the searching thread raises while the test's thread waits for it in
  // wait_for.
  std::mutex lock;
  std::condition_variable read;
  std::size_t readings = 0;
  std::chrono::steady_clock::time_point now() {
    std::lock_guard hold(lock);
    ++readings;
    read.notify_all();
    // The count goes up before the time is worked out, so the first reading is one step after the
    // epoch, the second two steps, and so on.
    return std::chrono::steady_clock::time_point{} + step * readings;
  }
  // Whether `count` readings came before `most` passed.
  bool wait_for(std::size_t count, std::chrono::seconds most) {
    std::unique_lock hold(lock);
    // The condition is tested before sleeping too, so readings made before this call count. The
    // timeout runs on real time, whatever the step, and keeps a search that never reads the clock
    // from hanging the test.
    return read.wait_for(hold, most, [&] { return readings >= count; });
  }
};

TEST_F(PageTools, ASearchOutOfTimeShowsWhatItFoundAndWhereItStopped) {
  // Every line, link and byte matches: only the clock ends these searches,
  // each reading of it a tenth of a second later.
  page::Page many{"u", "t", repeat("a", 4096), "", {}};
  // The number in each line and address keeps them distinct; repeats would be dropped and the
  // totals would fall below 400.
  for (int i = 0; i < 400; ++i) {
    many.text += "a " + std::to_string(i) + "\n";
    many.links.push_back({"a", "https://a.test/" + std::to_string(i)});
  }
  const auto id = state::keep_page(*state, many)->id;
  struct Case {
    const char* args;
    const char* unit;
    std::uint64_t total, after;  // the place named: the one after the last match, or a match's end
  };
  const Case cases[] = {
      {R"(,"pattern":"a")", "line", 400, 1},
      {R"(,"pattern":"a","within":"links")", "link", 400, 1},
      // Each search of this one scans the rest of the HTML for a "z".
      {R"(,"pattern":"a(?s:.*)z|a","within":"html","context":0)", "byte", 4096, 0},
  };
  for (const auto& c : cases) {
    // Time passes by readings and not by the machine's speed, so the search is cut after the same
    // number of readings on a slow machine as on a fast one. Each case gets a new clock that
    // starts from the beginning.
    SteppingClock clock{std::chrono::milliseconds(100)};
    state->clocks.steady = [&] { return clock.now(); };
    const auto got = Json::parse(ask("grep_page", with(id, c.args)));
    const auto matches = got["matches"].get<std::uint64_t>();
    EXPECT_GT(matches, 0u) << c.args;
    // Fewer than the total proves that the cut took place; the check above proves that what was
    // found before it is not thrown away.
    EXPECT_LT(matches, c.total) << c.args;
    EXPECT_GT(got["shown"].get<std::uint64_t>(), 0u) << c.args;
    EXPECT_TRUE(got["found"].get<std::string>().ends_with(
        fmt::format("\n\n[Cut here: the pattern took too long on this page, and the search stopped at {} {} "
                    "of {}; `matches` "
                    "counts those before it. A narrower pattern, without a long .* or a large repeat, "
                    "searches all of it.]",
                    c.unit, matches + c.after, c.total)))
        << c.args << "\n"
        << got["found"];
  }
}

TEST_F(PageTools, ACancelEndsASearchThatScansTheRestForEachMatch) {
  const auto id = state::keep_page(*state, page::Page{"u", "t", repeat("a", 256 * 1024), "", {}})->id;
  SteppingClock clock;  // standing still: only the stop can end the search
  state->clocks.steady = [&] { return clock.now(); };
  const Json args = Json::parse(with(id, R"(,"pattern":"a(?s:.*)z|a","within":"html")"));
  std::stop_source cancel;
  std::optional<mcp::CallOutcome> outcome;
  // The call blocks until the stop reaches it, so it needs its own thread. The clock, the stop
  // source and the outcome are declared before the thread and so outlive it, since its destructor
  // joins.
  std::jthread call([&] {
    outcome = mcp::extension_tool_set()
                  .find("grep_page")
                  ->call(*state, mcp::CallArgs{args, ""}, cancel.get_token());
  });
  // A few of its 262,144 searches under way.
  EXPECT_TRUE(clock.wait_for(24, std::chrono::seconds(60)));
  cancel.request_stop();
  // The outcome is written by the other thread and may be read only after this join.
  call.join();
  // Two layers: the optional is filled once the call has returned, and the outcome inside must
  // hold a value. A stopped search is an ordinary tool answer marked isError, not a failure of the
  // call itself.
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ((**outcome)["isError"], true);
  EXPECT_EQ((**outcome)["content"][0]["text"], "the search was stopped");
}

TEST_F(PageTools, ALongHtmlIsSearchedWhole) {
  // Matches past the first search's first 64 KiB, and one that runs across it.
  const std::string html = repeat("x", 100'000) + "<b>Dana</b>" + repeat("x", 100'000) + "z";
  const auto id = state::keep_page(*state, page::Page{"u", "t", html, "", {}})->id;
  // Stands still, so the time budget cannot cut the search and a missing match would be the
  // windows' doing.
  SteppingClock clock;
  state->clocks.steady = [&] { return clock.now(); };
  EXPECT_EQ(ask("grep_page", with(id, R"(,"pattern":"dana|z","within":"html","context":0)")),
            R"({"matches":2,"shown":2,"found":"@100003: Dana\n@200011: z"})");
  const auto whole =
      Json::parse(ask("grep_page", with(id, R"(,"pattern":"x(?s:.*)z|x","within":"html","context":0)")));
  // The greedy first alternative runs from byte 0 to the last "z", so one match covers the whole
  // page. A search that settled for the second alternative at the end of a window would report
  // single "x" matches instead.
  EXPECT_EQ(whole["matches"], 1);
  // The page has no spaces to collapse, so the passage equals the HTML byte for byte.
  EXPECT_EQ(whole["found"], "@0: " + html);
}

TEST(PageSearch, LongestMatchIsAnUpperBoundInBytes) {
  const std::optional<std::size_t> none;
  // A character counts four bytes, alternatives give the longest of them, and a repeat multiplies
  // by its upper bound: "foo|a[ab]{200}c" is 202 characters, 808 bytes, while "a|bcd" is 12.
  // Anchors and word boundaries add nothing, and \C is a single byte. Repeating something empty
  // stays 0 even without an upper bound. The bracket and brace rows check that a "]" or "{" that
  // is a literal is not read as the end of a class or the start of a repeat. The quoted form \Q…\E
  // has no bound given.
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"", 0},
      {"abc", 12},
      {"\u20ac", 4},
      {"a|bcd", 12},
      {"a?", 4},
      {"a{3}", 12},
      {"a{2,5}", 20},
      {"a{2,}", none},
      {"a*", none},
      {"a+?", none},
      {"(a|b*)c", none},
      {"a.*?c", none},
      {"(?:ab){3}", 24},
      {"(?i)x(?s:y)", 8},
      {"(?P<name>ab)c", 12},
      {"[a-z]{10}", 40},
      {"[]a]x", 8},
      {"[^]*]x", 8},
      {"[[:alpha:]\\]]{2}", 8},
      {"[a{]{2}", 8},
      {"\\d{3}\\x{20AC}\\x41\\pL\\p{Greek}\\101", 32},
      {"^a$\\bb\\B\\A\\z", 8},
      {"\\C{3}", 3},
      {"a{,3}", 20},  // not a repeat: five literal characters
      {"x{", 8},
      {"\\{2}", 12},  // an escaped brace: three literal characters
      {"()*(?:)", 0},
      {"\\Qa\\E", none},
      {"foo|a[ab]{200}c", 808},
  };
  for (const auto& [pattern, bound] : cases) EXPECT_EQ(longest_match(pattern), bound) << pattern;
}

// Calls grep_page directly, because the limits are not among the tool's JSON arguments, and turns
// the result into JSON so that two runs can be compared whole.
class SteppedSearch : public PageTools {
 protected:
  // Takes pattern, within and caseSensitive, all three required. A within other than "text"
  // searches the HTML. The context is 0 and the limit 100, so passages hold little but the matches
  // themselves.
  Json grep(const std::string& id, const Json& asked, const SearchLimits& limits) {
    GrepPageArgs args{id,
                      asked["pattern"],
                      asked["within"] == "text" ? page::Within::text : page::Within::html,
                      asked["caseSensitive"].get<bool>(),
                      0,
                      100};
    // An empty stop token can never be asked to stop, so what ends these searches is the end of
    // the page or a limit.
    auto found = grep_page(*state, args, {}, limits);
    // An error comes back as a JSON string and a result as an object; callers tell them apart with
    // is_object.
    if (!found) return found.error();
    return json::to_json(*found);
  }
};

TEST_F(SteppedSearch, FindsWhatOneSearchOfTheWholeFinds) {
  // Matches across every window boundary, long ones, several lines, and
  // characters of one, two and three bytes.
  std::mt19937 random(3);
  // The fixed seed above gives the same text on each run, so a failure can be repeated.
  std::string text;
  // The leading spaces, 0 to 6 of them, and the runs of 0, 9, 18, 27 or 36 random letters shift
  // each line against the window boundaries, so that the same pieces fall on different sides of
  // them.
  for (int i = 0; i < 40; ++i) {
    text += std::string(static_cast<std::size_t>(i % 7), ' ') +
            "Dana Whitlock <a href=\"https://www.linkedin.com/in/d-" + std::to_string(i) + "/\">DANA</a> 12" +
            std::to_string(i * 37) + " x\u00e9\u20ac;\n";
    for (int j = 0; j < i % 5 * 9; ++j) text += "abc"[random() % 3];
    text += "\n";
  }
  // The last line has no line break, which sets "$" at the end of the text apart from "$" before a
  // break. It is also the text's one "y", so "x(?s:.*)y|x" must reach from the first "x" to the
  // very end.
  text += "y";
  const auto id = state::keep_page(*state, page::Page{"u", "t", text, text, {}})->id;
  // The reference: an hour of budget and step and a window of 2^40 bytes, so that neither time nor
  // window size shapes the result.
  const SearchLimits whole{std::chrono::hours(1), std::chrono::hours(1), std::size_t{1} << 40};
  const char* patterns[] = {"dana",
                            "DANA",
                            "whitlock|ceo",
                            "a[ab]{3,30}c",
                            "a[abc]{5}c",
                            "<a[^>]*>",
                            "x(?s:.*)y|x",
                            "\\d+",
                            "^",
                            "$",
                            "(?m)^\\w+",
                            "(?m)\\w+$",
                            "(?m)$",
                            "",
                            "b*",
                            "\\b",
                            "\\C",
                            "\u20ac+",
                            ".{5}",
                            "(?s).{50}",
                            "a.*?c",
                            "(?:ab|a)(?:bc|b)*",
                            "\\w+\\s*\\n\\s*\\w+",
                            "\u00e9\u20ac;\\n[abc]{1,40}"};
  std::size_t found_some = 0;
  for (const auto* pattern : patterns)
    for (const bool case_sensitive : {false, true})
      for (const char* within : {"html", "text"}) {
        const Json asked{{"pattern", pattern}, {"within", within}, {"caseSensitive", case_sensitive}};
        const auto expected = grep(id, asked, whole);
        found_some += expected["matches"].get<std::size_t>() > 0;
        // From less than one character (the euro sign is three bytes) to several lines. Matches
        // such as the 50 characters of "(?s).{50}" do not fit the smaller sizes, so the search has
        // to go beyond the size asked for without losing or splitting one.
        for (const std::size_t window : {1, 5, 40, 700}) {
          const SearchLimits stepped{std::chrono::hours(1), std::chrono::hours(1), window};
          // Compares the counts and the passages with their positions, so a match that is shifted,
          // split or found twice at a boundary shows up.
          EXPECT_EQ(grep(id, asked, stepped), expected) << asked << " window " << window;
        }
      }
  // Two searches that both find nothing are equal too. More than 72 of the 96 reference searches
  // must find something for the comparison above to mean anything.
  EXPECT_GT(found_some, std::size(patterns) * 3);
}

// Plain text with three "foo" in it, then random "a" and "b" that send
// "foo|a[ab]{200}c" to the engine's slow path, a few microseconds a byte.
std::string slow_after_plain(std::size_t plain, std::size_t size) {
  std::string out;
  // A piece is 250 times 12 bytes, 3,000, and the first three have "foo " in front, so the matches
  // are at 0, 3,004 and 6,008. Whole pieces are added, so the plain part may run past plain by
  // less than one piece.
  for (int i = 0; out.size() < plain; ++i) out += (i < 3 ? "foo " : "") + repeat("plain words ", 250);
  std::mt19937 random(5);
  while (out.size() < size) out += (random() & 1) ? 'a' : 'b';
  return out;
}

TEST_F(SteppedSearch, ASlowStretchAfterAQuickStartIsCutNearTheBudget) {
  const std::string html = slow_after_plain(1 << 20, 4 << 20);
  const auto id = state::keep_page(*state, page::Page{"u", "t", html, "", {}})->id;
  // One engine call over all of the slow stretch takes many budgets.
  const SearchLimits limits{std::chrono::milliseconds(200), std::chrono::milliseconds(20), 16 * 1024};
  const auto got =
      grep(id, {{"pattern", "foo|a[ab]{200}c"}, {"within", "html"}, {"caseSensitive", false}}, limits);
  ASSERT_TRUE(got.is_object()) << got;
  // The three matches lie within the first 9,012 bytes, long before the slow stretch, so the cut
  // must not lose them.
  EXPECT_EQ(got["matches"], 3);
  const auto found = got["found"].get<std::string>();
  const auto note = found.find("the search stopped at byte ");
  ASSERT_NE(note, std::string::npos) << found;
  // The text looked for is 27 characters long, so the number starts right after it; stoull stops
  // reading at the space that follows the number.
  const auto at = std::stoull(found.substr(note + 27));
  EXPECT_GT(at, 9000u);  // past the last match: as far as the search got
  EXPECT_LT(at, html.size());
}

TEST_F(SteppedSearch, ACancelIsHeardBetweenEngineCalls) {
  // Too slow to search in one call in any time a test waits.
  const auto id =
      state::keep_page(*state, page::Page{"u", "t", slow_after_plain(1 << 16, 16 << 20), "", {}})->id;
  SteppingClock clock;  // standing still: only the stop can end the search
  state->clocks.steady = [&] { return clock.now(); };
  std::stop_source cancel;
  std::optional<Result<page::Found>> outcome;
  std::jthread call([&] {
    // The budget of an hour leaves the stop as the one thing that can end this search in time, and
    // the 4,096-byte window keeps each engine call short enough for the stop to be heard soon.
    outcome = grep_page(*state, GrepPageArgs{id, "foo|a[ab]{200}c", page::Within::html, {}, {}, {}},
                        cancel.get_token(),
                        SearchLimits{std::chrono::hours(1), std::chrono::milliseconds(500), 4096});
  });
  // Past the quick start, into the slow stretch.
  EXPECT_TRUE(clock.wait_for(200, std::chrono::seconds(60)));
  cancel.request_stop();
  call.join();
  ASSERT_TRUE(outcome);
  // Called directly, grep_page gives the stop as its error value; through the tool the same text
  // comes as an answer marked isError.
  EXPECT_EQ(*outcome, std::unexpected(std::string("the search was stopped")));
}

// An engine slow where the test says: each engine call moves the clock on
// by its bytes at the pace of where they lie, so that a stretch costs what
// RE2's slow path would make it cost while the real engine reads it at once.
struct PacedEngine {
  // The byte offset where the slow stretch starts; bytes before it cost quick, bytes from it on
  // cost slow.
  std::size_t slow_from = 0;
  std::chrono::nanoseconds quick{1}, slow{100'000};
  // The time the tests hand to the search as its steady clock. It moves in engine alone, so work
  // between engine calls costs nothing here.
  std::chrono::steady_clock::time_point now{};
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  std::chrono::nanoseconds longest{};
  void engine(std::size_t from, std::size_t to) {
    calls.emplace_back(from, to);
    // The part of the call that lies in the slow stretch. With slow_from at 1,000, a call over 900
    // to 1,200 has 200 slow bytes and 100 quick ones and costs about 20 ms at the default paces.
    // The test before the subtraction keeps a call that ends earlier from wrapping below zero.
    const auto slow_bytes = to > slow_from ? to - std::max(from, slow_from) : 0;
    const auto cost = quick * static_cast<std::int64_t>(to - from - slow_bytes) +
                      slow * static_cast<std::int64_t>(slow_bytes);
    longest = std::max(longest, cost);
    now += cost;
  }
};

// Patterns whose longest match is bounded but long, over plain text and then
// a stretch at a hundred microseconds a byte (as RE2's NFA reads random "a"
// and "b" for them): no engine call may take the search past its budget or
// keep a cancel waiting a second.
TEST_F(SteppedSearch, ALongBoundedRepeatOverASlowStretchKeepsEachCallShort) {
  const std::size_t plain = 1 << 20;
  std::string page;
  while (page.size() < plain) page += "Plain words of an ordinary page, nothing slow in them. ";
  // Cut to exactly plain bytes, so that the slow stretch starts at the offset the paced engine is
  // given.
  page.resize(plain);
  // At 100 microseconds a byte these 8 MiB would take some 839 seconds, far past the default
  // budget of five, so a search can only end by being cut or cancelled.
  page += std::string(8 << 20, 'z');
  const auto id = state::keep_page(*state, page::Page{"u", "t", page, page, {}})->id;
  // RE2 refuses a repeat count above 1,000, so a longer bounded match is written as four repeats
  // in a row. With a final "c" such a match may span 4,001 characters, 16,004 bytes, which is 1.6
  // seconds at the slow pace and more than longest_call allows.
  const auto four = [](const std::string& one, const std::string& then) {
    return one + one + one + one + then;
  };
  const std::string patterns[] = {four("[ab0246@#]{1000}", "c"), four("\\w{1000}", "c"),
                                  four("[ab]{1000}", "")};
  using std::chrono::seconds;
  for (const auto& pattern : patterns)
    for (const auto within : {page::Within::html, page::Within::text})
      for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(pattern + (within == page::Within::html ? " html" : " text") +
                     (cancelled ? " cancelled" : ""));
        PacedEngine paced{plain};
        state->clocks.steady = [&] { return paced.now; };
        const auto start = paced.now;
        std::stop_source cancel;
        std::optional<std::chrono::steady_clock::time_point> cancelled_at;
        SearchLimits limits;
        // The cancel comes as the first call that reads the slow stretch starts.
        limits.watch = [&](std::string_view, std::size_t from, std::size_t to) {
          if (cancelled && !cancelled_at && to > paced.slow_from) {
            // Noted before the call's cost is added below, so the wait measured at the end
            // includes the whole of the engine call that was starting when the cancel came.
            cancelled_at = paced.now;
            cancel.request_stop();
          }
          paced.engine(from, to);
        };
        const auto got =
            grep_page(*state, GrepPageArgs{id, pattern, within, {}, 0, 100}, cancel.get_token(), limits);
        ASSERT_FALSE(paced.calls.empty());
        // No pace is known before the first call, so its size has to be held down by first alone.
        EXPECT_LE(paced.calls.front().second - paced.calls.front().first, limits.first);
        EXPECT_LE(paced.longest, seconds(1));
        // The slack of one second is for a call that starts within the budget and ends after it.
        EXPECT_LE(paced.now - start, limits.budget + seconds(1));
        if (cancelled) {
          // Makes sure a call did reach the slow stretch; without that no cancel was sent and the
          // time read below would not exist.
          ASSERT_TRUE(cancelled_at);
          EXPECT_EQ(got, std::unexpected(std::string("the search was stopped")));
          EXPECT_LE(paced.now - *cancelled_at, seconds(1));
        } else {
          ASSERT_TRUE(got) << got.error();
          // Running out of budget is a result, not an error: no matches, with the note on where
          // the search was cut.
          EXPECT_EQ(got->matches, 0u);
          EXPECT_NE(got->found.find("[Cut here:"), std::string::npos);
        }
      }
}

// A stretch whose windows take longer than a step but fit what is left of
// the budget is searched, match after match, each engine call within the
// longest a call may take; once the next window no longer fits, the search
// is cut there, within the budget, with the matches before it.
TEST_F(SteppedSearch, AStretchThatFitsTheBudgetLeftIsSearched) {
  const std::size_t plain = 64 * 1024;
  // The plain part is cut to 65,536 bytes and ends in "plai", so the run of "a" and "b" starts
  // exactly at plain and the first match with it. The run is 512 KiB, about 52 seconds at the slow
  // pace, more than the budget can cover.
  const auto page = repeat("plain words ", plain / 12 + 1).substr(0, plain) + repeat("ab", 256 * 1024);
  const auto id = state::keep_page(*state, page::Page{"u", "t", page, "", {}})->id;
  // A match is 2,000 characters, and may span 8,000 bytes: the window that
  // makes sure of one takes 0.8 s at this pace, more than a step.
  const std::string pattern = "[ab]{1000}[ab]{1000}";
  PacedEngine paced{plain, std::chrono::nanoseconds(1), std::chrono::microseconds(100)};
  state->clocks.steady = [&] { return paced.now; };
  const auto start = paced.now;
  SearchLimits limits;
  RE2::Options options;
  // The search below ignores case, as caseSensitive is left out. The program measured here has to
  // be compiled the same way, since the option can change its size.
  options.set_case_sensitive(false);
  // The limit is per byte and per instruction, so dividing the pace by the program's size makes
  // the search's worst estimate come out at about the 100 microseconds a byte that this engine
  // really takes.
  limits.slowest = paced.slow / RE2(pattern, options).ProgramSize();
  limits.watch = [&](std::string_view, std::size_t from, std::size_t to) { paced.engine(from, to); };
  const auto got = grep_page(*state, GrepPageArgs{id, pattern, page::Within::html, {}, 0, 100}, {}, limits);
  ASSERT_TRUE(got) << got.error();
  // Matches follow each other without a gap, 2,000 bytes apart. At 0.8 seconds for a full window
  // the budget of five seconds has room for more than one but not for the whole run.
  EXPECT_GE(got->matches, 2u);
  // The first matches of one whole search.
  for (std::size_t i = 0; i < got->matches; ++i)
    EXPECT_NE(got->found.find(fmt::format("@{}: ", plain + 2000 * i)), std::string::npos) << i;
  EXPECT_NE(got->found.find("[Cut here:"), std::string::npos);
  EXPECT_LE(paced.longest, limits.longest_call);
  // No slack here: a window that would pass the budget must not be started.
  EXPECT_LE(paced.now - start, limits.budget);
}

// Windows grow from the pace seen: the first small, each at most twice what
// the call before read, and none more than a step at the slowest pace the
// pattern can have, even where the pace turns.
TEST_F(SteppedSearch, WindowsGrowFromThePaceSeen) {
  const std::string page = repeat("plain words ", 20'000) + std::string(1 << 20, 'z');
  const auto id = state::keep_page(*state, page::Page{"u", "t", page, "", {}})->id;
  // The slow stretch begins right after the 240,000 plain bytes. At 50 microseconds a byte, a step
  // of 500 ms is 10,000 bytes, so windows that grew large over the plain text must not carry their
  // size into it.
  PacedEngine paced{20'000 * 12, std::chrono::nanoseconds(1), std::chrono::microseconds(50)};
  state->clocks.steady = [&] { return paced.now; };
  SearchLimits limits;
  // The stretch is as slow as the engine can be for this pattern.
  RE2::Options options;
  options.set_case_sensitive(false);
  limits.slowest = paced.slow / RE2("dana", options).ProgramSize();
  limits.watch = [&](std::string_view, std::size_t from, std::size_t to) { paced.engine(from, to); };
  const auto got = grep_page(*state, GrepPageArgs{id, "dana", page::Within::html, {}, 0, 100}, {}, limits);
  ASSERT_TRUE(got);
  // With fewer calls the loop below would say little about growth.
  ASSERT_GT(paced.calls.size(), 2u);
  std::size_t before = 0;
  for (const auto& [from, to] : paced.calls) {
    // With nothing read before, the first call is held to first, 4,096 bytes; the next may then
    // read 8,192, the one after it 16,384.
    EXPECT_LE(to - from, std::max(limits.first, 2 * before)) << from;
    before = to - from;
  }
  // The division for slowest rounds down, so a call can be judged a little cheaper than it is; one
  // millisecond, 20 slow bytes, allows for that.
  EXPECT_LE(paced.longest, limits.step + std::chrono::milliseconds(1));
}

TEST(PageToolSchemas, Goldens) {
  const std::string dialect = json::schema_dialect;
  const auto& set = full_tool_set();
  const std::string names[] = {"read_page", "read_page_text", "list_page_links", "grep_page", "read_page_html"};
  std::vector<std::string> registered;
  for (const Tool& row : page_tools) registered.emplace_back(row.name);
  // Fixes the order of the table as well as the names in it.
  EXPECT_EQ(registered, std::vector<std::string>(std::begin(names), std::end(names)));
  for (const auto& name : names) {
    ASSERT_NE(set.find(name), nullptr) << name;
    // Compares addresses: both sets must hand out the very same tool, not two equal ones.
    EXPECT_EQ(extension_tool_set().find(name), set.find(name)) << name;
  }
  // Left without its closing brace so that a description can be added; a field without one, such
  // as to, closes it itself.
  const std::string count = R"({"type":"integer","format":"uint","minimum":0)";
  // An optional count also accepts null, which is why its type is a list; its absence from
  // required is what lets it be left out.
  const std::string maybe_count = R"({"type":["integer","null"],"format":"uint","minimum":0)";
  const std::string page_id = R"("pageId":{"description":"The page's id, from the message it came with.","type":"string"})";
  // Builds the shape that the text, links and HTML parts share: from, to and total, then the one
  // field named key. The doc text goes in front of that field's type, so it must be empty or end
  // with a comma.
  auto part = [&](const std::string& first, const std::string& total, const std::string& key, const std::string& doc) {
    return R"({"$schema":")" + dialect + R"(","type":"object","properties":{)" + R"("from":)" + count +
           R"(,"description":")" + first + R"("},"to":)" + count + R"(},"total":)" + count + R"(,"description":")" +
           total + R"("},")" + key + R"(":{)" + doc + R"("type":"string"}},"additionalProperties":false,)" +
           R"("required":["from","to","total",")" + key + R"("],"$defs":{}})";
  };
  // The doubled backslash before the n stands for a backslash and an n in the description itself,
  // since the record's text is a raw string. In the grep_page schema below, a single one is a real
  // line break.
  EXPECT_TRUE(json::cases::same_schema(*set.find("read_page")->output_schema(), R"({"$schema":")" + dialect +
      R"(","type":"object","properties":{"url":{"type":"string"},"title":{"type":"string"},)"
      R"("lines":)" + count + R"(,"description":"How many lines of text it has (read_page_text)."},)"
      R"("links":)" + count + R"(,"description":"How many links it has (list_page_links)."},)"
      R"("htmlLength":)" + count + R"(,"description":"How long its HTML is, in bytes (read_page_html)."},)"
      R"("start":{"description":"Its first lines, numbered: \"1: Dana Whitlock\\n2: Founder at Acme\".","type":"string"}},)"
      R"("additionalProperties":false,"required":["url","title","lines","links","htmlLength","start"],"$defs":{}})"));
  EXPECT_TRUE(json::cases::same_schema(*set.find("read_page_text")->output_schema(),
      part("The first line shown and the last, counted from 1; read on from `to + 1`.", "How many lines the text has.",
           "text", R"("description":"The lines, numbered: \"41: Experience\\n42: Founder · Acme\".",)")));
  EXPECT_TRUE(json::cases::same_schema(*set.find("list_page_links")->output_schema(),
      part("The first link shown and the last, counted from 1; read on from `to + 1`.", "How many links the page has.",
           "links", R"("description":"The links, numbered, each its text and its address: \"3. Dana Whitlock → https://www.linkedin.com/in/dana-…\".",)")));
  EXPECT_TRUE(json::cases::same_schema(*set.find("read_page_html")->output_schema(),
      part("Where it starts and ends, in bytes; read on from `to`.", "How long the whole HTML is.", "html", "")));
  EXPECT_TRUE(json::cases::same_schema(*set.find("grep_page")->output_schema(), R"({"$schema":")" + dialect +
      R"(","type":"object","properties":{)"
      R"("matches":)" + count + R"(,"description":"How many matches the page has: lines of text, links, or places in its HTML."},)"
      R"("shown":)" + count + R"(,"description":"How many of them are shown: the first, up to the limit, fewer when they would pass the\nanswer's size. In HTML, a match inside the one before's context shows in it."},)"
      R"("found":{"description":"Text: the lines, numbered, a match's \"12: …\", its context's \"11- …\", \"--\" between\npassages. Links: as list_page_links shows them. HTML: each passage after its position,\nfor read_page_html, its spaces collapsed: \"@48120: <a href=\\\"…\\\">Dana Whitlock</a>\".","type":"string"}},)"
      R"("additionalProperties":false,"required":["matches","shown","found"],"$defs":{}})"));
  // The choices live under $defs and the input schema refers to them. The field is optional, so
  // the reference stands in an anyOf beside null.
  const std::string within = R"("Within":{"description":"What [`grep`] searches.","oneOf":[)"
      R"({"description":"The text, line by line.","type":"string","const":"text"},)"
      R"({"description":"Each link's text and address.","type":"string","const":"links"},)"
      R"({"description":"The HTML, all of it, tags, attributes and the data in its scripts included.","type":"string","const":"html"}]})";
  EXPECT_TRUE(json::cases::same_schema(*set.find("grep_page")->input_schema(), R"({"$schema":")" + dialect +
      R"(","type":"object","properties":{)" + page_id + R"(,)"
      R"("pattern":{"description":"A regular expression in RE2's syntax, much like JavaScript's without lookaround:\n\"founder|ceo\", \"linkedin\\\\.com/in/[^\\\"?/]+\".","type":"string"},)"
      R"("within":{"description":"What to search: \"text\" (what the page shows, line by line), \"links\" (each link's text\nand address) or \"html\" (all of it, attributes and the data in its scripts included).\n\"text\" when left out.","anyOf":[{"$ref":"#/$defs/Within"},{"type":"null"}]},)"
      R"("caseSensitive":{"description":"Whether \"Acme\" misses \"ACME\"; false when left out.","type":["boolean","null"]},)"
      R"("context":)" + maybe_count + R"(,"description":"Around each match: in text, lines before and after, at most 10, 2 when left out; in\nHTML, bytes, at most 1,000, 150 when left out."},)"
      R"("limit":)" + maybe_count + R"(,"description":"How many matches to show, at most 100; 20 when left out."}},)"
      R"("additionalProperties":false,"required":["pageId","pattern"],"$defs":{)" + within + "}}"));
  // The page record is sent by the panel and not by a tool's caller, so its schema is taken from
  // the type directly. Unlike the tool schemas above, it carries a title and a description of its
  // own.
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<page::Page>(), R"({"$schema":")" + dialect +
      R"(","title":"Page","description":"A page as the panel sends it (extension/src/page).","type":"object","properties":{)"
      R"("url":{"description":"\"https://www.linkedin.com/in/dana-whitlock/\"","type":"string"},)"
      R"("title":{"description":"\"Dana Whitlock | LinkedIn\"","type":"string"},)"
      R"("html":{"description":"All of it, as rendered: `document.documentElement.outerHTML`.","type":"string"},)"
      R"("text":{"description":"What it shows, as Chrome lays it out, one line per block: `document.body.innerText`.","type":"string"},)"
      R"("links":{"description":"Every link on it, its address made absolute by Chrome.","type":"array","items":{"$ref":"#/$defs/Link"}}},)"
      R"("additionalProperties":false,"required":["url","title","html","text","links"],"$defs":{"Link":{"type":"object","properties":{)"
      R"("text":{"description":"What it shows: \"Dana Whitlock\"; empty for an icon.","type":"string"},)"
      R"("href":{"description":"\"https://www.linkedin.com/in/dana-whitlock/\"","type":"string"}},)"
      R"("additionalProperties":false,"required":["text","href"]}}})"));
}

}  // namespace
}  // namespace plovern_lib::mcp
