#pragma once

// The schema the migrations leave, as one script: a new database (version
// 0) is made from it in one transaction instead of taking every step. A test
// proves both roads give the same database.

namespace plovern_lib::db {

extern const char* const fresh_schema_script;

}  // namespace plovern_lib::db
