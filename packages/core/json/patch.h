#pragma once

#include <optional>
#include <utility>

namespace plovern_core::json {

// A field of a change record: not given, given as null, or given a value.
template <class T>
struct Patch {
  enum class State { absent, null, value };
  State state = State::absent;
  T value{};

  static Patch null() { return Patch{State::null, T{}}; }
  static Patch of(T v) { return Patch{State::value, std::move(v)}; }
  bool given() const { return state != State::absent; }
  bool is_null() const { return state == State::null; }
  bool has_value() const { return state == State::value; }
  bool operator==(const Patch&) const = default;
};

}  // namespace plovern_core::json
