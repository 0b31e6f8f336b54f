// The record layer's flattened records, lenient union variants, the array
// form of a union with its tag first, and inline closed records keeping their
// own description.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "json/cases.h"
#include "json/record.h"

namespace plovern_core::json::flatten_probe {
struct Inner {
  std::string a;
  std::optional<std::string> b;
  bool operator==(const Inner&) const = default;
};
struct Closed {
  std::string id;
  Inner inner;
  int n = 0;
  bool operator==(const Closed&) const = default;
};
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
struct Nothing {
  bool operator==(const Nothing&) const = default;
};
struct Strict {
  bool operator==(const Strict&) const = default;
};
struct Shape : std::variant<Nothing, Point, Strict> {
  using variant::variant;
};
}  // namespace plovern_core::json::flatten_probe

namespace plovern_core::json {
namespace fp = flatten_probe;
template <>
inline constexpr auto description<fp::Inner> = record<fp::Inner>("plovern_core::probe::Inner", closed, "Dropped.",
                                                                  field("a", &fp::Inner::a, required, "A."),
                                                                  field("b", &fp::Inner::b, optional));
template <>
inline constexpr auto description<fp::Closed> = record<fp::Closed>(
    "plovern_core::probe::Closed", closed, "Closed.", field("id", &fp::Closed::id, required), flatten(&fp::Closed::inner),
    field("n", &fp::Closed::n, defaulted));
template <>
inline constexpr auto description<fp::Point> = record<fp::Point>("plovern_core::probe::Point", closed, "A point.",
                                                                  field("x", &fp::Point::x, required),
                                                                  field("y", &fp::Point::y, required));
template <>
inline constexpr auto description<fp::Shape> = tagged_union<fp::Shape>(
    "plovern_core::probe::Shape", "kind", closed.tagged_array_form(), "A shape.", unit<fp::Nothing>("nothing").lenient(),
    variant<fp::Point>("point"), unit<fp::Strict>("strict"));
}  // namespace plovern_core::json

namespace plovern_core::json::flatten_probe {
namespace {

using cases::run_all;

TEST(Flattened, ReadsWritesAndDescribesInnerFieldsInPlace) {
  const auto c = from_text<Closed>(R"({ "n": 3, "a": "x", "id": "i" })");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->inner.a, "x");
  EXPECT_EQ(to_text(*c), R"({"id":"i","a":"x","b":null,"n":3})");
  const auto& s = *root_schema<Closed>();
  EXPECT_TRUE(cases::same_schema(s, R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "Closed", "description": "Closed.",
    "type": "object", "additionalProperties": false,
    "properties": { "id": { "type": "string" }, "a": { "description": "A.", "type": "string" },
                    "b": { "type": ["string", "null"] },
                    "n": { "type": "integer", "format": "int32", "default": 0 } },
    "required": ["id", "a"], "$defs": {} })"));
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
  run_all<Shape>({
      {"lenient unit ignores keys", R"({ "kind": "nothing", "x": 1 })", ""},
      {"strict unit refuses them", R"({ "kind": "strict", "x": 1 })", "unknown field `x`, there are no fields"},
      {"array with tag first", R"(["point", 1, 2])", ""},
      {"array too short", R"(["point", 1])", "invalid length 1, expected struct Point with 2 elements"},
      {"lenient unit takes trailing values", R"(["nothing", 1, 2])", ""},
      {"array without tag", "[]", "missing field `kind`"},
      {"array with a number first", "[1]", "invalid type: integer `1`, expected variant identifier"},
      {"array with an unknown tag", R"(["circle"])", "unknown variant `circle`, expected one of `nothing`, `point`, `strict`"},
  });
  EXPECT_EQ(*from_text<Shape>(R"(["point", 1, 2])"), Shape(Point{1, 2}));
  const auto too_long = from_value<Shape>(Json::parse(R"(["strict", 1])"));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "invalid length 2, expected fewer elements in array");
}

TEST(TaggedUnion, InlineClosedRecordKeepsItsDescriptionWithoutAVariantText) {
  const auto& s = *root_schema<Shape>();
  EXPECT_EQ(s["oneOf"][1]["description"], "A point.");
  EXPECT_FALSE(s["oneOf"][0].contains("description"));
  EXPECT_EQ(s["$defs"], Json::object());
}


}  // namespace
}  // namespace plovern_core::json::flatten_probe
