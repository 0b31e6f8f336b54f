// The record layer's flattened records, lenient union variants, the array
// form of a union with its tag first, and inline closed records keeping their
// own description.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "json/cases.h"
#include "json/flatten_sample.h"
#include "json/record.h"

namespace plovern_core::json::flatten_probe {
namespace {

using cases::run_all;

// The keys are given out of order and written in the description's order, with `a` and `b` between
// `id` and `n`. A missing `b` is allowed and is written as null.
TEST(Flattened, ReadsWritesAndDescribesInnerFieldsInPlace) {
  const auto c = from_text<Closed>(R"({ "n": 3, "a": "x", "id": "i" })");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->inner.a, "x");
  EXPECT_EQ(to_text(*c), R"({"id":"i","a":"x","b":null,"n":3})");
  const auto& s = *root_schema<Closed>();
  // `n` has a default and `b` is optional, so only `id` and `a` are required. Inner's own text
  // "Dropped." must not appear.
  EXPECT_TRUE(cases::same_schema(s, R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "Closed", "description": "Closed.",
    "type": "object", "additionalProperties": false,
    "properties": { "id": { "type": "string" }, "a": { "description": "A.", "type": "string" },
                    "b": { "type": ["string", "null"] },
                    "n": { "type": "integer", "format": "int32", "default": 0 } },
    "required": ["id", "a"], "$defs": {} })"));
  // A fault met while reading a key comes before the check for missing keys: `a` given twice is
  // reported although `id` is missing too. The member name `inner` is no key, so nesting the
  // record under it is an unknown field.
  run_all<Closed>({
      {"unknown key lists inner keys in place", R"({ "id": "i", "c": 1 })",
       "unknown field `c`, expected one of `id`, `a`, `b`, `n`"},
      {"inner key twice", R"({ "a": "x", "a": "y" })", "duplicate field `a`"},
      {"inner key missing", R"({ "id": "i" })", "missing field `a`"},
      {"nested instead", R"({ "id": "i", "inner": { "a": "x" } })",
       "unknown field `inner`, expected one of `id`, `a`, `b`, `n`"},
      {"array form refused", R"(["i", "x"])", "invalid type: sequence, expected struct Closed"},
  });
}

TEST(TaggedUnion, LenientVariantAndArrayForm) {
  // When values are lacking, the length counts only those after the tag: `["point", 1]` has one of
  // the two that Point needs, hence "invalid length 1".
  run_all<Shape>({
      {"lenient unit ignores keys", R"({ "kind": "nothing", "x": 1 })", ""},
      {"strict unit refuses them", R"({ "kind": "strict", "x": 1 })",
       "unknown field `x`, there are no fields"},
      {"array with tag first", R"(["point", 1, 2])", ""},
      {"array too short", R"(["point", 1])", "invalid length 1, expected struct variant Shape::Point with 2 elements"},
      {"lenient unit takes trailing values", R"(["nothing", 1, 2])", ""},
      {"array without tag", "[]", "missing field `kind`"},
      {"array with a number first", "[1]", "invalid type: integer `1`, expected variant identifier"},
      {"array with an unknown tag", R"(["circle"])",
       "unknown variant `circle`, expected one of `nothing`, `point`, `strict`"},
  });
  // The values after the tag fill the fields in the description's order, 1 into `x` and 2 into
  // `y`.
  EXPECT_EQ(*from_text<Shape>(R"(["point", 1, 2])"), Shape(Point{1, 2}));
  // A surplus value is counted differently from a lacking one: here the tag counts too, so
  // `["strict", 1]` has length 2.
  const auto too_long = from_value<Shape>(Json::parse(R"(["strict", 1])"));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "invalid length 2, expected fewer elements in array");
}

