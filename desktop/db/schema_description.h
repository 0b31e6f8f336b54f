#pragma once

// The schema of a database as SQLite's pragmas show it, as text: every
// table's columns, indexes and foreign keys, tables and indexes by name.

#include <string>

#include "desktop/db/sqlite.h"

namespace plovern_lib::db {

Result<std::string> describe_schema(Connection& connection);

}  // namespace plovern_lib::db
