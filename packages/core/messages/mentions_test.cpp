#include "messages/mentions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "unicode/unicode.h"

namespace plovern_core::messages {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PlainMentions, ReplacesWellFormedMentionsByTheirLabels) {
  struct Row {
    std::string_view text, plain;
  };
  const Row rows[] = {
      {"See @[Why we hire slowly](idea:i1) first", "See Why we hire slowly first"},
      {"@[Q3 deck.pdf](file:0)", "Q3 deck.pdf"},
      {"no mentions at all", "no mentions at all"},
      {"", ""},
      // Escapes in the label.
      {"@[a\\]b](idea:i1)", "a]b"},
      {"@[x\\\\y](idea:i1)", "x\\y"},
      {"@[\\x](idea:i1)", "x"},
      {"@[](idea:i1)x", "x"},
      // Kinds: lower-case letters and "-", starting with a letter; any kind.
      {"@[x](status-page:p1)", "x"},
      {"@[x](file:0)", "x"},
      {"@[x](a-:b)", "x"},
      // Each of these is left unchanged.
      {"@[x](Idea:i1)", "@[x](Idea:i1)"},
      {"@[x](a1:b)", "@[x](a1:b)"},
      {"@[x](-a:b)", "@[x](-a:b)"},
      {"@[x](:i1)", "@[x](:i1)"},
      {"@[x](idea:)", "@[x](idea:)"},
      {"@[x](idea)", "@[x](idea)"},
      {"@[x](idea:a b)", "@[x](idea:a b)"},
      {"@[x](idea:a\u00A0b)", "@[x](idea:a\u00A0b)"},
      {"@[x](idea:a\u3000b)", "@[x](idea:a\u3000b)"},
      {"@[x](idea:a\nb)", "@[x](idea:a\nb)"},
      {"@[x] (idea:i1)", "@[x] (idea:i1)"},
      {"@[x](idea:i1", "@[x](idea:i1"},
      {"@[", "@["},
      {"a @[ b", "a @[ b"},
      {"@[x]", "@[x]"},
      {"@[x](", "@[x]("},
      {"@[x\\", "@[x\\"},
      // An escaped "]" leaves the label open to the end of the text.
      {"@[x\\](idea:i1)", "@[x\\](idea:i1)"},
      // A failed candidate is read again as text; later mentions are found.
      {"@[a](bad) @[b](idea:i1)", "@[a](bad) b"},
      {"@[@[b](idea:i1)", "@[b"},
      // An escaped "]" lets the label run on to the next "]".
      {"@[a\\](x) @[b](idea:i1)", "a](x) @[b"},
      {"@[a](x @[b](idea:i1)", "@[a](x b"},
      // The target runs to the first ")" after it.
      {"@[x](idea:i1))", "x)"},
      {"@[x](idea:a:b(c)", "x"},
      // A label may span lines.
      {"@[two\nlines](idea:i1)", "two\nlines"},
      // Several in a row, and ill-formed bytes copied through.
      {"@[a](idea:1)@[b](idea:2)", "ab"},
      {"\xFF@[\xFE](idea:\xFD)\xFC", "\xFF\xFE\xFC"},
      {"@@[x](idea:i1)", "@x"},
      {"[@[x](idea:i1)]", "[x]"},
  };
  for (const auto& row : rows) EXPECT_EQ(plain_mentions(row.text), row.plain) << row.text;
}

TEST(PlainMentions, StaysLinearOnUnclosedMentions) {
  // Each of these would take quadratic time if every "@[" read to the end.
  const std::size_t n = 50'000;
  const std::string unclosed = repeat("@[", n);
  EXPECT_EQ(plain_mentions(unclosed), unclosed);
  const std::string no_paren = repeat("@[a](k:", n);
  EXPECT_EQ(plain_mentions(no_paren), no_paren);
  const std::string long_target = repeat("@[a](k:", n) + ")";
  EXPECT_EQ(plain_mentions(long_target), "a");
  const std::string spaced_target = repeat("@[a](k: ", n) + ")";
  EXPECT_EQ(plain_mentions(spaced_target), spaced_target);
  const std::string escapes = "@[" + repeat("\\]", n);
  EXPECT_EQ(plain_mentions(escapes), escapes);
  const std::string nested = repeat("@[", n) + "x](idea:1)";
  EXPECT_EQ(plain_mentions(nested), repeat("@[", n - 1) + "x");
  const std::string many = repeat("@[ab](idea:1) ", n);
  EXPECT_EQ(plain_mentions(many), repeat("ab ", n));
}

TEST(TitleOfText, OneTrimmedLineOfAtMostSixtyCharacters) {
  struct Row {
    std::string text, title;
  };
  const std::string sentence =
      "Hiring is a team sport, and every person in the company has a part to play in it.";
  const Row rows[] = {
      {"\n\n  Hiring is a team sport.  \nsecond line", "Hiring is a team sport."},
      {" \n \n  ", ""},
      {"", ""},
      {sentence, "Hiring is a team sport, and every person in the company has\u2026"},
      {repeat("x", 70), repeat("x", 60) + "\u2026"},
      {repeat("x", 60), repeat("x", 60)},
      {repeat("é", 61), repeat("é", 60) + "\u2026"},
      // Counted after the mentions are made plain.
      {"@[Why we hire slowly](idea:i1)" + repeat("x", 42), "Why we hire slowly" + repeat("x", 42)},
      {"@[Why we hire slowly](idea:i1)" + repeat("x", 43), "Why we hire\u2026"},
      // A word that ends at the 60th character is cut all the same.
      {repeat("a", 10) + " " + repeat("b", 49) + " tail", repeat("a", 10) + "\u2026"},
      // Only U+0020 is a place to cut; other white space is not.
      {repeat("a", 30) + "\u3000" + repeat("b", 40), repeat("a", 30) + "\u3000" + repeat("b", 29) + "\u2026"},
      // Spaces before the cut are trimmed.
      {repeat("a", 10) + "   " + repeat("b", 60), repeat("a", 10) + "\u2026"},
      {"first\r\nsecond", "first"},
      {"  padded line\t\r\nnext", "padded line"},
      {"one\rline", "one\rline"},
      {"@[two\nlines](idea:i1) after", "two"},
      {"\u2003\u00A0Title\u2028", "Title"},
  };
  for (const auto& row : rows) EXPECT_EQ(title_of_text(row.text), row.title) << row.text;
  EXPECT_EQ(unicode::count_chars(title_of_text(repeat("x", 70))), 61u);
}

}  // namespace
}  // namespace plovern_core::messages
