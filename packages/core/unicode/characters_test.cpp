/*
 * Checks decoding, encoding, word characters and single-character lower-casing on samples from
 * several scripts.
 */
#include <gtest/gtest.h>

#include "unicode/characters.h"

namespace plovern_core::unicode {
namespace {

TEST(Characters, DecodeAndEncode) {
  EXPECT_EQ(decode("a\u00e9\U0001F600"), U"a\u00e9\U0001F600");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xff escape.
  EXPECT_EQ(decode("a\xff" "b"), U"a\uFFFD" U"b");
  EXPECT_EQ(encode(U"\u0627\u0644"), "\u0627\u0644");
}

TEST(Characters, WordCharacters) {
  for (char32_t c : {U'a', U'Z', U'7', U'_', U'\u00e9', U'\u0627', U'\u0664' /* Arabic-Indic four, Nd */,
                     U'\u2167' /* Roman eight, Nl */, U'\u00b2' /* superscript two, No */, U'\u4e2d'})
    EXPECT_TRUE(is_word_char(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U' ', U'-', U'#', U'@', U'.', U'\u00a0', U'\u200d', U'\U0001F600', U'\u060c' /* Arabic comma */})
    EXPECT_FALSE(is_word_char(c)) << static_cast<unsigned>(c);
}

TEST(Characters, LowerOneCharacter) {
  // Starts from an empty string each time, so the result shows everything append_lower added, be
  // it one character or two.
  const auto lower = [](char32_t c) {
    std::u32string out;
    append_lower(out, c);
    return out;
  };
  EXPECT_EQ(lower(U'A'), U"a");
  EXPECT_EQ(lower(U'\u00c9'), U"\u00e9");
  EXPECT_EQ(lower(U'\u0130'), U"i\u0307");
  EXPECT_EQ(lower(U'\u03a3'), U"\u03c3");  // alone, never final
  EXPECT_EQ(lower(U'\u0627'), U"\u0627");
  // A character outside ASCII may map into it, so its lower-case form can take fewer bytes.
  EXPECT_EQ(lower(U'\u212a'), U"k");  // the Kelvin sign
  EXPECT_EQ(lower(U'\U0001F600'), U"\U0001F600");
}

}  // namespace
}  // namespace plovern_core::unicode
