#pragma once

// The knowledge folder's "files" as the move reads them: plain files only
// (no folders, no links, no hidden or unusual names), in byte order, each
// opened without following links and read only up to the size limit.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/backup/copy_reader.h"
#include "desktop/backup/wire.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

struct MovedFile {
  std::string name;
  std::uint64_t size = 0;
  bool operator==(const MovedFile&) const = default;
};

// The plain files of "files" in the knowledge folder, sorted by name in byte
// order; a missing folder has none.
Result<std::vector<MovedFile>> list_moved_files(const std::filesystem::path& knowledge);

// Each named file's record {name, data} with its name as key, in the given
// order. A file above the size limit is not read into a record but named in
// `skipped`.
struct ReadFiles {
  std::vector<PageRow> rows;
  std::vector<Skipped> skipped;
};
Result<ReadFiles> read_moved_files(const std::filesystem::path& knowledge,
                                                       const std::vector<std::string>& names);

}  // namespace plovern_lib::backup
