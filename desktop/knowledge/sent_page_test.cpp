/*
 * Checks the page helpers at the edges of their limits, the cleaning of a sent page, and the
 * strict reading of its JSON form. Expected values are written out in full, so a change to a
 * limit, a mark or the numbering shows up here. Tables of cases print the size, position or text
 * at fault when one fails.
 */
#include "desktop/knowledge/sent_page.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::page {
namespace {

namespace json = plovern_core::json;
using plovern_lib::testing::repeat;

// Lines of exactly the limit and one character over it show that the mark appears only after a
// real cut.
TEST(SentPageLines, ClippingAndJoining) {
  EXPECT_EQ(clip_page_line(repeat("a", 2000)), repeat("a", 2000));
  EXPECT_EQ(clip_page_line(repeat("a", 2001)), repeat("a", 2000) + "\u2026");
  // Three bytes a character: cut after the 2,000th character, never inside one.
  EXPECT_EQ(clip_page_line(repeat("\u20ac", 2001)), repeat("\u20ac", 2000) + "\u2026");

  struct Case {
    std::vector<std::string> lines;
    std::size_t taken, bytes;
  };
  // A line of 19,999 bytes leaves room for a line feed and an empty line, 20,000 in all, but not
  // for "z". The line of 25,000 shows that the first one is taken whatever its size.
  const std::string nine(9000, 'x');
  const Case cases[] = {
      {{}, 0, 0},
      {{nine, nine, nine, "short"}, 2, 18001},
      {{std::string(25000, 'y'), "z"}, 1, 25000},
      {{std::string(19999, 'y'), ""}, 2, 20000},
      {{std::string(19999, 'y'), "z"}, 1, 19999},
  };
  for (const auto& c : cases) {
    const auto [text, taken] = join_page_lines(c.lines);
    EXPECT_EQ(taken, c.taken) << c.lines.size();
    EXPECT_EQ(text.size(), c.bytes) << c.lines.size();
  }
}

TEST(SentPageLines, PassagesAndLinks) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("line " + std::to_string(i));
  const auto shown = passage_lines(lines, {3, 8}, {{2, 4}, {8, 8}, {10, 11}});
  EXPECT_EQ(shown, (std::vector<std::string>{"3- line 3", "4: line 4", "5- line 5", "--", "9: line 9", "--"}));
  EXPECT_EQ(number_page_line(lines, {}, 10), std::nullopt);

  const std::vector<Link> links = {{"Home", "https://acme.test/"},
                                   {"Pricing", "https://acme.test/pricing"},
                                   {"", "https://www.linkedin.com/in/dana/"},
                                   {repeat("w", 2001), "https://acme.test/" + repeat("p", 3000)}};
  const RE2 linkedin("linkedin");
  std::size_t looked_at = 0;
  // The word occurs only in the third link's address. Its text is empty, so no blank stands before
  // the arrow, and the number is its place among all links, not among the matches.
  EXPECT_EQ(next_matching_link(links, linkedin, looked_at), "3. \u2192 https://www.linkedin.com/in/dana/");
  EXPECT_EQ(looked_at, 3u);
  EXPECT_EQ(next_matching_link(links, linkedin, looked_at), std::nullopt);
  EXPECT_EQ(link_line(links[1], 2), "2. Pricing \u2192 https://acme.test/pricing");
  // Only the text is clipped; the address of over 3,000 characters stays whole.
  EXPECT_EQ(link_line(links[3], 4), "4. " + repeat("w", 2000) + "\u2026 \u2192 " + links[3].href);
}

TEST(SentPageLines, KeptFormCleansLinesAndLinks) {
  Page sent{"https://acme.test/", "Acme", "<p>é</p>", "a\n\n b \n\t b\r\nb\na\u00a0 x", {}};
  // The second link equals the first once trimmed and is dropped; "Other" shares the address but
  // has its own text, so it stays. The link with a blank address goes.
  sent.links = {{"Home", "https://acme.test/"},      {" Home ", " https://acme.test/ "},
                {"Other", "https://acme.test/"},     {"x", "   "},
                {"js", "javascript:void(0)"},        {"JS", "JavaScript:go()"}};
  const auto kept = make_kept_page(sent, "id-1");
  EXPECT_EQ(kept.id, "id-1");
  EXPECT_EQ(kept.html, sent.html);
  EXPECT_EQ(kept.lines, (std::vector<std::string>{"a", "b", "a x"}));
  EXPECT_EQ(kept.links, (std::vector<Link>{{"Home", "https://acme.test/"},
                                           {"Other", "https://acme.test/"},
                                           {"JS", "JavaScript:go()"}}));
  EXPECT_TRUE(make_kept_page(Page{"u", "t", "", " \n\t\n", {}}, "i").lines.empty());
}

TEST(SentPageLines, CharacterBoundaries) {
  const std::string text = "a\u20acb";  // 1, 3 and 1 bytes
  struct Case {
    std::size_t at, start, end;
  };
  // Positions 2 and 3 lie inside the euro sign and give its two ends, 1 and 4. Boundaries give
  // themselves, and 9 is held to the size, 5.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 4}, {3, 1, 4}, {4, 4, 4}, {5, 5, 5}, {9, 5, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(char_start(text, c.at), c.start) << c.at;
    EXPECT_EQ(char_end(text, c.at), c.end) << c.at;
  }
}

TEST(SentPageRecords, StrictReading) {
  const std::string good =
      R"({"url":"https://a.test/","title":"T","html":"<b>","text":"x","links":[{"text":"","href":"https://b.test/"}]})";
  auto read = json::from_text<Page>(good);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->links.front().href, "https://b.test/");
  // Writing gives back the same text, which fixes the field order as well as the values.
  EXPECT_EQ(json::to_json(*read).dump(), good);
  // Each breaks one rule: a missing field, an unknown one, a repeated one, a number for a string,
  // and a link without its address.
  const char* refused[] = {
      R"({"url":"u","title":"t","html":"h","text":"x"})",
      R"({"url":"u","title":"t","html":"h","text":"x","links":[],"extra":1})",
      R"({"url":"u","title":"t","html":"h","text":"x","text":"y","links":[]})",
      R"({"url":"u","title":"t","html":"h","text":7,"links":[]})",
      R"({"url":"u","title":"t","html":"h","text":"x","links":[{"text":"a"}]})",
  };
  for (const char* text : refused) EXPECT_FALSE(json::from_text<Page>(text)) << text;
  EXPECT_EQ(json::from_text<Within>(R"("html")"), Within::html);
  // The names of values are matched with their case.
  EXPECT_FALSE(json::from_text<Within>(R"("HTML")"));
}

}  // namespace
}  // namespace plovern_lib::page
