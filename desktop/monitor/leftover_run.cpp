/*
 * Closes the monitor run that an earlier process left open. The recovery takes the run lock, reads
 * the run id from the marker and asks the server to close that run, then looks the run up if
 * closing failed. The marker is deleted only once the server has answered, so a failed attempt can
 * be repeated from the same file.
 */
#include "desktop/monitor/leftover_run.h"

#include <mutex>
#include <system_error>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/remote/collection.h"
#include "unicode/unicode.h"

namespace plovern_lib::monitor {

namespace {

void remove_marker(const std::filesystem::path& marker) {
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
}

}  // namespace

std::optional<std::string> read_run_marker(const std::filesystem::path& path) {
  auto text = platform::read_file(path, platform::start_file_cap);
  if (!text || !plovern_core::unicode::is_valid_utf8(*text)) return std::nullopt;
  std::string trimmed(plovern_core::unicode::trim(*text));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

bool close_marked_run(const cloud::OrgSession& session, const std::filesystem::path& marker,
                      std::string_view run_id, std::stop_token stop) {
  // The run as closed and a conflict alike: the server holds it closed.
  if (!remote::collection::finish_run(session, run_id, std::move(stop))) return false;
  remove_marker(marker);
  return true;
}

Recovery recover_leftover_run(MonitorHandle& monitor, std::stop_token stop) {
  std::unique_lock lock(monitor.run_lock, std::try_to_lock);
  if (!lock.owns_lock()) return Recovery::done;
  auto id = read_run_marker(monitor.run_marker);
  if (!id) return Recovery::done;
  auto session = cloud::require_org_session(monitor.cloud);
  if (!session) return Recovery::again;
  if (close_marked_run(*session, monitor.run_marker, *id, stop)) return Recovery::done;
  auto run = remote::collection::fetch_run(*session, *id, stop);
  // The outer value says the lookup succeeded, the inner one that the run exists: only an answered
  // lookup without a run drops the marker.
  if (run && !*run) {
    remove_marker(monitor.run_marker);
    return Recovery::done;
  }
  return Recovery::again;
}

}  // namespace plovern_lib::monitor
