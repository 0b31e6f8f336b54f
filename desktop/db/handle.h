#pragma once

// The shared forms of the database and of a flag that several workers read.

#include <atomic>
#include <memory>

#include "desktop/db/database.h"

namespace plovern_lib {

// The migrated "plovern.db" behind its lock.
using DatabaseHandle = std::shared_ptr<db::Database>;
// A yes-or-no that one side sets and other threads read without a lock.
using Flag = std::shared_ptr<std::atomic<bool>>;

}  // namespace plovern_lib
