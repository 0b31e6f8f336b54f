#pragma once

// The `fields` argument every tool takes: dotted paths of the answer to keep.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace plovern_lib::mcp {

using plovern_core::json::Json;

using FieldPath = std::vector<std::string>;

// The pieces of one path, empty pieces left out.
FieldPath split_field_path(std::string_view text);

// The value keeping only what the paths name; `top` only for the whole
// structured content (there, paths that name none of its members apply to
// its arrays' items, and its plain values stay).
Json project_fields(const Json& value, const std::vector<FieldPath>& paths, bool top);

// The answer to send: unchanged without `fields`, for an error answer or
// without structured content; else the projection, also as the one text.
Json apply_fields(Json answer, const std::optional<std::vector<std::string>>& fields);

// The property added to every listed input schema.
const Json& fields_property();

}  // namespace plovern_lib::mcp
