/*
 * Answers the log and update tools. The log's entries pass from the process-wide log through
 * pick_log_entries, which filters and bounds them; an update check wraps the callable's state or
 * hands on its error.
 */
#include "desktop/mcp/log_tools.h"

#include <algorithm>
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::LogsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Logged);
PLOVERN_JSON_CODEC(plovern_lib::mcp::UpdateCheck);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

Logged pick_log_entries(const std::vector<logs::Entry>& oldest_first, const LogsArgs& args) {
  // A limit of 0 becomes 1, and 1000 becomes 100.
  const std::size_t limit =
      std::clamp<std::size_t>(args.limit.value_or(default_log_limit), 1, most_log_entries);
  const logs::Level least = args.level.value_or(logs::Level::info);
  Logged out;
  // The limit counts entries kept, not entries looked at, so newer ones below the level do not use
  // it up.
  for (auto it = oldest_first.rbegin(); it != oldest_first.rend() && out.entries.size() < limit; ++it)
    if (it->level >= least) out.entries.push_back(*it);
  return out;
}

Result<Logged> get_logs(const LogsArgs& args) {
  if (!logs::log_is_open()) return Logged{};
  auto entries = logs::recent_log_entries();
  if (!entries) return std::unexpected("could not read the log: " + entries.error());
  return pick_log_entries(*entries, args);
}

Result<Logged> get_logs(AppState&, const LogsArgs& args, std::stop_token) {
  return get_logs(args);
}

Result<UpdateCheck> check_for_update(
    const updates::CheckAndDownload& check_and_download) {
  auto state = check_and_download();
  if (!state) return std::unexpected(state.error());
  return UpdateCheck{std::move(*state)};
}

}  // namespace plovern_lib::mcp
