#pragma once

// Which files the AI engine reads well, and a bounded count of them in a
// folder tree of the user's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_lib::knowledge {

// In the order messages name them.
inline constexpr std::array<std::string_view, 8> READABLE = {"md",  "markdown", "txt",  "pdf",
                                                             "csv", "json",     "html", "htm"};
inline constexpr std::size_t scan_entry_limit = 10'000;
inline constexpr std::size_t scan_path_limit = 100;

// Whether the last component of a name or path has a READABLE extension
// (ASCII case ignored); ".md", "notes." and "notes" have none.
bool is_readable_file(std::string_view name);

struct Scan {
  std::uint64_t count = 0;
  // Relative to the scanned folder, the first scan_path_limit that count.
  std::vector<std::string> files;
};

// Depth first: a folder's entries in name order, then its sub-folders in
// name order, each wholly before the next; hidden entries and links are
// skipped (and count as examined); the walk stops after scan_entry_limit
// entries. A folder that cannot be read adds nothing.
Scan scan_folder(const std::filesystem::path& folder);

// Whether the path names a folder here, links followed.
bool is_existing_folder(const std::filesystem::path& path);

}  // namespace plovern_lib::knowledge