// A union whose tag comes first is read in one pass, yet fails as a reader
// that first scans the whole object for its tag would: a fault in the object's
// text or a second tag is named before any fault of the variant's fields.
TEST(TaggedUnion, TagFirstFailsAsTheWholeObjectsScanWould) {
  // Columns count from 1 and name the last character of the token at fault: in the second row the
  // string "1" takes columns 21 to 23, so the error stands at 23. A missing field and an unknown
  // variant are placed at the closing brace instead, columns 22 and 23 in their rows.
  const struct {
    const char* name;
    const char* text;
    const char* error;  // with its place
  } tag_first_cases[] = {
      {"read in one pass", R"({"kind":"point","x":1,"y":2})", ""},
      {"a field's fault", R"({"kind":"point","x":"1","y":2})",
       "invalid type: string \"1\", expected i32 at line 1 column 23"},
      {"the text's fault after it wins", R"({"kind":"point","x":"1","y":2,})", "trailing comma at line 1 column 31"},
      {"a second tag wins", R"({"kind":"point","z":1,"kind":"point"})",
       "duplicate field `kind` at line 1 column 28"},
      {"a missing field", R"({"kind":"point","x":1})", "missing field `y` at line 1 column 22"},
      {"an unknown variant after the whole object", R"({"kind":"circle","x":1})",
       "unknown variant `circle`, expected one of `nothing`, `point`, `strict` at line 1 column 23"},
      {"an unknown variant after the text's fault", R"({"kind":"circle","x":1 2})",
       "expected `,` or `}` at line 1 column 24"},
      {"a tag of the wrong type", R"({"kind":1,"x":1})",
       "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
      {"a strict unit", R"({"kind":"strict","x":1})", "unknown field `x`, there are no fields at line 1 column 20"},
      {"a lenient unit", R"({"kind":"nothing","x":{"y":[1,2]}})", ""},
  };
  for (const auto& c : tag_first_cases) {
    SCOPED_TRACE(c.name);
    const auto r = from_text<Shape>(c.text);
    // A successful read is compared as an empty text, so one check covers both outcomes and a
    // failure shows the reader's message.
    EXPECT_EQ(r ? std::string() : r.error(), c.error);
  }
  EXPECT_EQ(*from_text<Shape>(R"({"kind":"point","y":2,"x":1})"), Shape(Point{1, 2}));
}

TEST(TaggedUnion, InlineClosedRecordKeepsItsDescriptionWithoutAVariantText) {
  // The entries of `oneOf` follow the order of the union's variants: 0 is `nothing`, 1 is `point`.
  // Point is written out in its entry rather than referred to, which leaves `$defs` empty.
  const auto& s = *root_schema<Shape>();
  EXPECT_EQ(s["oneOf"][1]["description"], "A point.");
  EXPECT_FALSE(s["oneOf"][0].contains("description"));
  EXPECT_EQ(s["$defs"], Json::object());
}

TEST(FlattenedUnion, SchemaIsTheCarriersWithAOneOfOfTheVariants) {
  const auto& s = *root_schema<Drawn>();
  // The variants carry no `additionalProperties`, although Point is closed by itself. Each `oneOf`
  // entry is checked against the whole object, so a closed variant would refuse the carrier's
  // `id`, `note` and `at`. The union's own text "A shape." does not appear either.
  EXPECT_TRUE(cases::same_schema(s, R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "Drawn", "description": "Drawn.",
    "type": "object",
    "properties": { "id": { "type": "string" }, "note": { "description": "A note.", "type": ["string", "null"] },
                    "at": { "type": "integer", "format": "int32" } },
    "required": ["id", "at"],
    "oneOf": [
      { "type": "object",
        "properties": { "kind": { "type": "string", "const": "nothing" } }, "required": ["kind"] },
      { "description": "A point.", "type": "object",
        "properties": { "x": { "type": "integer", "format": "int32" }, "y": { "type": "integer", "format": "int32" },
                        "kind": { "type": "string", "const": "point" } },
        "required": ["kind", "x", "y"] },
      { "type": "object",
        "properties": { "kind": { "type": "string", "const": "strict" } }, "required": ["kind"] }
    ], "$defs": {} })"));
}

TEST(FlattenedUnion, WritesTheTagThenTheVariantInItsPlace) {
  const auto d = from_text<Drawn>(R"({ "at": 2, "y": 4, "kind": "point", "x": 3, "id": "d" })");
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->shape, Shape(Point{3, 4}));
  EXPECT_EQ(to_text(*d), R"({"id":"d","kind":"point","x":3,"y":4,"note":null,"at":2})");
  // The round trip through a parsed value relies on Drawn's comparison, which covers the held
  // variant as well as the carrier's own fields.
  EXPECT_EQ(*from_value<Drawn>(to_json(*d)), *d);
  // The open carrier decides about unknown keys, so `x` passes here though Shape read alone
  // refuses it beside `strict`. The key is not kept, and the text written below lacks it.
  const auto unit = from_text<Drawn>(R"({ "id": "d", "kind": "strict", "at": 1, "x": 9 })");
  ASSERT_TRUE(unit) << unit.error();
  EXPECT_EQ(to_text(*unit), R"({"id":"d","kind":"strict","note":null,"at":1})");
}

