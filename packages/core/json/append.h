#pragma once

// Writing JSON text onto the end of a string, as json::dump writes it: for a
// writer that builds one line out of several values.

#include <string>
#include <string_view>

#include "json/json.h"

namespace plovern_core::json {

// The text json::dump writes, added to `out`.
void append_json(std::string& out, const Json& value);
// A string as json::dump writes it: quoted, only what JSON requires escaped.
void append_json_string(std::string& out, std::string_view text);

}  // namespace plovern_core::json
