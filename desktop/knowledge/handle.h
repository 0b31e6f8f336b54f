#pragma once

// "knowledge" (with "files" and "links") of the account's data folder.

#include <filesystem>

#include "desktop/db/handle.h"

namespace plovern_lib {

struct KnowledgeStore {
  std::filesystem::path folder;
  DatabaseHandle db;
};

}  // namespace plovern_lib