TEST(FlattenedUnion, ReadingCases) {
  // Missing keys are reported in a fixed order: the carrier's own, then the tag, then the
  // variant's. An unknown tag waits for the first of these checks, so `{ "kind": "circle" }` is
  // told that `id` is missing. Repeated keys and wrongly typed values are reported ahead of
  // missing ones: the row with `"x": "1"` also lacks `id`, yet names the type. Shape's array form
  // does not carry over to Drawn.
  run_all<Drawn>({
      {"the carrier is open, and so are its variants",
       R"({ "id": "d", "kind": "point", "x": 1, "y": 2, "at": 0,
        "z": 3 })",
       ""},
      {"no tag", R"({ "id": "d", "at": 0 })", "missing field `kind`"},
      {"own fields are missed first", R"({ "x": 1 })", "missing field `id`"},
      {"then the tag", R"({ "id": "d", "at": 0, "x": 1 })", "missing field `kind`"},
      {"then the variant's fields", R"({ "id": "d", "at": 0, "kind": "point", "x": 1 })",
       "missing field `y`"},
      {"own fields before an unknown tag", R"({ "kind": "circle" })", "missing field `id`"},
      {"unknown tag", R"({ "id": "d", "at": 0, "kind": "circle" })",
       "unknown variant `circle`, expected one of `nothing`, `point`, `strict`"},
      {"tag not a string", R"({ "id": "d", "at": 0, "kind": 1 })",
       "invalid type: integer `1`, expected variant identifier"},
      {"tag twice", R"({ "id": "d", "at": 0, "kind": "point", "kind": "point", "x": 1, "y": 2 })",
       "duplicate field `kind`"},
      {"variant field twice", R"({ "kind": "point", "x": 1, "x": 2 })", "duplicate field `x`"},
      {"variant field of the wrong type", R"({ "kind": "point", "x": "1" })",
       "invalid type: string \"1\", expected i32"},
      {"own field twice", R"({ "id": "a", "id": "b" })", "duplicate field `id`"},
      {"another variant's fields are skipped", R"({ "id": "d", "at": 0, "kind": "nothing", "x": "text" })",
       ""},
      {"array form refused", R"(["d", "point", 1, 2, null, 0])",
       "invalid type: sequence, expected struct Drawn"},
      {"trailing data", R"({ "id": "d", "at": 0, "kind": "nothing" } 1)", "trailing characters"},
  });
  // Read from a parsed value, these faults give the bare message, with no line or column after it.
  const auto unknown = from_value<Drawn>(Json::parse(R"({ "id": "d", "at": 0, "kind": "circle" })"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown variant `circle`, expected one of `nothing`, `point`, `strict`");
  const auto missing = from_value<Drawn>(Json::parse(R"({ "id": "d", "at": 0 })"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing field `kind`");
}

}  // namespace
}  // namespace plovern_core::json::flatten_probe
