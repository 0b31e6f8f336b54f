/*
 * Picks a branch at compile time from the type and writes the sample in place. For a described
 * record, fill hands the field tuple to fill_fields, which calls fill again on each member one
 * level deeper, so the two recurse into each other until they reach plain values. The depth passed
 * down both varies the text and numbers and stops the recursion; of() starts it from a
 * value-initialised object.
 */
#pragma once

// For tests: fills any described value with something other than its
// default, through its description, so that one round trip covers every
// field of a record. Lists get one element (none past a small depth, which
// ends self-referencing records); optionals are set; unions take their last
// variant.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/describe.h"
#include "json/json.h"
#include "json/patch.h"

namespace plovern_core::json::sample {

// Declared ahead because fill_fields calls it before its definition; the default depth may be
// given only here.
template <class T>
void fill(T& v, int depth = 0);

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class T>
struct is_map<std::map<std::string, T>> : std::true_type {};
template <class T>
struct is_patch : std::false_type {};
template <class T>
struct is_patch<Patch<T>> : std::true_type {};

template <class T>
constexpr DescKind kind_of() {
  return std::remove_cvref_t<decltype(description<T>)>::kind;
}

template <class T, class Fields>
void fill_fields(T& v, const Fields& fields, int depth) {
  std::apply([&](const auto&... f) { (fill(v.*(f.member), depth + 1), ...); }, fields);
}
}  // namespace detail

template <class T>
void fill(T& v, int depth) {
  if constexpr (std::is_same_v<T, std::string>) {
    v = "text " + std::to_string(depth);
  } else if constexpr (std::is_same_v<T, bool>) {
    v = true;
  } else if constexpr (std::is_integral_v<T>) {
    // A number directly inside a record passed to of() is at depth 1 and becomes 8; a string there
    // becomes "text 1".
    v = static_cast<T>(7 + depth);
  } else if constexpr (std::is_floating_point_v<T>) {
    v = 0.5;
  } else if constexpr (std::is_same_v<T, Json>) {
    v = Json{{"a", Json::array({1, "b", nullptr})}};
  } else if constexpr (detail::is_vector<T>::value) {
    v.clear();
    // No other branch tests depth, so a type that contains itself must pass through a vector to
    // end.
    if (depth < 4) {
      v.emplace_back();
      fill(v.back(), depth + 1);
    }
  } else if constexpr (detail::is_optional<T>::value) {
    v.emplace();
    fill(*v, depth + 1);
  } else if constexpr (detail::is_map<T>::value) {
    fill(v["key"], depth + 1);
  } else if constexpr (detail::is_patch<T>::value) {
    v.state = T::State::value;
    fill(v.value, depth + 1);
  } else if constexpr (Described<T>) {
    constexpr const auto& d = description<T>;
    if constexpr (detail::kind_of<T>() == DescKind::record) {
      detail::fill_fields(v, d.fields, depth);
    } else if constexpr (detail::kind_of<T>() == DescKind::enumeration) {
      // Needs at least one declared value, as size() - 1 would wrap on an empty list.
      v = d.values[d.values.size() - 1].value;
    } else if constexpr (detail::kind_of<T>() == DescKind::identifier) {
      v.*(d.member) = "id " + std::to_string(depth);
    } else {
      using Last = std::remove_cvref_t<decltype(std::get<std::tuple_size_v<decltype(d.variants)> - 1>(d.variants))>;
      typename Last::alternative alt{};
      if constexpr (!std::is_void_v<typename Last::carried>) {
        using R = typename Last::carried;
        // Passes depth unchanged, so the carried fields are filled at depth + 1, like those of a
        // plain record.
        detail::fill_fields(static_cast<R&>(alt), description<R>.fields, depth);
      }
      v = T(std::move(alt));
    }
  } else {
    // The condition depends on T, so it fails only for a type that reaches this branch.
    static_assert(sizeof(T) == 0, "no sample for this type");
  }
}


template <class T>
T of(int depth = 0) {
  T v{};
  fill(v, depth);
  return v;
}

}  // namespace plovern_core::json::sample
