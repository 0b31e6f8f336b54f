// Reading a fetched page for a link reference, on hand-written pages: which
// meta key wins, how values are cleaned and capped, pictures made absolute,
// character references decoded, and what each media type keeps.
#include "desktop/unfurl/unfurl.h"

#include <gtest/gtest.h>

#include <random>

#include "desktop/knowledge/markdown.h"
#include "testing/text.h"
#include "unicode/unicode.h"
#include "url/url.h"

namespace plovern_lib::unfurl {
namespace {

using plovern_lib::testing::repeat;

plovern_core::url::Url address(std::string_view text) {
  auto url = plovern_core::url::parse(text);
  if (!url) throw std::runtime_error("not an address");
  return *url;
}

// A body long enough to be kept as the page's text.
const std::string page_words = repeat("Enough words to keep. ", 12);

std::string html_page(std::string_view head) {
  return "<html><head>" + std::string(head) + "</head><body><p>" + page_words + "</p></body></html>";
}

NewLink read_html(std::string_view head, std::string_view at = "https://www.acme.com/careers") {
  return read_page(address(at), "text/html", html_page(head), std::nullopt);
}

TEST(Unfurl, MetaPairsInThePagesOrder) {
  const auto pairs = read_page_meta(
      "<META Property=\"OG:Title\" CONTENT=\"One\">\n"
      "<meta\nname='description'\ncontent='Two &amp; three'>"
      "<meta content=\"no key\"><meta name=\"keyless-content\">"
      "<meta property=\"og:a\" name=\"og:b\" content=\"later key wins\">"
      "<meta name=\"og:b\" property=\"og:a\" content=\"later key wins again\">"
      "<meta charset=\"utf-8\"><metadata name=\"x\" content=\"not a meta element\">"
      "<meta name=\"pic\" content=\"a &lt;b&gt; &#233; &quot;q&quot;\">");
  const std::vector<MetaPair> expected = {
      {"og:title", "One"},       {"description", "Two & three"},      {"og:b", "later key wins"},
      {"og:a", "later key wins again"}, {"pic", "a <b> \u00e9 \"q\""},
  };
  EXPECT_EQ(pairs, expected);
  // The characters the HTML parser replaces are replaced in a plain value too.
  const std::vector<MetaPair> replaced = {{"c", "a\ufffdb \ufffd c\ufffd"}};
  EXPECT_EQ(read_page_meta("<meta name=\"c\" content=\"a\x14" "b \x0b c\xef\xbf\xbe\">"), replaced);
  EXPECT_TRUE(read_page_meta("<meta name=\"x\" content=\"unclosed").empty());
  EXPECT_TRUE(read_page_meta("").empty());
}

TEST(Unfurl, CleaningAndTheLengthCap) {
  EXPECT_EQ(clean_meta_value("  two\n\twords  "), "two words");
  EXPECT_EQ(clean_meta_value("\u00a0a\u2003b\u3000"), "a b");
  EXPECT_EQ(clean_meta_value(" \n\t "), std::nullopt);
  EXPECT_EQ(clean_meta_value(""), std::nullopt);
  // Counted in characters: 2,048 of two bytes each are kept, one more is not.
  EXPECT_EQ(clean_meta_value(repeat("\u00e9", 2'048)), repeat("\u00e9", 2'048));
  EXPECT_EQ(clean_meta_value(repeat("\u00e9", 2'049)), std::nullopt);
  EXPECT_EQ(clean_meta_value("a" + std::string(3'000, ' ') + "b"), "a b");
}

TEST(Unfurl, KeepingThePageText) {
  EXPECT_EQ(keep_page_text(repeat("a ", 199)), std::nullopt);
  EXPECT_EQ(keep_page_text("  " + repeat("a ", 200)), std::string(plovern_core::unicode::trim(repeat("a ", 200))));
  // A character outside the Basic Multilingual Plane counts as one.
  EXPECT_EQ(keep_page_text(repeat("\U0001F600", 200)), repeat("\U0001F600", 200));
  EXPECT_EQ(keep_page_text(repeat("\U0001F600", 600'000)), repeat("\U0001F600", 500'000));
  EXPECT_EQ(keep_page_text(std::string(199, 'x') + std::string(1'000, '\n')), std::nullopt);
}

TEST(Unfurl, MediaTypes) {
  const std::pair<std::optional<std::string>, std::string> rows[] = {
      {std::nullopt, "text/html"},
      {"text/html; charset=ISO-8859-1", "text/html"},
      {"  TEXT/Html  ", "text/html"},
      {"application/pdf", "application/pdf"},
      {"text/plain;\tcharset=utf-8", "text/plain"},
      {"text/caf\xc3\xa9", "text/html"},
      {"text/plain\x01", "text/html"},
      {"", ""},
  };
  for (const auto& [header, expected] : rows) EXPECT_EQ(page_media_type(header), expected) << header.value_or("none");
}

TEST(Unfurl, KeyPrecedence) {
  // og: first; a blank og:title falls to the title element, not twitter:title.
  auto link = read_html(
      "<title>The element</title><meta name=\"twitter:title\" content=\"Card\">"
      "<meta property=\"og:title\" content=\"Open graph\">");
  EXPECT_EQ(link.title, "Open graph");
  link = read_html(
      "<title>The element</title><meta property=\"og:title\" content=\"  \">"
      "<meta name=\"twitter:title\" content=\"Card\">");
  EXPECT_EQ(link.title, "The element");
  link = read_html("<title>The element</title><meta name=\"twitter:title\" content=\"Card\">");
  EXPECT_EQ(link.title, "Card");
  // The first element bearing the key wins.
  link = read_html(
      "<meta property=\"og:description\" content=\"First\"><meta property=\"og:description\" content=\"Second\">"
      "<meta name=\"description\" content=\"Plain\">");
  EXPECT_EQ(link.description, "First");
  link = read_html("<meta name=\"twitter:description\" content=\"Card\"><meta name=\"description\" content=\"Plain\">");
  EXPECT_EQ(link.description, "Plain");
  // An over-long description is dropped, not cut, and not replaced by the next key.
  link = read_html("<meta name=\"description\" content=\"" + std::string(3'000, 'd') +
                   "\"><meta name=\"twitter:description\" content=\"Card\">");
  EXPECT_EQ(link.description, std::nullopt);
  link = read_html("<meta property=\"og:image:url\" content=\"/b.png\"><meta name=\"twitter:image\" content=\"/c.png\">");
  EXPECT_EQ(link.image_url, "https://www.acme.com/b.png");
}

TEST(Unfurl, SiteFromTheHostOrThePage) {
  EXPECT_EQ(read_html("<meta name=\"x\" content=\"y\">", "https://www.www.acme.com/").site, "acme.com");
  EXPECT_EQ(read_html("<meta property=\"og:site_name\" content=\" Acme  Careers \">").site, "Acme Careers");
  EXPECT_EQ(read_html("<meta property=\"og:site_name\" content=\" \">").site, "acme.com");
  EXPECT_EQ(read_html("", "http://blog.acme.com:8080/a").site, "blog.acme.com");
}

TEST(Unfurl, PicturesMadeAbsoluteOrDropped) {
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"/pictures/a.png", "https://www.acme.com/pictures/a.png"},
      {"a.png", "https://www.acme.com/jobs/a.png"},
      {"//cdn.acme.com/a.png", "https://cdn.acme.com/a.png"},
      {"http://other.example/b.jpg", "http://other.example/b.jpg"},
      {"data:image/png;base64,AAAA", std::nullopt},
      {"ftp://files.acme.com/a.png", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& [given, expected] : rows)
    EXPECT_EQ(read_html("<meta property=\"og:image\" content=\"" + given + "\">", "https://www.acme.com/jobs/open").image_url,
              expected)
        << given;
}

TEST(Unfurl, CharacterReferencesInValues) {
  const auto link = read_html(
      "<meta property=\"og:title\" content=\"Fish &amp; Chips &#x2014; &eacute;t&eacute;\">"
      "<meta property=\"og:description\" content=\"&lt;b&gt;bold&lt;/b&gt;\">");
  EXPECT_EQ(link.title, "Fish & Chips \u2014 \u00e9t\u00e9");
  EXPECT_EQ(link.description, "<b>bold</b>");
}

TEST(Unfurl, EachMediaTypeKeepsItsOwn) {
  const auto at = address("https://acme.com/a");
  const std::string body = html_page("<title>T</title><meta name=\"description\" content=\"D\">");
  // HTML and XHTML: everything; text: the page alone; anything else: the
  // address, the site and the note.
  auto html = read_page(at, "application/xhtml+xml", body, "  why \n");
  EXPECT_EQ(html.url, "https://acme.com/a");
  EXPECT_EQ(html.title, "T");
  EXPECT_EQ(html.description, "D");
  EXPECT_EQ(html.note, "why");
  ASSERT_TRUE(html.page);
  EXPECT_EQ(*html.page, std::string(plovern_core::unicode::trim(page_words)));
  auto text = read_page(at, "text/markdown", "# T\n\n" + page_words + "\xff", std::nullopt);
  EXPECT_EQ(text.title, std::nullopt);
  EXPECT_EQ(text.page, "# T\n\n" + page_words + "\ufffd");
  const NewLink bare{"https://acme.com/a", std::nullopt, "acme.com", std::nullopt, std::nullopt, std::nullopt, "n"};
  EXPECT_EQ(read_page(at, "application/pdf", "%PDF-1.4", "n"), bare);
  EXPECT_EQ(read_page(at, "", body, "n"), bare);
  // A sign-in wall: nothing of the body is read.
  EXPECT_EQ(read_page(at, std::nullopt, body, "n"), bare);
  EXPECT_EQ(read_page(at, std::nullopt, {}, "   ").note, std::nullopt);
}

TEST(Unfurl, APageWithoutMetaKeepsItsTextAndTitle) {
  const auto link = read_html("<title> Only\n a title </title>");
  EXPECT_EQ(link.title, "Only a title");
  EXPECT_EQ(link.site, "acme.com");
  EXPECT_EQ(link.image_url, std::nullopt);
  EXPECT_EQ(link.description, std::nullopt);
  EXPECT_TRUE(link.page);
}

// A leading part's Markdown is the whole page's start: the whole answer, or
// a leading part of it with at least `chars` characters. Counts the
// leading parts in `parts`.
void expect_start_of_whole(std::string_view html, std::size_t chars, std::size_t first_read, int& parts) {
  const auto whole = knowledge::convert_html_to_markdown(html);
  const auto start = knowledge::convert_html_to_markdown_start(html, chars, first_read);
  ASSERT_TRUE(whole && start);
  if (*start == *whole) return;
  ++parts;
  EXPECT_TRUE(whole->starts_with(*start)) << html << "\nread " << first_read << "\n" << *start;
  EXPECT_GE(plovern_core::unicode::count_chars(*start), chars) << html;
}

TEST(Unfurl, OutOfRangeCharacterReferencesReadAsReplacements) {
  // The parser gives ill-formed bytes for these; the kept text holds U+FFFD.
  const std::string words = " " + page_words;
  for (const std::string_view reference : {"&#xD8003999999999999999999999999999999", "&#99999999999999999999;"}) {
    const std::string html = "<body><p>" + std::string(reference) + words + "<a href=\"/" + std::string(reference) +
                             "\">l</a><pre>" + std::string(reference) + "</pre>";
    const auto link = read_page(address("https://acme.com/"), "text/html", html, std::nullopt);
    ASSERT_TRUE(link.page) << reference;
    EXPECT_TRUE(plovern_core::unicode::is_valid_utf8(*link.page)) << reference;
    EXPECT_TRUE(link.page->starts_with("\ufffd")) << reference;
  }
}

TEST(Unfurl, ALongPageKeepsTheWholeConversionsStart) {
  // Kept text past the cap, on a page whose body is wrapped in open
  // containers, as most pages are: only its start is converted.
  std::string html = "<html><head><title>Long</title></head>\n<body>\n<div id=\"app\">\n<main>\n<p>Lead</p>\n";
  const std::string paragraph = "<p>Caf\u00e9 <b>bold</b> and <a href=\"/x\">a link</a> \U0001F600 words.</p>\n";
  while (html.size() < 4 * first_page_read) html += paragraph;
  html += "</main></div></body></html>";
  const auto whole = knowledge::convert_html_to_markdown(html);
  ASSERT_TRUE(whole);
  const auto start = knowledge::convert_html_to_markdown_start(html, longest_kept_text, first_page_read);
  ASSERT_TRUE(start);
  EXPECT_LT(start->size(), whole->size() / 2);
  EXPECT_TRUE(whole->starts_with(*start));
  const auto link = read_page(address("https://acme.com/long"), "text/html", html, std::nullopt);
  ASSERT_TRUE(link.page);
  EXPECT_EQ(*link.page, plovern_core::unicode::first_chars(*whole, longest_kept_text));
  EXPECT_EQ(link.title, "Long");
}

TEST(Unfurl, LeadingPartsThatTheRestChanges) {
  // Pages where later markup moves or re-wraps what came before: content
  // moved in front of an open table, misnested formatting, a frameset
  // taking the body away, constructs cut in two, text holding "<".
  const std::string words = repeat("word ", 8);
  const std::string rows[] = {
      "<body><p>" + words + "</p><table><tr><td>cell " + words + "</td></tr>stray " + words + "<p>more</p></table>",
      "<body><div><p>" + words + "</p><table><tr><td>x</td></tr>moved " + words + "</table></div>after",
      "<body>lead <table>foster " + words + "<tr><td>c</td></tr>again " + words + "</table>",
      "<body><b>bold " + words + "<p>para " + words + "</b>tail " + words + "</p>",
      "<body><div><b>" + words + "<div>inner " + words + "</b>" + words + "</div></div>",
      "<body><a href=\"/a\">" + words + "<div>" + words + "<a href=\"/b\">second</a>" + words + "</div>",
      "<body><i>" + words + "<p>" + words + "<i>" + words + "<p>" + words + "</i></i>" + words,
      "<body>" + repeat("<a href=\"/a\"></a>", 20) + "<frameset><frame src=\"x\"></frameset>",
      "<body><div><p>" + words + "<!-- a <b> comment " + words + " -->" + words + "</p></div>",
      "<body><div><p>" + words + "</p><script>if (a<b) x = '<p>" + words + "';</script><p>" + words + "</p></div>",
      "<body><p>" + words + " 1 < 2 &amp &not " + words + "&notin; a<b</p><p>" + words + "</p>",
      "<body><pre>" + words + "\n\n  " + words + "</pre><ul><li>" + words + "<li>" + words + "</ul>" + words,
      "<body><div><span>" + words + "<span>" + words + "</span>" + words + "</span><p>" + words + "</div>",
      "<body><textarea>" + words + "<p>" + words + "</textarea><p>" + words,
      "<body><p title=\"a<b\">" + words + "</p><p title='c<d'>" + words + "</p>" + words,
      "<body><table><tr><td>" + words + "</table><p>" + words + "</p><table><td>" + words + "</td>x<b>y</table>",
      "<html><head><title>t</title></head>  <body>" + words + "</body></html>after " + words + "<p>" + words,
      "<body><math><mi>" + words + "</mi><![CDATA[" + words + "<p>]]></math><p>" + words,
      "<body><blockquote><p>" + words + "</p><p>" + words + "</p></blockquote><h2>" + words + "</h2>",
      "lead &amp; text<body><div><main><p>" + words + "</p><p>" + words + "</p></main></div>",
      "<body>\n<div>\n<p>" + words + "</p>\n<p>" + words + "</p>\n<div>" + words + "</div></div>",
  };
  // Each followed by as much again, so that the first piece read may end
  // anywhere in it.
  std::size_t read_in_part = 0;
  for (const auto& row : rows) {
    const std::string html = row + repeat("<p>tail</p>", row.size() / 11 + 1);
    int parts = 0;
    for (std::size_t read = 1; read <= html.size(); ++read)
      for (const std::size_t chars : {std::size_t{1}, std::size_t{20}, std::size_t{60}}) {
        expect_start_of_whole(html, chars, read, parts);
        if (::testing::Test::HasFailure()) return;
      }
    if (parts) ++read_in_part;
    // A frameset keeps the page whole.
    if (html.find("<frameset>") != std::string::npos) {
      EXPECT_EQ(parts, 0);
    }
  }
  EXPECT_GE(read_in_part, std::size(rows) - 3);
}

TEST(Unfurl, LeadingPartsOfMixedPages) {
  // Pages strung together from pieces that open, close and misnest
  // elements, read from every place.
  const std::string_view pieces[] = {
      "<div>", "</div>", "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<a href=\"/l\">", "</a>", "<table>",
      "</table>", "<tr>", "<td>", "</td>", "text ", "more words ", "1 < 2 ", "&amp; ", "<ul>", "<li>", "</ul>",
      "<span>", "</span>", "<br>", "<h3>", "</h3>", "<!-- c -->", "<script>x<y</script>", "<pre>", "</pre>",
      "<blockquote>", "</blockquote>", "<section>", "</section>", "<select><option>o", "</select>", "<form>",
      "</form>", "<font>", "</font>", "<nobr>", "<code>", "</code>", "<img src=\"i\">", "<hr>", "<caption>",
      "<template>", "</template>", "</body>", "<body>", "<svg>", "</svg>", "<frameset>", "<th>", "<dl><dt>",
  };
  std::mt19937 random(50);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  int parts = 0;
  for (int page = 0; page < 150; ++page) {
    std::string html = "<body>";
    for (int i = 0; i < 40; ++i) html += pieces[pick(random)];
    for (std::size_t read = 1; read <= html.size(); read += 3) {
      expect_start_of_whole(html, 10, read, parts);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(parts, 100);
}

}  // namespace
}  // namespace plovern_lib::unfurl
