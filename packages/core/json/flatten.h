#pragma once

// A flattened field: a described record whose fields stand at the level of
// the record that holds it, in its place, rather than nested under a key.
// Such a record reads only from a JSON object (its array form is refused),
// and its schema takes the inner record's properties and required keys in
// at that place, with no definition of the inner record.

#include <string_view>
#include <type_traits>

namespace plovern_core::json {

template <class T, class M>
struct Flattened {
  using record_type = T;
  using member_type = M;
  M T::*member;
};

// flatten(&T::inner): the fields of `inner` (a described record) stand among T's.
template <class T, class M>
constexpr Flattened<T, M> flatten(M T::*member) {
  return {member};
}

template <class F>
inline constexpr bool is_flattened = false;
template <class T, class M>
inline constexpr bool is_flattened<Flattened<T, M>> = true;

}  // namespace plovern_core::json
