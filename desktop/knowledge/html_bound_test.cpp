#include "desktop/knowledge/html_bound.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

#include "desktop/knowledge/markdown.h"

namespace plovern_lib::knowledge {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A page whose middle is hostile: its readable start, then `open` many
// times with words inside, then the closing run and a last paragraph.
std::string hostile_page(std::string_view open, std::string_view close, std::size_t times) {
  return "<html><body><h1>Field notes</h1><p>The readable start.</p>" + repeated(open, times) + "deep words" +
         repeated(close, times) + "<p>The last words.</p></body></html>";
}

// Pages that once took gigabytes or minutes of the parser: each is read
// whole, its start with its structure and every word of the rest.
TEST(HtmlBound, HostilePagesKeepTheirStartAndTheirWords) {
  const struct {
    const char* name;
    std::string html;
  } pages[] = {
      {"tables in tables", hostile_page("<table><tr><td>", "", 20'000)},
      {"unclosed bold and italics", hostile_page("<b><i>", "", 500'000)},
      {"deep divisions", hostile_page("<div>", "</div>", 200'000)},
      {"cells without rows", hostile_page("<table><td>", "</td></table>", 20'000)},
      {"misnested formatting", hostile_page("<b><div></b>", "", 50'000)},
      {"unknown elements", hostile_page("<x-a><x-b></x-c>", "", 100'000)},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    EXPECT_TRUE(first_past_caps(page.html, page_caps).has_value());
    const auto markdown = convert_html_to_markdown(page.html);
    ASSERT_TRUE(markdown.has_value()) << markdown.error();
    EXPECT_TRUE(markdown->starts_with("# Field notes\n\nThe readable start.")) << markdown->substr(0, 200);
    EXPECT_NE(markdown->find("deep words"), std::string::npos);
    EXPECT_NE(markdown->find("The last words."), std::string::npos);
  }
}

// Formatting elements closed by a paragraph's end are opened again by the
// next text: a few hundred of them times many paragraphs is millions of
// elements, though the page names only a few thousand. (Here 20 of them
// and 1,000 paragraphs against a cap of 10,000.)
TEST(HtmlBound, FormattingOpenedAgainCountsAsElements) {
  const HtmlCaps caps{.depth = 256, .elements = 10'000, .attributes = 256};
  std::string page = "<p>";
  for (int i = 0; i < 20; ++i) page += "<b id=" + std::to_string(i) + ">";
  page += repeated("</p><p>word", 1'000);
  EXPECT_EQ(first_past_caps(page, page_caps), std::nullopt);
  const auto past = first_past_caps(page, caps);
  ASSERT_TRUE(past.has_value());
  EXPECT_GT(*past, page.size() / 3);
  const auto markdown = convert_html_to_markdown(page);
  ASSERT_TRUE(markdown.has_value());
  EXPECT_NE(markdown->find("word"), std::string::npos);
}

// What real pages do, over and over, stays within the caps and is read as
// it always was.
TEST(HtmlBound, OrdinaryPagesAreLeftAlone) {
  const std::string pages[] = {
      repeated("<p>A paragraph never closed", 20'000),
      "<ul>" + repeated("<li>an item never closed", 20'000) + "</ul>",
      "<dl>" + repeated("<dt>term<dd>meaning", 20'000) + "</dl>",
      "<table>" + repeated("<tr><td>a<td>b", 20'000) + "</table>",
      "<select>" + repeated("<option>one", 20'000) + "</select>",
      repeated("<div><span><b>bold</b> <a href=/x>link</a></span></div>", 20'000),
      repeated("<div>", 200) + "nested" + repeated("</div>", 200),
      "<svg>" + repeated("<path d='M0 0'/>", 20'000) + "</svg>",
      repeated("<p><b>a <i>b</b> c</i></p>", 20'000),
      "<script>" + repeated("<div>", 20'000) + "</script><p>text</p>",
      "<!--" + repeated("<div>", 20'000) + "--><p>text</p>",
      "<p title='>" + repeated("<div>", 300) + "'>text</p>",
  };
  for (const auto& page : pages)
    EXPECT_EQ(first_past_caps(page, page_caps), std::nullopt) << page.substr(0, 80);
}

TEST(HtmlBound, SmallCapsAreFoundWhereTheyArePassed) {
  const HtmlCaps depth{.depth = 3, .elements = 100, .attributes = 100};
  EXPECT_EQ(first_past_caps("<div><div><div>x</div></div></div><div><div><div><div>", depth), 49u);
  const HtmlCaps elements{.depth = 100, .elements = 5, .attributes = 100};
  EXPECT_EQ(first_past_caps("<br><br><br><br><br><br>", elements), 20u);
  const HtmlCaps attributes{.depth = 100, .elements = 100, .attributes = 2};
  EXPECT_EQ(first_past_caps("<p a b>x</p><p a b c>", attributes), 12u);
  EXPECT_EQ(bounded_html("<p>short</p>", depth), std::nullopt);
}

TEST(HtmlBound, TheFlattenedRestIsItsTextAlone) {
  EXPECT_EQ(
      flattened_from("<p>a</p><script>x<y</script>1 < 2<b>c</b>d<br>e<!-- <i> --><title>t<u></title>", 8),
      "<p>a</p> 1 &lt; 2cd e t&lt;u> ");
  EXPECT_EQ(flattened_from("<p>a</p><script/>hidden</script>shown", 8), "<p>a</p> shown");
  const auto markdown = convert_html_to_markdown(flattened_from("<h1>Top</h1><ul><li>one<li>two</ul>", 12));
  ASSERT_TRUE(markdown.has_value());
  EXPECT_EQ(*markdown, "# Top\n\none two");
}

// A page the parser cannot build within its memory is read as its text;
// one whose text does not fit either fails with a sentence.
TEST(HtmlBound, APageOverItsMemoryBudgetIsReadAsText) {
  const std::string page = "<h1>Notes</h1>" + repeated("<p><b>bold</b> words</p>", 2'000);
  const auto whole = convert_html_to_markdown_within(page, 64u << 20);
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(whole->starts_with("# Notes\n\n**bold** words\n\n**bold**"));
  const auto text = convert_html_to_markdown_within(page, 256u << 10);
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_TRUE(text->starts_with("Notes bold words bold words")) << text->substr(0, 80);
  EXPECT_EQ(convert_html_to_markdown_within(page, 1024),
            std::unexpected("the page is too large for Plovern to read"));
}

// From a megabyte on, the bound is sought while the parser reads the page:
// a page within the caps is read whole, and one past them after a megabyte
// of ordinary content keeps that content's structure and its own words.
TEST(HtmlBound, ALargePageIsReadAsASmallOneIs) {
  const std::string part = "<h2>Talk</h2><p>Mira on <b>bridges</b>.</p>";
  const std::size_t parts = (1u << 20) / part.size() + 1;
  std::string expected;
  for (std::size_t i = 0; i < parts; ++i)
    expected += i ? "\n\n## Talk\n\nMira on **bridges**." : "## Talk\n\nMira on **bridges**.";
  EXPECT_EQ(convert_html_to_markdown(repeated(part, parts)), expected);
  const std::string past = repeated(part, parts) + repeated("<div>", 300) + "deep words" +
                           repeated("</div>", 300) + "<p>The last words.</p>";
  ASSERT_TRUE(first_past_caps(past, page_caps).has_value());
  EXPECT_EQ(convert_html_to_markdown(past), expected + "\n\ndeep words The last words.");
}

TEST(HtmlBound, AStoppedCallReadsNothing) {
  std::stop_source source;
  source.request_stop();
  const std::string page = "<p>" + repeated("words ", 100) + "</p>";
  EXPECT_EQ(convert_html_to_markdown(page, source.get_token()),
            std::unexpected("reading the page was stopped"));
  EXPECT_EQ(convert_html_to_markdown_start(page, 10, 16, source.get_token()),
            std::unexpected("reading the page was stopped"));
}

}  // namespace
}  // namespace plovern_lib::knowledge
