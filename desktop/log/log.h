#pragma once

// The account's JSON-lines log, "logs.jsonl" in its data folder.
//
// Every part of the application logs through `log_event` (or the `info`,
// `warn` and `error` shorthands). It is process-wide, thread-safe, never
// throws, never writes to standard output, and does nothing until `open_log`
// has succeeded once. A failure to write an entry only loses that entry.
//
//   logs::log_event(logs::Level::warn, "api-failed", "Plovern's server failed (502). Try again.",
//                   {{"method", "GET"}, {"path", "/v1/me"}, {"ms", 20}, {"refused", false}});
//   logs::info("started", "", {{"version", "0.1.0"}});

#include <sys/statvfs.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/log/log_level.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::logs {

using plovern_core::json::Json;

// One thing that happened: one line of the log.
struct Entry {
  std::int64_t at = 0;  // Unix milliseconds
  Level level = Level::info;
  std::string event;    // kebab-case, "api-failed"
  std::string message;  // what the user was told, or would be; may be empty
  Json context = Json::object();
  bool operator==(const Entry&) const = default;
};

// Unix milliseconds now; injected so that tests can set the time.
using Clock = std::function<std::int64_t()>;
std::int64_t system_now_ms() noexcept;

// The bytes we may still write on the file system of a folder (statvfs);
// none when it cannot be told. Injected so that tests can fill the disk.
using FreeRoom = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;
std::optional<std::uint64_t> folder_free_bytes(const std::filesystem::path& folder) noexcept;
// What a file system's statvfs says of its room: none from one that reports
// no blocks at all, as some do while writes succeed.
std::optional<std::uint64_t> reported_free_bytes(const struct statvfs& st) noexcept;

// Retention: the last 7 days, the newest 50,000 entries, the newest 15 MiB.
inline constexpr std::int64_t keep_ms = 604'800'000;
inline constexpr std::size_t keep_entries = 50'000;
inline constexpr std::uint64_t keep_bytes = 15'728'640;
// A trim that has to drop lines for size keeps the newest 12 MiB only, so that
// the lines after it have room: the next trim for size is 3 MiB of lines away,
// not one line.
inline constexpr std::uint64_t trimmed_bytes = keep_bytes / 5 * 4;
// An append trims at the 5,000th append since the last trim, or a day after it.
inline constexpr std::uint64_t trim_every_appends = 5'000;
inline constexpr std::int64_t trim_every_ms = 86'400'000;
// After a failed trim (a full disk), the next is tried only this many lines
// or this long after it, whichever comes first: a disk without room rarely
// has it a line later, and each try reads the whole log.
inline constexpr std::uint64_t retry_trim_appends = 2'000;
inline constexpr std::int64_t retry_trim_ms = 60'000;
// A message is cut to this many characters, then "…".
inline constexpr std::size_t message_chars = 2'000;

// The process-wide log. Logging before `open_log` succeeded does nothing.
void log_event(Level level, std::string_view event, std::string_view message,
               Json context = Json::object()) noexcept;
inline void info(std::string_view event, std::string_view message = {},
                 Json context = Json::object()) noexcept {
  log_event(Level::info, event, message, std::move(context));
}
inline void warn(std::string_view event, std::string_view message = {},
                 Json context = Json::object()) noexcept {
  log_event(Level::warn, event, message, std::move(context));
}
inline void error(std::string_view event, std::string_view message = {},
                  Json context = Json::object()) noexcept {
  log_event(Level::error, event, message, std::move(context));
}

// Opens "logs.jsonl" in the data folder as the process-wide log, trimming it
// first. Called once at start-up. A trim that fails (a full disk) is said in
// one line on standard error, and the log is open all the same: its lines
// are written as soon as writing works again. Fails, the log left closed,
// only where the start must stop: the file's file system keeps a mode for it,
// or for the file the trim would put in its place, that lets other users in
// (`platform::check_kept_mode_private`'s sentence); the log is then left as
// it was found.
Result<void> open_log(const std::filesystem::path& data_folder);
// Whether the process-wide log is open.
bool log_is_open() noexcept;
// The entries the retention keeps now, oldest first, without rewriting the
// file; an empty list when the log is not open.
Result<std::vector<Entry>> recent_log_entries();

class LogFile;
// What `open_log` does to the log before it is used: removes a leftover
// "logs.jsonl.tmp" and trims the log at its clock's time, saying a failure on
// standard error.
Result<void> start_log(LogFile& log);

