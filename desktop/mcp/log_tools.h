#pragma once

// The operations behind the MCP tools `get_logs` and `check_for_update`, with
// their argument and answer records.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/result.h"
#include "desktop/updater/update.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::updates {

// Checks now and downloads a newer release; a failure comes already worded
// ("Plovern is up to date" ...).
using CheckAndDownload = std::function<Result<Update>()>;

}  // namespace plovern_lib::updates

namespace plovern_lib::mcp {

struct LogsArgs {
  std::optional<logs::Level> level;
  std::optional<std::size_t> limit;
  bool operator==(const LogsArgs&) const = default;
};

struct Logged {
  std::vector<logs::Entry> entries;
  bool operator==(const Logged&) const = default;
};

struct UpdateCheck {
  updates::Update update;
};

inline constexpr std::size_t default_log_limit = 30;
inline constexpr std::size_t most_log_entries = 100;

// The newest entries at or above the least level, newest first, at most the
// limit (30 when not given, kept within 1 to 100).
Logged pick_log_entries(const std::vector<logs::Entry>& oldest_first, const LogsArgs& args);

// `get_logs`: the process-wide log's recent entries; none while it is not open.
Result<Logged> get_logs(const LogsArgs& args);
Result<Logged> get_logs(AppState& state, const LogsArgs& args, std::stop_token stop = {});

// `check_for_update`.
Result<UpdateCheck> check_for_update(const updates::CheckAndDownload& check_and_download);
// The same with the application's updater (beside the application's host).
Result<UpdateCheck> check_for_update(AppState& state, std::stop_token stop = {});
// Whether `check_for_update` answers from memory: this copy has no updater,
// or one that does not update.
bool update_check_at_once(AppState& state);

inline constexpr std::string_view get_logs_description =
    "What the app did on this computer lately, the newest first: the app's log of the last week. Every call "
    "to "
    "Plovern's server, answered (`api-answered`: path, status, size, how long) or not (`api-failed`: why); "
    "its live "
    "connection to the org's changes (`changes-connected`, `changes-ended`, `changes-failed`) and each "
    "change it "
    "heard (`changed`, the topics); the app's starts, sign-ins, org switches, runs (`run-started`, "
    "`run-ended`), MCP "
    "tool calls (`mcp-called`) and updates. Ask `level: \"warn\"` for the failures alone, which the answered "
    "calls "
    "otherwise crowd out. Read it when the user reports errors or slowness, to say what failed, how often "
    "and why, "
    "how slow the calls were and how many there were, and whether it looks like their connection (cut-short "
    "answers, timeouts, a server out of reach) or the app. The user exports the whole log from Settings › "
    "App to "
    "share it.";

inline constexpr std::string_view check_for_update_description =
    "Checks now whether a newer version of Plovern has been released, and downloads it if so (the app also "
    "checks "
    "at launch and every hour, and installs a downloaded version on its own at the first quiet moment; "
    "get_status "
    "shows where it stands as `update`). `state` is `downloading` or `ready` with the new `version`, "
    "`installing`, "
    "`current` when this is the latest, `unknown` when the check failed, or `off` in a development copy, "
    "which "
    "never updates.";

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::LogsArgs> = record<plovern_lib::mcp::LogsArgs>(
    "plovern_lib::mcp::LogsArgs", closed, "",
    field("limit", &plovern_lib::mcp::LogsArgs::limit, defaulted, usize,
          "How many entries, the newest first, 1 to 100; 30 when not given."),
    field("level", &plovern_lib::mcp::LogsArgs::level, defaulted,
          "The least level read: \"warn\" for warnings and errors only, \"error\" for errors only;\n"
          "\"info\", everything, when not given."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::LogsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::Logged> = record<plovern_lib::mcp::Logged>(
    "plovern_lib::mcp::Logged", closed,
    "The log's latest entries, the newest first (src/logs), in an object, as MCP structured\nresults are.",
    field("entries", &plovern_lib::mcp::Logged::entries, required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Logged);
template <>
inline constexpr auto description<plovern_lib::mcp::UpdateCheck> = record<plovern_lib::mcp::UpdateCheck>(
    "plovern_lib::mcp::UpdateCheck", closed,
    "Whether a newer release is out (src/updates), in an object, as MCP structured results are.",
    field("update", &plovern_lib::mcp::UpdateCheck::update, required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::UpdateCheck);
}  // namespace plovern_core::json
