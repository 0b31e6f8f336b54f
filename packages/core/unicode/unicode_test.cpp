#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plovern_core::unicode {
namespace {

TEST(Unicode, WhiteSpaceIsTheWhiteSpaceProperty) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u2005',
                     U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  // Zero-width space, BOM, the Mongolian vowel separator and controls are not.
  for (char32_t c : {U'\u200B', U'\uFEFF', U'\u180E', U'\u0000', U'\u001F', U'x', U'\u00AD'})
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(Unicode, Trim) {
  struct Case {
    std::string_view in, both, start, end;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"  ", "", "", ""},
      {"\t a b \n", "a b", "a b \n", "\t a b"},
      {"\u3000\u00A0x\u2028\u0085", "x", "x\u2028\u0085", "\u3000\u00A0x"},
      {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},
      // Ill-formed bytes are kept, never taken for white space.
      {" \xFF ", "\xFF", "\xFF ", " \xFF"},
      {"\xE3\x80 ", "\xE3\x80", "\xE3\x80 ", "\xE3\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.in), c.both) << c.in;
    EXPECT_EQ(trim_start(c.in), c.start) << c.in;
    EXPECT_EQ(trim_end(c.in), c.end) << c.in;
  }
}

TEST(Unicode, CountsCharactersNotBytes) {
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars("abc"), 3u);
  EXPECT_EQ(count_chars("é"), 1u);
  EXPECT_EQ(count_chars("日本語"), 3u);
  EXPECT_EQ(count_chars("😀x"), 2u);
  EXPECT_EQ(count_chars("i\u0307"), 2u);  // a combining mark is a character of its own
  EXPECT_EQ(count_chars("\xFF\xFE"), 2u);
  EXPECT_EQ(count_chars("\xF0\x9F\x98"), 1u);  // a truncated sequence counts once
}

TEST(Unicode, FirstChars) {
  EXPECT_EQ(first_chars("héllo", 2), "hé");
  EXPECT_EQ(first_chars("héllo", 0), "");
  EXPECT_EQ(first_chars("hé", 10), "hé");
  EXPECT_EQ(first_chars("😀😀", 1), "😀");
}

TEST(Unicode, Validity) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("ascii"));
  EXPECT_TRUE(is_valid_utf8("j\xC3\xBCrgen"));
  EXPECT_TRUE(is_valid_utf8("\xEF\xBF\xBD"));  // U+FFFD itself
  EXPECT_FALSE(is_valid_utf8("\xFF"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Unicode, LossyReadingReplacesEachIllFormedPart) {
  const struct {
    std::string_view bytes, text;
  } cases[] = {
      {"", ""},
      {"j\xC3\xBCrgen", "j\xC3\xBCrgen"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xC3", "\uFFFD"},  // cut short at the end
      {"\xE2\x82"
       "x",
       "\uFFFDx"},                             // one part of a three-byte character
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong: two bytes, two parts
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.bytes), c.text) << c.bytes;
}

TEST(Unicode, DecodeBothWays) {
  const std::string_view text = "a€\xFF";
  EXPECT_EQ(decode_at(text, 1).code_point, U'€');
  EXPECT_EQ(decode_at(text, 1).size, 3u);
  EXPECT_TRUE(decode_at(text, 4).ill_formed);
  EXPECT_EQ(decode_before(text, 4).code_point, U'€');
  EXPECT_EQ(decode_before(text, 4).size, 3u);
  EXPECT_TRUE(decode_before(text, 5).ill_formed);
  EXPECT_EQ(decode_before(text, 5).size, 1u);
  std::string out;
  for (char32_t c : {U'a', U'é', U'€', U'😀', char32_t{0xD800}, char32_t{0x110000}}) append_utf8(out, c);
  EXPECT_EQ(out, "aé€😀");
}

TEST(Unicode, FullLowerCase) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"ABC-def_12", "abc-def_12"},
      {"JÜRGEN", "jürgen"},
      {"\u0130", "i\u0307"},          // capital I with dot above gives two characters
      {"I", "i"},                     // no Turkish rule
      {"ΟΔΟΣ", "οδος"},               // final sigma at the end of a word
      {"ΣΑΣ ΟΔΟΣ.", "σας οδος."},     // and before punctuation, but not inside a word
      {"Σ", "σ"},                     // alone it is no final
      {"ẞ", "ß"},
      {"ǅ", "ǆ"},
      {"ＡＢＣ", "ａｂｃ"},
      {"A\xFF" "B", "a\xFF" "b"},     // ill-formed bytes kept as they are
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.in), c.out) << c.in;
  EXPECT_EQ(ascii_lower("ÀBC"), "Àbc");
}

TEST(Unicode, LowerCaseThatGrows) {
  std::string in;
  for (int i = 0; i < 1000; ++i) in += "\u0130";
  const std::string out = to_lower(in);
  EXPECT_EQ(out.size(), 3000u);
  EXPECT_EQ(count_chars(out), 2000u);
}

}  // namespace
}  // namespace plovern_core::unicode
