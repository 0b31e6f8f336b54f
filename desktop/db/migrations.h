#pragma once

#include <string>
#include <vector>

namespace plovern_lib::db {

// The 58 scripts that build the local schema, in order: applying the first n
// leaves the database at version n.
const std::vector<std::string>& migrations();

inline constexpr int schema_version = 58;

}  // namespace plovern_lib::db
