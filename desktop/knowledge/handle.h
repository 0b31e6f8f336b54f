#pragma once

// "knowledge" (with "files" and "links") of the account's data folder, and
// the two lists kept in memory beside it: the kept links and the member's
// folders, each as last read from the server or changed since by this
// application. Each list has its own lock, held only to copy or replace it
// (never across a request, a file operation or the other lock); the lists
// are caches of the server's, so they may change through a const store.
// The member's folder list on the server is edited by one holder at a time
// (`folder_edits`), whoever edits it: keeping, forgetting, or the move of
// the local table's rows.

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/db/handle.h"
#include "desktop/models/knowledge.h"
#include "desktop/tasks/keyed_gate.h"

namespace plovern_lib {

struct KnowledgeStore {
  std::filesystem::path folder;
  DatabaseHandle db;
  // Guards links.
  mutable std::mutex links_lock;
  mutable std::vector<links::Link> links;
  // Guards folders.
  mutable std::mutex folders_lock;
  mutable std::vector<std::string> folders;
  // Held from the read of the member's folder list to its save.
  mutable tasks::KeyedGate folder_edits;
};

}  // namespace plovern_lib
