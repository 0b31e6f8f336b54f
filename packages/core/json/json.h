#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

namespace plovern_core::json {

// Every parsed JSON value of the system: objects keep their keys in the order
// they were written.
using Json = nlohmann::ordered_json;

// Compact text of a value. Invalid UTF-8 (a string that reached a value from
// outside without passing a reader) is replaced rather than thrown on.
std::string dump(const Json& value);
// The same text, but a string that is not valid UTF-8 throws the library's
// type_error, as its own strict writing does.
std::string dump_strict(const Json& value);

// Empties a value from its leaves up, so that nothing it held is left to a
// destructor that needs memory: the library's, to free a container, first
// moves its items into a vector of their count, and where that allocation
// fails a destructor throws and the process ends. Freeing a large value on
// the way out of a failed allocation goes through this. Needs no memory.
void release(Json& value) noexcept;

// Releases a value as it goes, in place of its own destructor: on every way
// out of the scope, or (`unwinding_only`) only when an exception leaves it,
// for a value that is being returned.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(Json& value, bool unwinding_only = false) noexcept
      : value_(value), unwinding_(unwinding_only ? std::uncaught_exceptions() : -1) {}
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  ~ReleaseOnExit() {
    if (unwinding_ < 0 || std::uncaught_exceptions() > unwinding_) release(value_);
  }

 private:
  Json& value_;
  int unwinding_;
};

}  // namespace plovern_core::json
