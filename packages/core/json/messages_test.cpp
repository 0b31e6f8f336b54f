#include "json/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json.h"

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

// The compact text is the library's own, byte for byte, whatever the value:
// stored files and peers read what it writes.
TEST(Messages, DumpWritesWhatTheLibraryWrites) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += "\x7f\"\\/";
  const Json cases[] = {
      nullptr,
      true,
      Json::object(),
      Json::array(),
      -9223372036854775807LL - 1,
      18446744073709551615ULL,
      0.1 + 0.2,
      1e300,
      -0.0,
      "",
      controls,
      "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 \xef\xbf\xbf",
      // Ill-formed: a lone continuation, an overlong slash, a surrogate, a
      // sequence cut at the end, a byte never used.
      "a\x80" "b",
      "\xc0\xaf",
      "\xed\xa0\x80x",
      "end\xe2\x80",
      "\xff\"",
      Json::parse(R"({"b":[1,{"":"x","a\u0000b":null}],"a":{"z":[],"y":{}},"c":[[[]]],"d":2.5})"),
  };
  for (const auto& value : cases) {
    EXPECT_EQ(dump(value), value.dump(-1, ' ', false, Json::error_handler_t::replace))
        << value.dump(-1, ' ', true, Json::error_handler_t::replace);
    Json nested = {{"k\xc3", value}, {"list", {value, value}}};
    EXPECT_EQ(dump(nested), nested.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

}  // namespace
}  // namespace plovern_core::json
