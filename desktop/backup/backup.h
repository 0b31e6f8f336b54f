#pragma once

// The dated backup of the local database and the task that makes it before
// this computer's old data moves to the cloud.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/db/database.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "settings/importance.h"
#include "settings/model.h"

namespace plovern_lib::backup {

// This computer's old local settings, as the move sends them once. It holds
// the Apify token and the Publora key: never log it.
struct Settings {
  std::uint32_t run_budget_cents = 100;
  bool collect_comments = false;
  std::optional<std::int64_t> auto_run_since;  // none while automatic runs are off
  plovern_core::settings::ImportanceLevels importance;
  std::optional<std::string> instructions;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
  std::optional<std::uint32_t> daily_limit;
  bool auto_react = false;
  bool auto_repost = false;
  bool scheduling = true;
  bool advanced = false;
  std::optional<std::string> publora_platform;
  std::optional<std::string> apify_token;
  std::optional<std::string> publora_key;
  bool operator==(const Settings&) const = default;
};

// What `back_up` answers, and the task checks, when no one is signed in with a
// working org: whatever the session check's own failure was.
inline constexpr std::string_view move_target_missing =
    "Sign in, and choose the org your data goes to, first.";
template <class SessionCheck>
Result<void> require_move_target(const SessionCheck& require_org_session) {
  if (!require_org_session()) return std::unexpected(std::string(move_target_missing));
  return {};
}

// Reads the settings from the live database, each key's default applied; a
// `model` or `effort` outside its words fails the reading.
db::Result<Settings> read_local_settings(db::Database& db);

// "plovern-backup-{date}.db" in the folder, or "plovern-backup-{date}-{n}.db"
// with n from 2 while something is at the path.
std::filesystem::path choose_copy_path(const std::filesystem::path& data_folder,
                                       const std::string& local_date);

// Today's local date as "%Y-%m-%d".
std::string local_date_today();

// Writes a complete copy of the database to `path` (created 0600 first, and
// only if nothing is there) with VACUUM INTO, holding the database's lock.
Result<void> copy_database(db::Database& db, const std::filesystem::path& path);

// How far the move has come, as "cloud.json" records it.
enum class Stage { needed, moving, moved };
struct Marker {
  Stage stage = Stage::needed;
  std::optional<std::filesystem::path> copy;
  bool operator==(const Marker&) const = default;
};

// What the task waits for, in this order.
enum class WaitingOn { run, writer, chat };

// What the backup task needs from the rest of the application. The session
// the move uses is taken by `move` itself, copied once when the task starts.
struct TaskParts {
  std::filesystem::path data_folder;
  db::Database* live = nullptr;
  // False when no one is signed in with a working org: the task ends at once.
  std::function<bool()> has_move_target;
  std::function<Marker()> kept_marker;
  std::function<Result<void>(const Marker&)> save_marker;
  std::atomic<bool>* task_running = nullptr;
  std::atomic<bool>* data_must_move = nullptr;
  std::function<bool()> run_in_progress;
  std::function<bool()> writer_busy;
  std::function<bool()> chat_running;
  std::function<void(const std::vector<WaitingOn>&)> report_waiting;
  std::function<void()> report_copying;
  std::function<void(const std::string&)> report_failed;
  std::function<void()> report_done;
  std::function<Result<void>(db::Connection& copy, const std::filesystem::path& knowledge,
                                                 const Settings& settings)>
      move;
  // After a task that finds the data moved: the window, the writer, the differ.
  std::function<void()> notify_everything;
  std::function<void()> wake_writer;
  std::function<void()> wake_differ;
  // The pause between two checks of the work in progress (a second).
  std::function<void()> pause;
  std::function<std::string()> today = local_date_today;
};

// The whole backup: wait for quiet, copy (or reuse the marker's copy),
// record it, read the settings, move, record the outcome. Never throws.
void run_backup_task(const TaskParts& parts);

}  // namespace plovern_lib::backup

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::backup::Settings> = record<plovern_lib::backup::Settings>(
    "plovern_lib::backup::Settings", closed, "This computer's old local settings, moved once to the cloud.",
    field("runBudgetCents", &plovern_lib::backup::Settings::run_budget_cents, required),
    field("collectComments", &plovern_lib::backup::Settings::collect_comments, required),
    field("autoRunSince", &plovern_lib::backup::Settings::auto_run_since, optional),
    field("importance", &plovern_lib::backup::Settings::importance, required),
    field("instructions", &plovern_lib::backup::Settings::instructions, optional),
    field("model", &plovern_lib::backup::Settings::model, required),
    field("effort", &plovern_lib::backup::Settings::effort, required),
    field("dailyLimit", &plovern_lib::backup::Settings::daily_limit, optional),
    field("autoReact", &plovern_lib::backup::Settings::auto_react, required),
    field("autoRepost", &plovern_lib::backup::Settings::auto_repost, required),
    field("scheduling", &plovern_lib::backup::Settings::scheduling, required),
    field("advanced", &plovern_lib::backup::Settings::advanced, required),
    field("publoraPlatform", &plovern_lib::backup::Settings::publora_platform, optional),
    field("apifyToken", &plovern_lib::backup::Settings::apify_token, optional, secret),
    field("publoraKey", &plovern_lib::backup::Settings::publora_key, optional, secret));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::backup::Settings);
}  // namespace plovern_core::json
