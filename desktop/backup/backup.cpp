/*
 * Copies the local SQLite database to a dated file, reads the old settings with their defaults,
 * and runs the task that hands both to the move. The task takes a shared flag, waits until no
 * other work is going on, then copies, saves a marker naming the copy, moves, and saves the marker
 * again as moved. That marker carries progress from one attempt to the next, so a repeat can use
 * the copy already made. Errors travel as results up to the task, which reports them through its
 * callbacks.
 */
#include "desktop/backup/backup.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "desktop/db/settings.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "settings/model_names.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::backup::Settings);
}  // namespace plovern_core::json

namespace plovern_lib::backup {

namespace {

// The column as the model's matchers take it.
plovern_core::column::Value column_value(const db::Statement& stmt) {
  namespace column = plovern_core::column;
  switch (stmt.column_type(0)) {
    case SQLITE_INTEGER:
      return stmt.column_int(0);
    case SQLITE_FLOAT:
      return stmt.column_double(0);
    case SQLITE_TEXT:
      return column::Text{stmt.column_text(0)};
    case SQLITE_BLOB: {
      const std::string bytes = stmt.column_text(0);
      return column::Blob{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    }
    default:
      return column::Null{};
  }
}

// The names stand in the order of the variant's alternatives, so a change of that order must be
// made here too. Index 3 gives "Text".
std::string_view column_type_name(const plovern_core::column::Value& value) {
  static constexpr std::string_view names[] = {"Null", "Integer", "Real", "Text", "Blob"};
  return names[value.index()];
}

// Reads `model` then `effort` with one statement, under the lock. A stored
// name the model does not know fails the whole reading, as the database
// layer's error for that column.
db::Result<> read_model_and_effort(db::Database& db, Settings& out) {
  return db.with([&](db::Connection& connection) -> db::Result<> {
  auto stmt = connection.prepare("SELECT value FROM settings WHERE key = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  auto read = [&](const char* key, auto& value, auto match) -> db::Result<> {
    // SQLite refuses to bind on a statement that has been stepped, so the reset must come before
    // the second key is bound.
    if (auto r = stmt->reset(); !r) return r;
    if (auto b = stmt->bind(1, std::string_view(key)); !b) return b;
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    // No row leaves the field at the default it was constructed with.
    if (!*row) return {};
    const plovern_core::column::Value stored = column_value(*stmt);
    auto matched = match(stored);
    if (!matched) {
      const auto& failure = matched.error();
      const std::string message =
          failure.kind == plovern_core::column::ConversionFailure::Kind::utf8
              ? fmt::format("Invalid UTF-8 in column at index: 0, name: value: {}", failure.detail)
              : fmt::format("Invalid column type {} at index: 0, name: value", column_type_name(stored));
      return std::unexpected(db::Error{SQLITE_MISMATCH, SQLITE_MISMATCH, message});
    }
    value = *matched;
    return {};
  };
  if (auto r = read("model", out.model, plovern_core::settings::model_from_str); !r) return r;
  return read("effort", out.effort, plovern_core::settings::effort_from_str);
  });
}

bool something_at(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status doesn't follow links, so a dangling link still counts as something there.
  auto status = std::filesystem::symlink_status(path, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

db::Result<Settings> read_local_settings(db::Database& db) {
  using db::SettingKey;
  Settings s;
  if (auto r = read_model_and_effort(db, s); !r) return std::unexpected(r.error());

  auto budget = db::read_setting(db, SettingKey::run_budget);
  if (!budget) return std::unexpected(budget.error());
  // A missing value and one that doesn't parse both become 100.
  s.run_budget_cents = (*budget ? db::parse_u32(**budget) : std::nullopt).value_or(100);

  auto comments = db::read_setting(db, SettingKey::collect_comments);
  if (!comments) return std::unexpected(comments.error());
  s.collect_comments = *comments == std::optional<std::string>("true");

  auto auto_run = db::read_setting(db, SettingKey::auto_run);
  if (!auto_run) return std::unexpected(auto_run.error());
  // "off" leaves the field empty, a number such as "1700" gives 1700, and a missing or unparsable
  // value gives 0, which still means automatic runs are on.
  if (*auto_run == std::optional<std::string>("off")) {
    s.auto_run_since = std::nullopt;
  } else {
    s.auto_run_since = (*auto_run ? db::parse_i64(**auto_run) : std::nullopt).value_or(0);
  }

  auto importance = db::read_importance_levels(db);
  if (!importance) return std::unexpected(importance.error());
  s.importance = std::move(*importance);

  auto instructions = db::read_setting(db, SettingKey::instructions);
  if (!instructions) return std::unexpected(instructions.error());
  s.instructions = std::move(*instructions);

  auto daily = db::read_daily_limit(db);
  if (!daily) return std::unexpected(daily.error());
  s.daily_limit = *daily;

  // Each reader is paired with the field it fills; the first failure ends the whole reading, so no
  // half-filled Settings gets out.
  for (auto [reader, flag] :
       {std::pair{&db::read_auto_react, &s.auto_react}, std::pair{&db::read_auto_repost, &s.auto_repost},
        std::pair{&db::read_scheduling, &s.scheduling}, std::pair{&db::read_advanced, &s.advanced}}) {
    auto value = reader(db);
    if (!value) return std::unexpected(value.error());
    *flag = *value;
  }

  for (auto [key, text] : {std::pair{SettingKey::publora_platform, &s.publora_platform},
                           std::pair{SettingKey::apify_token, &s.apify_token},
                           std::pair{SettingKey::publora_key, &s.publora_key}}) {
    auto value = db::read_setting(db, key);
    if (!value) return std::unexpected(value.error());
    *text = std::move(*value);
  }
  return s;
}

std::string local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::filesystem::path choose_copy_path(const std::filesystem::path& data_folder,
                                       const std::string& local_date) {
  auto path = data_folder / fmt::format("plovern-backup-{}.db", local_date);
  // With the plain name and -2 taken, the result is -3. The name is only found free, not reserved;
  // the exclusive open in copy_database settles that.
  for (unsigned n = 2; something_at(path); ++n)
    path = data_folder / fmt::format("plovern-backup-{}-{}.db", local_date, n);
  return path;
}

Result<void> copy_database(db::Database& db, const std::filesystem::path& path) {
  auto failed = [](const std::string& why) {
    return std::unexpected(fmt::format("the database can't be copied: {}", why));
  };
  // The copy holds every secret the database does: private before its
  // first byte. SQLite writes into an empty file it finds there.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // O_EXCL makes the open fail if anything is at the path. Returning here, before the removal
  // below, leaves a file this call didn't create untouched.
  if (fd < 0) return failed(platform::error_text(errno));
  // Where its file system keeps a mode of its own, the copy has that one.
  (void)platform::set_mode(fd, path, 0600);
  ::close(fd);
  db::Result<> vacuumed;
  {
    vacuumed = db.with([&](db::Connection& connection) -> db::Result<> {
      auto stmt = connection.prepare("VACUUM INTO ?1");
      if (!stmt) return std::unexpected(stmt.error());
      // The path is bound as a value, so quotes in it need no escaping.
      if (auto b = stmt->bind(1, path.string()); !b) return std::unexpected(b.error());
      return stmt->run();
    });
  }
  if (!vacuumed) {
    std::error_code ec;
    // Takes away the file created above, so that a failed copy isn't left looking like a backup.
    // The removal's own error is dropped in favour of the database's.
    std::filesystem::remove(path, ec);
    return failed(vacuumed.error().message);
  }
  return {};
}

void run_backup_task(const TaskParts& p) {
  bool owns_flag = false;
  try {
    if (!p.live || !p.has_move_target()) return;
    // The stage is checked first, so a finished move doesn't touch the flag. exchange returns the
    // old value, so of several tasks at once just one gets false and goes on.
    if (p.kept_marker().stage != Stage::moved && !p.task_running->exchange(true)) {
      owns_flag = true;
      // Stays true through the waiting and after a failure; only a successful outcome clears it.
      p.data_must_move->store(true);

      // All three are asked again on each pass, so work that starts during a pause is waited for
      // too.
      for (;;) {
        std::vector<WaitingOn> on;
        if (p.run_in_progress()) on.push_back(WaitingOn::run);
        if (p.writer_busy()) on.push_back(WaitingOn::writer);
        if (p.chat_running()) on.push_back(WaitingOn::chat);
        if (on.empty()) break;
        p.report_waiting(on);
        p.pause();
      }

      std::optional<db::Connection> copy;
      auto outcome = [&]() -> Result<void> {
        auto marker = p.kept_marker();
        std::filesystem::path copy_path;
        if (marker.copy && something_at(*marker.copy)) {
          copy_path = *marker.copy;
        } else {
          p.report_copying();
          copy_path = choose_copy_path(p.data_folder, p.today());
          if (auto copied = copy_database(*p.live, copy_path); !copied) return copied;
          // Saved before the move, so if the move fails the next attempt finds this copy and
          // doesn't make another.
          if (auto saved = p.save_marker(Marker{Stage::moving, copy_path}); !saved) return saved;
        }
        auto opened = db::Connection::open_read_only(copy_path);
        if (!opened) return std::unexpected("the backup copy can't be read: " + opened.error().message);
        copy.emplace(std::move(*opened));
        auto settings = read_local_settings(*p.live);
        if (!settings) return std::unexpected("the settings can't be read: " + settings.error().message);
        if (auto moved = p.move(*copy, p.data_folder / "knowledge", *settings); !moved) return moved;
        // Read afresh so that only the stage changes and whatever else the marker holds by now is
        // kept.
        auto done = p.kept_marker();
        done.stage = Stage::moved;
        return p.save_marker(done);
      }();

      // Closes the copy before the outcome is reported and the flag is released.
      copy.reset();
      if (outcome) {
        p.data_must_move->store(false);
        p.report_done();
      } else {
        p.report_failed(outcome.error());
      }
      p.task_running->store(false);
      // From here an exception in the calls below must not be reported as a failed move, nor clear
      // a flag another task may have taken since.
      owns_flag = false;
    }

    // Holds after this call's own move and also when the data had moved before, so such a call
    // repeats the notices.
    if (p.kept_marker().stage == Stage::moved) {
      p.notify_everything();
      p.wake_writer();
      p.wake_differ();
    }
  } catch (const std::exception& e) {
    if (owns_flag) {
      p.report_failed(fmt::format("Plovern failed unexpectedly: {}", e.what()));
      p.task_running->store(false);
    }
  }
}

}  // namespace plovern_lib::backup
