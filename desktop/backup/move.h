#pragma once

// The one-time move of this computer's old data into the organisation's
// cloud store: every row of the dated copy and every knowledge file, table by
// table, resuming after what the server says it holds, then the settings, a
// check that the server holds every row, and the end of the move.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desktop/backup/backup.h"
#include "desktop/backup/wire.h"
#include "desktop/cloud/client.h"
#include "desktop/db/sqlite.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

// The move's progress reporter (the backup record's report_move_status).
using MoveReporter = std::function<void(const BackupState&, const std::vector<TableReport>&)>;

struct MoveCopy {
  // The dated copy, opened read-only; each query holds `lock`.
  db::Connection* connection = nullptr;
  std::mutex* lock = nullptr;
  // The account's "knowledge" folder, whose files move too.
  std::filesystem::path knowledge;
};

struct MoveLimits {
  std::size_t chunk_bytes = 8'000'000;
  std::chrono::milliseconds rows_timeout{180'000};
  std::size_t check_keys = 1000;
};

// Runs the whole move; answers one report per kind in kind order, or the
// sentence that says why it stopped. Reports `done` itself before answering.
Result<std::vector<TableReport>> move_local_data(const MoveCopy& copy,
                                                                     const Settings& settings,
                                                                     const cloud::OrgSession& session,
                                                                     const MoveReporter& report,
                                                                     const MoveLimits& limits = {});

// Splits rows (their JSON sizes, in order) into chunks of at most `limit`
// bytes, a row above the limit alone: [begin, end) ranges.
std::vector<std::pair<std::size_t, std::size_t>> split_rows_by_size(const std::vector<std::size_t>& sizes,
                                                                    std::size_t limit = 8'000'000);

}  // namespace plovern_lib::backup