// One log file. The process-wide log is one of these; tests make their own.
class LogFile {
 public:
  explicit LogFile(std::filesystem::path path, Clock clock = system_now_ms,
                   FreeRoom free_room = folder_free_bytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends one entry at the clock's time, then trims when a trim is due.
  void append(Level level, std::string_view event, std::string_view message, Json context) noexcept;
  // Rewrites the file to what the retention keeps at `now`, through
  // "logs.jsonl.tmp" and a rename. Without room for the new content on the
  // disk, no temporary is written and the trim fails.
  Result<void> trim(std::int64_t now);
  // What the retention keeps at the clock's time, oldest first.
  Result<std::vector<Entry>> recent_entries();
  // Opens the file as a line would, making it when missing: the mode its
  // file system keeps in place of 0600, if any.
  std::optional<platform::ModeKept> open_now();

  const std::filesystem::path& path() const noexcept { return path_; }
  std::filesystem::path temporary_path() const;
  std::uint64_t appends_since_trim() const noexcept { return appends_.load(); }
  std::int64_t last_trim() const noexcept { return last_trim_.load(); }
  bool last_trim_failed() const noexcept { return trim_failed_.load(); }
  std::int64_t now() const { return clock_(); }

 private:
  std::filesystem::path path_;
  Clock clock_;
  FreeRoom free_room_;
  std::atomic<std::uint64_t> appends_{0};
  std::atomic<std::int64_t> last_trim_{0};
  std::atomic<bool> trim_failed_{false};
  // Guards the file: one line is appended, or the file trimmed and replaced,
  // at a time. No other lock is taken inside it.
  std::mutex lock_;
  // The file lines are appended to, kept open between them; -1 when closed.
  int fd_ = -1;
  // Which file `fd_` is (device and inode), to tell when another is in the
  // log's place.
  dev_t open_device_ = 0;
  ino_t open_inode_ = 0;
  // The last line failed part-way, perhaps leaving part of it in the file.
  bool torn_ = false;
  // The mode the file system keeps for the open file in place of 0600, and
  // whether one was told: it is told once, by an append outside the lock,
  // since the teller logs.
  std::optional<platform::ModeKept> kept_;
  bool kept_told_ = false;
  // Opens the file in the log's place, made 0600 and its mode read back.
  bool open_file();
  std::optional<platform::ModeKept> take_untold_mode();
  // Appends one line; the file's size after it, or none when it was lost.
  std::optional<std::uint64_t> write_line(std::string_view line);
  void close_file() noexcept;
  // Whether an append that left the file at `size` bytes, as the `n`th since
  // the last trim, at `now`, trims.
  bool trim_due(std::uint64_t size, std::uint64_t n, std::int64_t now) const noexcept;
  // The trim's work, under the lock.
  Result<void> rewrite(std::int64_t now);
};

// The entries of a log file in file order (no file: none). Lines that do not
// read as an entry, invalid UTF-8 included, are skipped.
Result<std::vector<Entry>> read_log_entries(const std::filesystem::path& path);
// The entries the retention keeps at `now`, in their order.
std::vector<Entry> keep_recent_entries(std::vector<Entry> entries, std::int64_t now);
// One entry as its compact JSON object, without the line feed, at the end of `out`.
void write_log_entry(const Entry& entry, std::string& out);
// One line read as an entry, or none when it is not one.
std::optional<Entry> read_log_line(std::string_view line);
// `message` cut to 2,000 characters and "…" when it is longer.
std::string cut_message(std::string_view message);

}  // namespace plovern_lib::logs

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::logs::Level> = enumeration<plovern_lib::logs::Level>(
    "plovern_lib::logs::Level", EnumFlags{.own_name = true, .documented_values = false, .object_form = true},
    "How bad it was, the least first: Info < Warn < Error, as they are declared.",
    value(plovern_lib::logs::Level::info, "info"), value(plovern_lib::logs::Level::warn, "warn"),
    value(plovern_lib::logs::Level::error, "error"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::logs::Level);
template <>
inline constexpr auto description<plovern_lib::logs::Entry> = record<plovern_lib::logs::Entry>(
    "plovern_lib::logs::Entry", open, "One thing that happened.",
    field("at", &plovern_lib::logs::Entry::at, required, "When, in milliseconds."),
    field("level", &plovern_lib::logs::Entry::level, required),
    field("event", &plovern_lib::logs::Entry::event, required, "What, in kebab case: \"api-failed\"."),
    field("message", &plovern_lib::logs::Entry::message, required, "What the user was told, or would be."),
    field("context", &plovern_lib::logs::Entry::context, required,
          "Where and how: an object, `{}` for nothing more."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::logs::Entry);
}  // namespace plovern_core::json
