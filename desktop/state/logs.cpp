#include "desktop/state/logs.h"

#include <fmt/format.h>

#include "desktop/platform/files.h"
#include "desktop/shell/shell.h"
#include "desktop/state/app_state.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::Exported);

namespace plovern_lib::state {

std::string log_export_name(const std::tm& local) {
  return fmt::format("Plovern logs {:04}-{:02}-{:02}.jsonl", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

Result<std::uint64_t> write_log_export(const std::filesystem::path& path, const std::vector<logs::Entry>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    logs::write_log_entry(entry, text);
    text += '\n';
  }
  // Readable by the user's other programs, as any file they save.
  if (auto written = platform::replace_file(path, text, 0644); !written) return std::unexpected(written.error());
  return entries.size();
}

Result<std::optional<Exported>> export_logs(AppState& state, shell::Shell& shell, std::stop_token) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto chosen =
      shell.choose_file(shell::FileDialog::save_file("Export the log", log_export_name(local), "JSON Lines", {"jsonl"}));
  if (!chosen) return std::unexpected("could not save there: " + chosen.error());
  if (!*chosen) return std::optional<Exported>{};
  const auto& path = **chosen;
  // A log never opened in this process gives no entries: an empty file.
  auto entries = logs::recent_log_entries();
  if (!entries) return std::unexpected("could not save the log: " + entries.error());
  auto count = write_log_export(path, *entries);
  if (!count) return std::unexpected("could not save the log: " + count.error());
  // The file is saved whether or not the file manager shows it.
  (void)state.opener({platform::OpenKind::reveal, path.string()});
  return std::optional<Exported>(Exported{plovern_core::unicode::to_valid_utf8(path.native()), *count});
}

}  // namespace plovern_lib::state
