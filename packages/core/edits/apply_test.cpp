/*
 * Runs `edit_text` over a table of small texts, then over large ones. Each row of the table gives
 * a text, its edits, and either the result or the exact sentence of refusal; one loop checks them,
 * so a new case is just a new row. The large inputs reach what small rows can't: thousands of
 * places changed by one edit, and a search that nearly matches at every start.
 */
#include "edits/apply.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"

namespace plovern_core::edits {
namespace {

Line S(std::string t) { return Line::same(std::move(t)); }
Line R(std::string t) { return Line::removed(std::move(t)); }
Line A(std::string t) { return Line::added(std::move(t)); }

// `want` holds either the edited text with its hunks or the whole error sentence, so rewording a
// message in `edit_text` means changing its rows here too.
struct Row {
  std::string_view what;
  std::string text;
  std::vector<Edit> edits;
  std::expected<EditedText, std::string> want;
};

EditedText ok(std::string text, std::vector<Hunk> hunks) { return {std::move(text), std::move(hunks)}; }

TEST(EditText, AppliesEditsAndDescribesHunks) {
  const std::string empty_first = "Edit 1's old text is empty, but the text isn't: name the piece to change.";
  const Row rows[] = {
      {"no edits", "abc", {}, ok("abc", {})},
      {"writing an empty text", "", {{"", "two\nwords"}}, ok("two\nwords", {{1, {A("two"), A("words")}}})},
      {"empty into empty", "", {{"", ""}}, ok("", {})},
      {"empty old on a text", "x", {{"", "y"}}, std::unexpected(empty_first)},
      {"empty old as the third edit", "ab", {{"a", "c"}, {"b", "d"}, {"", "e"}},
       std::unexpected("Edit 3's old text is empty, but the text isn't: name the piece to change.")},
      {"no overlap", "aaa", {{"aa", "b"}}, ok("ba", {{1, {R("aaa"), A("ba")}}})},
      {"missing", "abc", {{"x", "y"}},
       std::unexpected("Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands.")},
      {"case counts", "abc", {{"B", "y"}},
       std::unexpected("Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands.")},
      {"twice without all", "word and word", {{"word", "x"}},
       std::unexpected("Edit 1's old text is in it 2 times: give more of the text around it, or set all.")},
      {"twice with all", "word and word", {{"word", "x", true}},
       ok("x and x", {{1, {R("word and word"), A("word and x")}}, {1, {R("word and x"), A("x and x")}}})},
      {"once with all", "a b", {{"b", "c", true}}, ok("a c", {{1, {R("a b"), A("a c")}}})},
      {"text an earlier edit put in", "abc", {{"b", "xyz"}, {"y", "Y"}},
       ok("axYzc", {{1, {R("abc"), A("axyzc")}}, {1, {R("axyzc"), A("axYzc")}}})},
      {"the same old and new", "abc", {{"b", "b"}}, ok("abc", {})},
      {"the same, but missing", "abc", {{"x", "x"}},
       std::unexpected("Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands.")},
      {"the same, but twice", "bb", {{"b", "b"}},
       std::unexpected("Edit 1's old text is in it 2 times: give more of the text around it, or set all.")},
      {"a failed edit drops the earlier ones", "abc", {{"a", "x"}, {"q", "r"}},
       std::unexpected("Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands.")},
      {"context of two lines", "a\nb\nc\nd\ne\nf\ng", {{"d", "x"}},
       ok("a\nb\nc\nx\ne\nf\ng", {{2, {S("b"), S("c"), R("d"), A("x"), S("e"), S("f")}}})},
      {"first line", "a\nb\nc", {{"a", "x"}}, ok("x\nb\nc", {{1, {R("a"), A("x"), S("b"), S("c")}}})},
      {"line ten", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", {{"10", "x"}},
       ok("1\n2\n3\n4\n5\n6\n7\n8\n9\nx\n11", {{8, {S("8"), S("9"), R("10"), A("x"), S("11")}}})},
      {"a final line feed", "a\nb\n", {{"b", "c"}}, ok("a\nc\n", {{1, {S("a"), R("b"), A("c")}}})},
      {"carriage returns", "a\r\nb\r\nc", {{"b", "x"}},
       ok("a\r\nx\r\nc", {{1, {S("a"), R("b\r"), A("x\r"), S("c")}}})},
      {"a piece that ends with its line feed", "a\nb\nc\n", {{"b\n", ""}},
       ok("a\nc\n", {{1, {S("a"), R("b"), R("c"), A("c")}}})},
      {"the whole text taken out", "a\nb", {{"a\nb", ""}}, ok("", {{1, {R("a"), R("b"), A("")}}})},
      {"a line break put in", "ab", {{"a", "a\n"}}, ok("a\nb", {{1, {R("ab"), A("a"), A("b")}}})},
      {"in the middle of a line", "one two three", {{"two", "2"}}, ok("one 2 three", {{1, {R("one two three"), A("one 2 three")}}})},
      {"places a line apart overlap", "a\nb\na", {{"a", "x", true}},
       ok("x\nb\nx", {{1, {S("a"), S("b"), R("a"), A("x")}}, {1, {R("a"), A("x"), S("b"), S("x")}}})},
      {"sorted by line, stable", "1\n2\n3\n4\n5\n6", {{"5", "five"}, {"1", "one"}},
       ok("one\n2\n3\n4\nfive\n6", {{1, {R("1"), A("one"), S("2"), S("3")}}, {3, {S("3"), S("4"), R("5"), A("five"), S("6")}}})},
      {"a multibyte piece", "héllo wörld", {{"ö", "o"}}, ok("héllo world", {{1, {R("héllo wörld"), A("héllo world")}}})},
  };
  for (const auto& row : rows) {
    const auto got = edit_text(row.text, row.edits);
    // A refused row has to end its pass here: `row.want->text` further down would read a value
    // that isn't there.
    if (!row.want) {
      ASSERT_FALSE(got) << row.what;
      EXPECT_EQ(got.error(), row.want.error()) << row.what;
      continue;
    }
    ASSERT_TRUE(got) << row.what << ": " << got.error();
    EXPECT_EQ(got->text, row.want->text) << row.what;
    // One comparison covers the starts, kinds, texts and order of the hunks, and a mismatch prints
    // both sides as JSON.
    EXPECT_EQ(json::to_text(Edited{got->hunks}), json::to_text(Edited{row.want->hunks})) << row.what;
  }
}

TEST(EditText, ManyPlacesStayLinear) {
  // Thousands of lines, each with one place: every hunk is a few lines, and
  // the whole runs in time linear in the text.
  std::string text;
  // `line x` holds a single `x`, so 5,000 lines give 5,000 places and one hunk for each.
  for (int i = 0; i < 5'000; ++i) text += "line x\n";
  const auto got = edit_text(text, {{"x", "y", true}});
  ASSERT_TRUE(got);
  // A wrong count stops the test before `front`, `back` and `hunks[4]` rely on it.
  ASSERT_EQ(got->hunks.size(), 5'000u);
  EXPECT_EQ(got->hunks.front().line, 1u);
  EXPECT_EQ(got->hunks.back().line, 4'998u);
  // The last hunk has four lines only: the final line feed doesn't open another line, so no
  // context follows the change.
  EXPECT_EQ(json::to_text(Edited{{got->hunks.back()}}),
            R"({"hunks":[{"line":4998,"lines":[{"kind":"same","text":"line x"},{"kind":"same","text":"line x"},)"
            R"({"kind":"removed","text":"line x"},{"kind":"added","text":"line y"}]}]})");
  // The hunk of line 5 was made after those below it had been replaced, and
  // before those above it were.
  EXPECT_EQ(json::to_text(Edited{{got->hunks[4]}}),
            R"({"hunks":[{"line":3,"lines":[{"kind":"same","text":"line x"},{"kind":"same","text":"line x"},)"
            R"({"kind":"removed","text":"line x"},{"kind":"added","text":"line y"},)"
            R"({"kind":"same","text":"line y"},{"kind":"same","text":"line y"}]}]})");
  // A piece that almost matches everywhere.
  const std::string as(100'000, 'a');
  std::vector<Edit> almost(1);
  // At each of 95,000 starts, 5,000 letters match before the `b` fails: about 475 million
  // comparisons for a search that begins anew every time.
  almost[0].old_text.assign(5'000, 'a').push_back('b');
  const auto missing = edit_text(as, almost);
  ASSERT_FALSE(missing);
}

}  // namespace
}  // namespace plovern_core::edits
