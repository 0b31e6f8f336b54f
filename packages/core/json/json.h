#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace plovern_core::json {

// Every parsed JSON value of the system: objects keep their keys in the order
// they were written.
using Json = nlohmann::ordered_json;

// Compact text of a value. Invalid UTF-8 (a string that reached a value from
// outside without passing a reader) is replaced rather than thrown on.
std::string dump(const Json& value);

}  // namespace plovern_core::json
