/*
 * Pairs plain structs with `description` specialisations, which carry the JSON keys, their order
 * and their strictness, so the structs hold only data and a comparison. Inner's fields go between
 * `id` and `n` of Closed, and Shape's tag and variant fields between `id` and `note` of Drawn. A
 * specialisation has to be declared before the first use that would instantiate it, so the inner
 * types are described ahead of the types that hold them.
 */
#pragma once

// For tests: a flattened record, a tagged union with a lenient unit, a closed
// record and an array form, and a carrier of the union flattened between its
// own fields.

#include <optional>
#include <string>
#include <variant>

#include "json/describe.h"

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
// The inherited constructors let Shape(Point{1, 2}) convert straight from an alternative, and a
// default Shape holds Nothing, the first one. Nothing and Strict are both empty, so only the held
// type tells them apart in a comparison.
struct Shape : std::variant<Nothing, Point, Strict> {
  using variant::variant;
};
// A carrier of a flattened union, the union standing between its own fields.
struct Drawn {
  std::string id;
  Shape shape;
  std::optional<std::string> note;
  // The initialiser does not make the key optional: the description marks it required, so input
  // without `at` fails.
  int at = 0;
  bool operator==(const Drawn&) const = default;
};
}  // namespace plovern_core::json::flatten_probe

namespace plovern_core::json {
namespace fp = flatten_probe;
// The record's own text stays out of Closed's schema, while the field text "A." moves there with
// `a`.
template <>
inline constexpr auto description<fp::Inner> = record<fp::Inner>("plovern_core::probe::Inner", closed,
                                                                 "Dropped.",
                                                                 field("a", &fp::Inner::a, required, "A."),
                                                                 field("b", &fp::Inner::b, optional));
template <>
inline constexpr auto description<fp::Closed> = record<fp::Closed>("plovern_core::probe::Closed", closed,
                                                                   "Closed.",
                                                                   field("id", &fp::Closed::id, required),
                                                                   flatten(&fp::Closed::inner),
                                                                   field("n", &fp::Closed::n, defaulted));
template <>
inline constexpr auto description<fp::Point> = record<fp::Point>("plovern_core::probe::Point", closed,
                                                                 "A point.",
                                                                 field("x", &fp::Point::x, required),
                                                                 field("y", &fp::Point::y, required));
// Being closed makes the strict unit refuse a key such as `x`; lenient() lifts that for `nothing`
// alone.
template <>
inline constexpr auto description<fp::Shape> = tagged_union<fp::Shape>("plovern_core::probe::Shape", "kind",
                                                                       closed.tagged_array_form(), "A shape.",
                                                                       unit<fp::Nothing>("nothing").lenient(),
                                                                       variant<fp::Point>("point"),
                                                                       unit<fp::Strict>("strict"));
template <>
inline constexpr auto description<fp::Drawn> = [] {
  using T = fp::Drawn;
  return record<T>("plovern_core::probe::Drawn", open, "Drawn.", field("id", &T::id, required),
                   flatten(&T::shape), field("note", &T::note, optional, "A note."),
                   field("at", &T::at, required));
}();
}  // namespace plovern_core::json
