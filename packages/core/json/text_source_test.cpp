#include <gtest/gtest.h>

#include <string>

#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
namespace {

std::string text_error(std::string_view text) {
  auto r = from_text<Json>(text);
  return r ? "<read>" : r.error();
}

struct SyntaxCase {
  std::string input;
  std::string message;
};

// Which malformed input gives which message, and where: the column is the
// place in its line of the last byte read, counted from 1 (0 before any).
TEST(Tokenizer, SyntaxMessages) {
  const SyntaxCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"trux", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"{\"a\":}", "expected value at line 1 column 6"},
      {"[]]", "trailing characters at line 1 column 3"},
      {"[\"\\x\"]", "invalid escape at line 1 column 4"},
      {"\"\\u12\"", "invalid escape at line 1 column 6"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"123456789012x", "trailing characters at line 1 column 13"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"\"\\uDC00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"\"a\\n\xed\xa0\x80\"", "invalid unicode code point at line 1 column 8"},
      {std::string("\"a\x01\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
      {"\"\\uD800\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{\n  \"a\": x\n}", "expected value at line 2 column 8"},
      {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
      {std::string(127, '[') + "{", "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_error(c.input), c.message) << "input: " << c.input;
}

TEST(Tokenizer, ReadsWellFormedValues) {
  const std::string nested = std::string(127, '[') + std::string(127, ']');
  const struct {
    std::string input;
    Json expected;
  } cases[] = {
      {"null", nullptr},
      {" true ", true},
      {"false", false},
      {"0", 0u},
      {"-0", 0},
      {"18446744073709551615", UINT64_MAX},
      // Runs of digits taken in blocks of eight: whole blocks, a block cut
      // short by the end or by a non-digit, and the last digits one by one.
      {"12345678", 12345678u},
      {"1792540800000", 1792540800000u},
      {"9999999999999999", 9999999999999999u},
      {"1234567890123456789", 1234567890123456789u},
      {"[1234567,89012345]", Json::parse("[1234567,89012345]")},
      {"-1234567890123", -1234567890123},
      {"12345678.5", 12345678.5},
      {"87654321e2", 8765432100.0},
      {"-9223372036854775808", INT64_MIN},
      {"18446744073709551616", 18446744073709551616.0},
      {"1.5e3", 1500.0},
      {"\"\\u00e9\\uD83D\\uDE00\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\xc3\xa9\xf0\x9f\x98\x80\"\\/\b\f\n\r\t"},
      {"\"caf\xc3\xa9\"", "caf\xc3\xa9"},
      {"{\"b\":1,\"a\":[true,null]}", Json::parse("{\"b\":1,\"a\":[true,null]}")},
      // A key given twice in an any-value keeps its first place and the later value.
      {"{\"a\":1,\"b\":2,\"a\":3}", Json::parse("{\"a\":3,\"b\":2}")},
  };
  for (const auto& c : cases) {
    auto r = from_text<Json>(c.input);
    ASSERT_TRUE(r) << c.input << ": " << r.error();
    EXPECT_EQ(*r, c.expected) << c.input;
    EXPECT_EQ(dump(*r), dump(c.expected)) << c.input;
  }
  EXPECT_TRUE(from_text<Json>(nested));
}

// The tokenizer reads plain keys, strings and integers of a valid text by a
// shorter road and hands anything else to its full reader from where it
// started: each text here stands on the edge between the two and must read
// (or fail) as the full reader alone would.
TEST(Tokenizer, ShortRoadsHandOverAtTheirEdges) {
  const struct {
    std::string input;
    std::string read;  // the value written back, or the message
  } cases[] = {
      // White space beside commas, colons and brackets.
      {"{ \"a\" : 1 , \"b\":[ 1 ,2 , 3 ] }", R"({"a":1,"b":[1,2,3]})"},
      {"{\"a\":1,\n\"b\":2}", R"({"a":1,"b":2})"},
      {"[1,\t2]", "[1,2]"},
      {"{\"a\":1, }", "trailing comma at line 1 column 9"},
      {"[1, ]", "trailing comma at line 1 column 5"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"{\"a\"}", "expected `:` at line 1 column 5"},
      {"{\"a\":1,\"b", "EOF while parsing a string at line 1 column 9"},
      {"{\"a\":1,\"b\"", "EOF while parsing an object at line 1 column 10"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1,2}", "key must be a string at line 1 column 8"},
      // Keys with an escape, and keys in a text with an invalid byte elsewhere.
      {R"({"a\u0062":1,"\n":2})", R"({"ab":1,"\n":2})"},
      {"{\"a\":1,\"b\":\"\xff\"}", "invalid unicode code point at line 1 column 14"},
      {"{\"\xff\":1}", "invalid unicode code point at line 1 column 4"},
      {"[\"\xc3\xa9\",\"a\",\"\xff\"]", "invalid unicode code point at line 1 column 13"},
      // Integers: the end of the text, a fraction or exponent after the
      // digits, leading zeros, and twenty digits.
      {"7", "7"},
      {"[0,10]", "[0,10]"},
      {"00", "invalid number at line 1 column 2"},
      {"[0.5,3e2,10E1]", "[0.5,300.0,100.0]"},
      {"[12345678901234567890]", "[12345678901234567890]"},
      {"[12345678,1234567890123456,123456789]", "[12345678,1234567890123456,123456789]"},
      {"[1234567812345678]", "[1234567812345678]"},
      {"[123456789012345678901]", "[1.2345678901234568e+20]"},
      {"[1234567890123456789.5]", "[1.2345678901234568e+18]"},
  };
  for (const auto& c : cases) {
    const auto r = from_text<Json>(c.input);
    EXPECT_EQ(r ? dump(*r) : r.error(), c.read) << "input: " << c.input;
  }
}

TEST(Messages, FoundValues) {
  EXPECT_EQ(found_float(40.0), "floating point `40.0`");
  EXPECT_EQ(found_float(1.5), "floating point `1.5`");
  EXPECT_EQ(found_float(-0.25), "floating point `-0.25`");
  EXPECT_EQ(found_float(1e20), "floating point `100000000000000000000.0`");
  EXPECT_EQ(found_float(1.5e-7), "floating point `0.00000015`");
  EXPECT_EQ(found_float(0.1), "floating point `0.1`");
  EXPECT_EQ(found_string("a\"b\\c\nd\te\x01"), "string \"a\\\"b\\\\c\\nd\\te\\u{1}\"");
  const std::string_view one[] = {"a"}, two[] = {"a", "b"}, three[] = {"a", "b", "c"};
  EXPECT_EQ(expected_list(one), "`a`");
  EXPECT_EQ(expected_list(two), "`a` or `b`");
  EXPECT_EQ(expected_list(three), "one of `a`, `b`, `c`");
  EXPECT_EQ(unknown_field("x", std::span<const std::string_view>{}), "unknown field `x`, there are no fields");
}

TEST(Messages, Utf8Validation) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},          {"plain", true},        {"\xc3\xa9", true},      {"\xf0\x9f\x98\x80", true},
      {"\xc3", false},     {"\xc0\xaf", false},    {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
      {"\x80", false},     {"\xe2\x82", false},    {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

std::string nested(std::size_t depth, std::string_view inside = "") {
  return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

std::string many_keys(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + ",\"k0\":\"again\"}";
}

// Outside text read as a value: nesting stops at the 128th level before
// anything deeper is built, however deep the text goes; many keys read (in
// linear time: the benchmark measures it) with a key given twice in its first
// place.
TEST(Tokenizer, HostileTextReadAsAValue) {
  struct Case {
    std::string name;
    std::string text;
    std::string refusal;  // before " at line"; empty when it reads
  };
  const Case cases[] = {
      {"127 deep", nested(127, "1"), ""},
      {"128 deep", nested(128, "1"), "recursion limit exceeded"},
      {"objects 128 deep", [] {
         std::string t;
         for (int i = 0; i < 128; ++i) t += "{\"a\":";
         return t + "1" + std::string(128, '}');
       }(), "recursion limit exceeded"},
      {"65,000 deep", nested(65'000), "recursion limit exceeded"},
      {"32 MiB of [", std::string(std::size_t{32} << 20, '['), "recursion limit exceeded"},
      {"80,000 keys", many_keys(80'000), ""},
      {"a 1 MiB line", "{\"text\":\"" + std::string(std::size_t{1} << 20, 'x') + "\"}", ""},
  };
  for (const auto& c : cases) {
    auto read = read_value(c.text);
    if (c.refusal.empty()) {
      EXPECT_TRUE(read) << c.name << ": " << read.error();
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().substr(0, read.error().find(" at line")), c.refusal) << c.name;
    }
  }
  auto keys = read_value(many_keys(80'000));
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 80'000u);
  EXPECT_EQ(keys->begin().key(), "k0");
  EXPECT_EQ(keys->front(), "again");
  EXPECT_EQ((std::next(keys->begin(), 79'999)).key(), "k79999");
  // The record readers' any-value fields take the same way.
  auto any = from_text<Json>(many_keys(80'000));
  ASSERT_TRUE(any);
  EXPECT_EQ(*any, *keys);
}

// What a parser callback sees, in text order: the events a caller watches
// for keys given twice.
TEST(Tokenizer, ReadValueTellsItsEvents) {
  std::vector<std::string> seen;
  const Json::parser_callback_t events = [&](int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    const char* what = event == E::object_start ? "{"
                       : event == E::object_end ? "}"
                       : event == E::array_start ? "["
                       : event == E::array_end   ? "]"
                       : event == E::key         ? "key"
                                                 : "value";
    seen.push_back(std::to_string(depth) + what +
                   (event == E::key || event == E::value ? " " + parsed.dump() : std::string()));
    return true;
  };
  auto read = read_value(R"({"a":[1,{"b":null}],"a":"x"})", events);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->dump(), R"({"a":"x"})");
  const std::vector<std::string> expected = {"0{", "1key \"a\"", "1[", "2value 1", "2{", "3key \"b\"",
                                             "3value null", "2}", "1]", "1key \"a\"", "1value \"x\"", "0}"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(read_value("[1] x").error(), "trailing characters at line 1 column 5");
}

}  // namespace
}  // namespace plovern_core::json
