#include "json/messages.h"

#include <gtest/gtest.h>

namespace plovern_core::json {
namespace {

TEST(Messages, PlainDecimalsAreShortestAndWithoutExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0105, "0.0105"}, {1e-05, "0.00001"},
               {2.0, "2"},         {0.1 + 0.2, "0.30000000000000004"},
               {-1.5, "-1.5"},     {1e21, "1000000000000000000000"},
               {0.0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(plain_decimal(c.value), c.text) << c.value;
  EXPECT_EQ(found_float(2.0), "floating point `2.0`");
  EXPECT_EQ(found_float(1e-05), "floating point `0.00001`");
}

TEST(Messages, QuotedStringsEscapeWhatCannotBeShown) {
  EXPECT_EQ(quoted_string("plain"), "\"plain\"");
  EXPECT_EQ(quoted_string("say \"hi\" \\ now"), R"("say \"hi\" \\ now")");
  EXPECT_EQ(quoted_string("a\tb\r\nc\x01\x7f"), R"("a\tb\r\nc\u{1}\u{7f}")");
  EXPECT_EQ(quoted_string("caf\xc3\xa9 \xc2\x85"), "\"caf\xc3\xa9 \\u{85}\"");
  EXPECT_EQ(found_string("x\"y"), R"(string "x\"y")");
}

}  // namespace
}  // namespace plovern_core::json
