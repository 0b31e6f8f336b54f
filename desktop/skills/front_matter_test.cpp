// SKILL.md front matter: what each form reads as, and the sentence for each
// fault, in the order they are found.
#include "desktop/skills/front_matter.h"

#include <gtest/gtest.h>

#include "testing/text.h"

namespace plovern_lib::skills {
namespace {

// One input and the single line it must come to. `what` only labels a failing row.
struct FrontRow {
  const char* what;
  std::string text;
  std::string expect;  // "name|description|license|compatibility" or the error
};

// Flattens a result to one string so that good and bad outcomes share a table column. An absent
// licence or compatibility note shows as `-`, which makes an empty value and a missing key look
// alike, just as the parser treats them. The instructions aren't shown; the next test covers
// those.
std::string shown(const Result<SkillDocument>& r) {
  if (!r) return "error: " + r.error();
  const auto& f = r->front;
  return f.name + "|" + f.description + "|" + f.license.value_or("-") + "|" + f.compatibility.value_or("-");
}

std::string md(std::string body) { return "---\n" + body + "---\nDo it.\n"; }

// Compares whole error sentences, so changing a word in the parser's messages means changing the
// rows here. Several rows hold two faults at once to pin down which is reported first: the 65
// capitals break both the length and the letter rule, and expect the length sentence.
TEST(SkillFrontMatter, ReadsEveryFormAndNamesEveryFault) {
  using plovern_lib::testing::repeat;
  const std::vector<FrontRow> front_rows = {
      {"plain", md("name: pdf\ndescription: Reads PDFs.\n"), "pdf|Reads PDFs.|-|-"},
      {"BOM and CRLF", "\xEF\xBB\xBF---\r\nname: pdf\r\ndescription: Reads PDFs.\r\n---\r\nDo it.\r\n",
       "pdf|Reads PDFs.|-|-"},
      {"dashes then spaces", "---  \nname: a\ndescription: d\n---   \n", "a|d|-|-"},
      {"a space before the dashes", " ---\nname: a\n---\n",
       "error: SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {"never ends", "---\nname: a\n", "error: SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"empty front matter", "---\n---\n", "error: SKILL.md: give the skill a name"},
      {"double-quoted name", md("name: \"pdf\"\ndescription: d\n"), "pdf|d|-|-"},
      {"single-quoted key", md("'name': pdf\ndescription: d\n"), "pdf|d|-|-"},
      {"key ending in a colon", md("name:\n  - x\ndescription: d\n"), "error: SKILL.md's `name` must be text"},
      {"capital name", md("name: PDF\ndescription: d\n"),
       "error: SKILL.md: a skill's name is lower-case letters, digits and hyphens, like pdf-processing: \"PDF\" is not"},
      {"65 wrong characters", md("name: " + repeat("A", 65) + "\ndescription: d\n"),
       "error: SKILL.md: a skill's name is at most 64 characters"},
      {"hyphen first", md("name: -a\ndescription: d\n"),
       "error: SKILL.md: a skill's name doesn't start or end with a hyphen"},
      {"two hyphens", md("name: a--b\ndescription: d\n"), "error: SKILL.md: a skill's name has no two hyphens in a row"},
      {"no description", md("name: a\n"), "error: SKILL.md: describe what the skill does and when to use it"},
      {"comment after a space", md("name: a\ndescription: Uses C# # a remark\n"), "a|Uses C#|-|-"},
      {"comment lines", md("# note\nname: a # the name\ndescription: d\n"), "a|d|-|-"},
      {"plain with a blank line", md("name: a\ndescription: one\n  two\n\n  three\n"), "a|one two\nthree|-|-"},
      {"indented comment line breaks", md("name: a\ndescription: one\n  # x\n  two\n"), "a|one\ntwo|-|-"},
      {"indented text under nothing is a mapping", md("name: a\ndescription:\n  plain text\n"),
       "error: SKILL.md's `description` must be text"},
      {"folded block", md("name: a\ndescription: >\n  one\n  two\n\n  three\n"), "a|one two\nthree|-|-"},
      {"folded with chomping", md("name: a\ndescription: >-2 # c\n  one\n"), "a|one|-|-"},
      {"literal block", md("name: a\ndescription: |\n    one\n      two\n    three\n"), "a|one\n  two\nthree|-|-"},
      {"block text on its line", md("name: a\ndescription: | one\n"),
       "error: SKILL.md's `description`: a `|` or `>` block starts on the line after it"},
      {"unclosed flow list on an unused key", md("name: a\ntags: [x, y\ndescription: d\n"),
       "error: SKILL.md's `tags`: a `[…]` list never closes"},
      {"flow list over lines", md("name: a\ntags: [x,\n  \"y, z\", 'w']\ndescription: d\n"), "a|d|-|-"},
      {"flow list with an open quote", md("name: a\ntags: [\"x]\ndescription: d\n"),
       "error: SKILL.md's `tags`: its quotes never close"},
      {"flow list as a field", md("name: a\ndescription: [x]\n"), "error: SKILL.md's `description` must be text"},
      {"mapping as a field", md("name: a\ndescription: {x: 1}\n"), "error: SKILL.md's `description` must be text"},
      {"block list", md("name: a\nallowed:\n  - x\n  # c\n  - y\ndescription: d\n"), "a|d|-|-"},
      {"empty licence", md("name: a\ndescription: d\nlicense:\n"), "a|d|-|-"},
      {"quoted empty licence", md("name: a\ndescription: d\nlicense: \"\"\ncompatibility: Python 3\n"),
       "a|d|-|Python 3"},
      {"escapes", md("name: a\ndescription: \"x\\ty\\n\\u00e9\\u+041\\\"\\\\\\q\"\n"), "a|x\ty\n\xC3\xA9" "A\"\\q|-|-"},
      {"a bad escape number", md("name: a\ndescription: \"\\uzzzz\"\n"), "a|\xEF\xBF\xBD|-|-"},
      {"a surrogate escape", md("name: a\ndescription: \"\\ud800\"\n"), "a|\xEF\xBF\xBD|-|-"},
      {"single quotes doubled", md("name: a\ndescription: 'it''s # not a comment'\n"), "a|it's # not a comment|-|-"},
      {"quoted over lines", md("name: a\ndescription: \"one\n  two\"\n"), "a|one two|-|-"},
      {"after the closing quote", md("name: \"a\" b\ndescription: d\n"),
       "error: SKILL.md's `name`: it goes on after its closing quote:  b"},
      {"comment after the closing quote", md("name: \"a\" # c\ndescription: d\n"), "a|d|-|-"},
      {"quotes never close", md("name: a\ndescription: \"open\n"),
       "error: SKILL.md's `description`: its quotes never close"},
      {"twice", md("name: a\nname: a\ndescription: d\n"), "error: SKILL.md's frontmatter gives `name` twice"},
      {"indented under no key", md("  name: a\n"), "error: line 2 of SKILL.md's frontmatter is indented, under no key"},
      {"no key line", md("name: a\ndescription: d\njust words\n"),
       "error: line 4 of SKILL.md's frontmatter is no `key: value`: just words"},
      {"key with a space", md("name: a\nmy key: x\n"),
       "error: line 3 of SKILL.md's frontmatter is no `key: value`: my key: x"},
      {"key of quotes only", md("'': x\n"), "error: line 2 of SKILL.md's frontmatter is no `key: value`: '': x"},
      {"lines before errors: framing first", "---\n  x\n", "error: SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"description of 1024", md("name: a\ndescription: " + repeat("\xC3\xA9", 1024) + "\n"),
       "a|" + repeat("\xC3\xA9", 1024) + "|-|-"},
      {"description of 1025", md("name: a\ndescription: " + repeat("d", 1025) + "\n"),
       "error: SKILL.md: a skill's description is at most 1024 characters"},
      {"licence of 201", md("name: a\ndescription: d\nlicense: " + repeat("l", 201) + "\n"),
       "error: SKILL.md: a skill's license is at most 200 characters"},
      {"compatibility of 501", md("name: a\ndescription: d\ncompatibility: " + repeat("c", 501) + "\n"),
       "error: SKILL.md: a skill's compatibility note is at most 500 characters"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run lists every failing row by its label.
  for (const auto& row : front_rows) EXPECT_EQ(shown(parse_skill_front_matter(row.text)), row.expect) << row.what;
}

// Covers the part that the table leaves out: where the instructions begin and what is kept in
// them.
TEST(SkillFrontMatter, InstructionsFollowTheLineFeedsAfterTheClosingLine) {
  // The two empty lines after the closing `---` go, while the line of two spaces further down
  // stays, as does the missing line feed at the end.
  const auto doc = parse_skill_front_matter("---\nname: a\ndescription: d\n---\n\n\nFirst.\n  \nLast");
  // Stops the test on a failed parse, since reading through `doc` is only valid when it holds a
  // document.
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->instructions, "First.\n  \nLast");
  // A line of two spaces isn't an empty line: stripping stops at the first character that is no
  // line feed, so the spaces survive.
  const auto spaced = parse_skill_front_matter("---\nname: a\ndescription: d\n---\n  \nx");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->instructions, "  \nx");
  // Line ends are evened out before the text is split, so the empty CRLF line counts as a line
  // feed and is stripped, and the break between x and y comes out as a single line feed.
  const auto crlf = parse_skill_front_matter("\xEF\xBB\xBF---\r\nname: a\r\ndescription: d\r\n---\r\n\r\nx\r\ny");
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->instructions, "x\ny");
}

// Tests the yes-or-no check by itself; the table above reaches the same rules through the parser's
// separate sentences.
TEST(SkillFrontMatter, SkillNames) {
  // A single character, an inner hyphen, and digits beside letters and after a hyphen.
  for (const char* good : {"a", "pdf-processing", "x1-2"}) EXPECT_TRUE(is_valid_skill_name(good)) << good;
  // Includes names with a meaning in file paths, such as `..`, `a/b` and `.cache`. They need no
  // rule of their own: dots and slashes of either kind are outside the allowed characters.
  for (const char* bad : {"", "..", "a/b", "a\\b", "-a", "a-", "a--b", "A", ".cache"})
    EXPECT_FALSE(is_valid_skill_name(bad)) << bad;
  // One more than max_skill_name_chars, with every character allowed, so only the length can
  // refuse it.
  EXPECT_FALSE(is_valid_skill_name(std::string(65, 'a')));
}

}  // namespace
}  // namespace plovern_lib::skills
