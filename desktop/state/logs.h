#pragma once

// The log saved to a file the user chooses: one entry a line, as the log
// writes them, oldest first.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
namespace shell {
class Shell;
}
namespace state {

struct Exported {
  std::string path;  // ill-formed sequences replaced
  std::uint64_t entries = 0;
};

// "Plovern logs 2026-12-19.jsonl" for that local date.
std::string log_export_name(const std::tm& local);
// Writes the entries to `path`, each ending with a line feed (an empty file
// for none), creating or replacing it; the count written.
Result<std::uint64_t> write_log_export(const std::filesystem::path& path, const std::vector<logs::Entry>& entries);
// The save dialog, then the log's retained entries written there and the
// file shown in its folder; none when the dialog closed. Needs no session.
Result<std::optional<Exported>> export_logs(AppState& state, shell::Shell& shell, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::Exported> = [] {
  using T = plovern_lib::state::Exported;
  return record<T>("plovern_lib::state::Exported", open, "The log saved to a file.",
                   field("path", &T::path, required, "Where it was saved."),
                   field("entries", &T::entries, required, usize, "How many log entries the file holds."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Exported);
}  // namespace plovern_core::json
