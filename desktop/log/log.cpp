#include "desktop/log/log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "desktop/log/log_form.h"
#include "desktop/log/log_lines.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "json/append.h"
#include "json/messages.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::logs::Level);
PLOVERN_JSON_CODEC(plovern_lib::logs::Entry);
}  // namespace plovern_core::json

namespace plovern_lib::logs {

namespace json = plovern_core::json;

std::int64_t system_now_ms() noexcept {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::optional<std::uint64_t> reported_free_bytes(const struct statvfs& st) noexcept {
  // A file system that counts no blocks at all (some FUSE and overlay ones)
  // tells nothing of its room, though writes succeed.
  if (st.f_blocks == 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

std::optional<std::uint64_t> folder_free_bytes(const std::filesystem::path& folder) noexcept {
  struct statvfs st {};
  const char* name = folder.empty() ? "." : folder.c_str();
  if (::statvfs(name, &st) != 0) return std::nullopt;
  return reported_free_bytes(st);
}

namespace {

// The time of the oldest entry a trim at `now` keeps.
std::int64_t oldest_kept(std::int64_t now) {
  return now < std::numeric_limits<std::int64_t>::min() + keep_ms ? std::numeric_limits<std::int64_t>::min()
                                                                  : now - keep_ms;
}

// Keeps, as lines stream past, what the retention would keep of them: the
// entries of the last 7 days, at most the newest 50,000, whose lines add up
// to at most 15 MiB. Each kept entry is held as its line as it will be written.
class Retention {
 public:
  explicit Retention(std::int64_t now) : oldest_(oldest_kept(now)) {}

  // Whether the entry is recent enough to be taken.
  bool add(const Entry& entry) {
    if (entry.at < oldest_) return false;
    std::string line;
    write_log_entry(entry, line);
    keep(std::move(line));
    return true;
  }
  // A line already in the writer's form, kept as it stands.
  void add_written(std::int64_t at, std::string_view line) {
    if (at < oldest_) return;
    keep(std::string(line));
  }

  std::size_t size() const { return kept_.size(); }

  // The new content of a trim. One that had to drop lines for size keeps
  // only the newest `trimmed_bytes` of them, so that the next trim for size
  // is thousands of lines away rather than at the next line.
  std::string trimmed_content() {
    // Only when the size rule is what cut: a line it dropped that the count
    // rule would have dropped anyway does not count.
    if (last_size_drop_ && *last_size_drop_ + keep_entries >= taken_)
      while (bytes_ > trimmed_bytes) drop_oldest();
    std::string out;
    out.reserve(bytes_);
    for (const auto& line : kept_) out += line;
    return out;
  }

  // Every kept line is in the writer's form, so it reads back as its entry.
  std::vector<Entry> entries() && {
    std::vector<Entry> out;
    out.reserve(kept_.size());
    for (const auto& line : kept_)
      if (auto entry = read_log_line(std::string_view(line).substr(0, line.size() - 1)))
        out.push_back(std::move(*entry));
    return out;
  }

 private:
  void keep(std::string line) {
    line += '\n';
    bytes_ += line.size();
    kept_.push_back(std::move(line));
    ++taken_;
    while (kept_.size() > keep_entries) drop_oldest();
    while (bytes_ > keep_bytes) {
      last_size_drop_ = taken_ - kept_.size();
      drop_oldest();
    }
  }
  void drop_oldest() {
    bytes_ -= kept_.front().size();
    kept_.pop_front();
  }

  std::int64_t oldest_;
  std::uint64_t taken_ = 0;  // lines taken so far
  // Which line, counting from 0 among those taken, the size rule dropped last.
  std::optional<std::uint64_t> last_size_drop_;
  std::deque<std::string> kept_;
  std::uint64_t bytes_ = 0;
};

Result<Scanned> scan_entries(const std::filesystem::path& path, Retention& retention) {
  return scan_log_lines(path, [&](std::string_view line) {
    if (auto at = written_line_time(line))
      retention.add_written(*at, line);
    else if (auto entry = read_log_line(line))
      retention.add(*entry);
  });
}

// What a trim keeps of the log's last lines at the least, read from its
// last `tail` bytes only: the newest lines in the writer's form of the last
// 7 days, up to the first line that is an entry in another form (its new
// form's size is not known), within the count and the 12 MiB every trim
// keeps of the newest. Lines that are no entry are dropped by every trim.
// None when the file is no longer than `tail` (reading it whole costs no more).
std::optional<std::uint64_t> newest_kept_bytes(const std::filesystem::path& path, std::int64_t now,
                                               std::uint64_t tail) {
  auto file = platform::open_regular_file(path, max_log_file_bytes);
  if (!file || file->size() <= tail) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(tail), '\0');
  const auto from = static_cast<off_t>(file->size() - tail);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n =
        ::pread(file->fd(), bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  // The first line is cut; the rest are whole.
  const auto first = bytes.find('\n');
  if (first == std::string::npos) return std::nullopt;
  std::vector<std::string> lines;
  LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
  splitter.feed(std::string_view(bytes).substr(first + 1));
  splitter.finish();
  const std::int64_t oldest = oldest_kept(now);
  std::uint64_t kept = 0;
  std::size_t count = 0;
  for (auto line = lines.rbegin(); line != lines.rend() && count < keep_entries; ++line) {
    if (auto at = written_line_time(*line)) {
      if (*at < oldest) continue;
      if (kept + line->size() + 1 > trimmed_bytes) break;
      kept += line->size() + 1;
      ++count;
    } else if (read_log_line(*line)) {
      break;
    }
  }
  return kept;
}

std::atomic<LogFile*> process_log{nullptr};

// The reader takes a missing "context" for null, but a line must hold all
// five values. The text is valid JSON already: a walk of its top level
// tells whether the object names "context" or the array holds five values.
bool holds_context(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  const bool object = text[i] == '{';
  int depth = 0;
  std::size_t values = 0;
  bool expect_key = object;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      std::size_t start = i + 1;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (depth == 1 && object && expect_key) {
        if (text.substr(start, i - start) == "context") return true;
        expect_key = false;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (++depth == 1) continue;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expect_key = object;
      ++values;
    }
  }
  return !object && values + 1 >= 5;
}

}  // namespace

std::string cut_message(std::string_view message) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if ((static_cast<unsigned char>(message[i]) & 0xC0) == 0x80) continue;
    if (chars == message_chars) {
      std::string out(message.substr(0, i));
      out += "\xE2\x80\xA6";
      return out;
    }
    ++chars;
  }
  return std::string(message);
}

void write_log_entry(const Entry& entry, std::string& out) {
  out += "{\"at\":";
  out += std::to_string(entry.at);
  out += ",\"level\":\"";
  out += level_name(entry.level);
  out += "\",\"event\":";
  json::append_json_string(out, entry.event);
  out += ",\"message\":";
  json::append_json_string(out, entry.message);
  out += ",\"context\":";
  json::append_json(out, entry.context);
  out += '}';
}

std::optional<Entry> read_log_line(std::string_view line) {
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  if (!plovern_core::unicode::is_valid_utf8(line)) return std::nullopt;
  auto entry = json::from_text<Entry>(line);
  if (!entry || !holds_context(line)) return std::nullopt;
  return std::move(*entry);
}

Result<std::vector<Entry>> read_log_entries(const std::filesystem::path& path) {
  std::vector<Entry> out;
  auto scanned = scan_log_lines(path, [&](std::string_view line) {
    if (auto entry = read_log_line(line)) out.push_back(std::move(*entry));
  });
  if (!scanned) return std::unexpected(scanned.error());
  return out;
}

std::vector<Entry> keep_recent_entries(std::vector<Entry> entries, std::int64_t now) {
  Retention retention(now);
  std::vector<Entry> recent;
  for (auto& e : entries)
    if (retention.add(e)) recent.push_back(std::move(e));
  // What it keeps is the newest of those it took.
  recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(retention.size()));
  return recent;
}

LogFile::LogFile(std::filesystem::path path, Clock clock, FreeRoom free_room)
    : path_(std::move(path)), clock_(std::move(clock)), free_room_(std::move(free_room)) {}

std::filesystem::path LogFile::temporary_path() const {
  auto tmp = path_;
  tmp.replace_extension("jsonl.tmp");
  return tmp;
}

namespace {
// Set while this thread rewrites a log: a line it would log meanwhile (its
// file system telling of the temporary's mode) waits for the log's lock this
// thread holds, so it is dropped.
thread_local bool rewriting_log = false;
}  // namespace

void LogFile::append(Level level, std::string_view event, std::string_view message, Json context) noexcept {
  if (rewriting_log) return;
  try {
    std::int64_t now = clock_();
    std::string line;
    line.reserve(128);
    write_log_entry(Entry{now, level, std::string(event), cut_message(message), std::move(context)}, line);
    line += '\n';

    std::optional<std::uint64_t> sized;
    std::optional<platform::ModeKept> untold;
    {
      std::lock_guard guard(lock_);
      sized = write_line(line);
      untold = take_untold_mode();
    }
    if (untold) platform::tell_mode_kept(*untold, path_, 0600);
    if (!sized) return;
    const std::uint64_t size = *sized;

    const std::uint64_t n = appends_.fetch_add(1) + 1;
    if (trim_due(size, n, now)) (void)trim(now);
  } catch (...) {
    // An entry that cannot be written is lost; logging never fails its caller.
  }
}

bool LogFile::trim_due(std::uint64_t size, std::uint64_t n, std::int64_t now) const noexcept {
  const std::int64_t last = last_trim_.load();
  const std::uint64_t since =
      now >= last ? static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(last) : 0;
  const bool due =
      size > keep_bytes || n >= trim_every_appends || since >= static_cast<std::uint64_t>(trim_every_ms);
  // The counter and the time both start again at every trim, failed or not.
  const bool backing_off =
      trim_failed_.load() && n < retry_trim_appends && since < static_cast<std::uint64_t>(retry_trim_ms);
  return due && !backing_off;
}

LogFile::~LogFile() {
  close_file();
}

void LogFile::close_file() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::uint64_t> LogFile::write_line(std::string_view line) {
  // The file stays open between lines, but each line goes to the file in the
  // log's place: when that is no longer the open one (removed, renamed away
  // or replaced by someone else), the open one is let go and the one there
  // now opened, or created. One stat per line keeps that true at every line.
  struct stat placed {};
  if (fd_ >= 0 &&
      (::stat(path_.c_str(), &placed) != 0 || placed.st_dev != open_device_ || placed.st_ino != open_inode_))
    close_file();
  if (fd_ < 0 && !open_file()) return std::nullopt;
  // A line cut short by a full disk is ended before the next one, which
  // would otherwise join it and be lost with it.
  if (torn_ && !platform::write_all(fd_, "\n")) {
    close_file();
    return std::nullopt;
  }
  torn_ = false;
  struct stat st {};
  if (!platform::write_all(fd_, line)) {
    torn_ = true;
    close_file();
    return std::nullopt;
  }
  if (::fstat(fd_, &st) != 0) {
    close_file();
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool LogFile::open_file() {
  // Without blocking: a FIFO in the log's place must not stall the caller.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd_ < 0) return false;
  // The mode asked of a new file is not always the one it gets (a mount's
  // own mode for new files), and a log left from before may have another.
  auto set = platform::set_mode(fd_, path_, 0600);
  struct stat opened {};
  if (!set || ::fstat(fd_, &opened) != 0) {
    close_file();
    return false;
  }
  kept_ = std::move(*set);
  open_device_ = opened.st_dev;
  open_inode_ = opened.st_ino;
  return true;
}

std::optional<platform::ModeKept> LogFile::take_untold_mode() {
  if (kept_told_ || !kept_) return std::nullopt;
  kept_told_ = true;
  return kept_;
}

std::optional<platform::ModeKept> LogFile::open_now() {
  std::lock_guard guard(lock_);
  if (fd_ < 0 && !open_file()) return std::nullopt;
  return kept_;
}

Result<void> LogFile::trim(std::int64_t now) {
  std::lock_guard guard(lock_);
  struct Rewriting {
    Rewriting() { rewriting_log = true; }
    ~Rewriting() { rewriting_log = false; }
  } rewriting;
  auto trimmed = rewrite(now);
  trim_failed_.store(!trimmed);
  return trimmed;
}

Result<void> LogFile::rewrite(std::int64_t now) {
  // The trim puts a new file in the log's place: the next line opens it.
  close_file();
  appends_.store(0);
  last_trim_.store(now);

  // The room first: on a full disk, a trim that cannot be written fails
  // having read no more of the log than the room it was given.
  // Room the file system cannot tell counts as room enough.
  const std::uint64_t room = (free_room_ ? free_room_(path_.parent_path()) : std::nullopt)
                                 .value_or(std::numeric_limits<std::uint64_t>::max());
  if (room < keep_bytes) {
    const auto needed = newest_kept_bytes(path_, now, room + 65'536);
    if (needed && *needed > room)
      return std::unexpected(fmt::format(
          "there is no room to trim the log, {} bytes free of the {} or more it needs", room, *needed));
  }

  Retention retention(now);
  auto scanned = scan_entries(path_, retention);
  if (!scanned) {
    // A log that cannot be read would stop every later trim; put it aside
    // and let the next append start a fresh one.
    auto aside = platform::put_aside(path_);
    if (!aside) return std::unexpected(scanned.error());
    std::fprintf(stderr, "the log can't be opened: %s; it was put aside as %s\n", scanned.error().c_str(),
                 aside->c_str());
    return {};
  }
  if (!scanned->existed) return {};
  const std::string content = retention.trimmed_content();
  // A temporary that cannot be written whole only fills the disk up.
  if (room < content.size())
    return std::unexpected(fmt::format("there is no room to trim the log, {} bytes free of the {} it needs",
                                       room, content.size()));
  return platform::replace_file_through(temporary_path(), path_, content, 0600);
}

Result<std::vector<Entry>> LogFile::recent_entries() {
  std::lock_guard guard(lock_);
  Retention retention(clock_());
  auto scanned = scan_entries(path_, retention);
  if (!scanned) return std::unexpected(scanned.error());
  return std::move(retention).entries();
}

void log_event(Level level, std::string_view event, std::string_view message, Json context) noexcept {
  LogFile* log = process_log.load(std::memory_order_acquire);
  if (!log) return;
  log->append(level, event, message, std::move(context));
}

Result<void> start_log(LogFile& log) {
  std::error_code ec;
  std::filesystem::remove(log.temporary_path(), ec);
  auto trimmed = log.trim(log.now());
  if (!trimmed) std::fprintf(stderr, "the log can't be opened: %s\n", trimmed.error().c_str());
  return trimmed;
}

namespace {

// The log is one of the data folder's files, which hold what the user does:
// where its file system keeps the log open to others, or would so keep the
// file the start-up trim puts in its place, the start stops before the trim
// has changed anything, and an empty log made here goes again.
Result<void> check_log_private(LogFile& log, const std::filesystem::path& data_folder) {
  auto private_to_user = platform::check_kept_mode_private(log.open_now(), data_folder, log.path());
  if (private_to_user) {
    // A temporary that cannot be made fails the trim, which says so.
    if (auto made = platform::mode_of_file_made(log.temporary_path()))
      private_to_user = platform::check_kept_mode_private(*made, data_folder, log.path());
  }
  if (!private_to_user) {
    std::error_code ec;
    if (std::filesystem::file_size(log.path(), ec) == 0 && !ec) std::filesystem::remove(log.path(), ec);
  }
  return private_to_user;
}

}  // namespace

Result<void> open_log(const std::filesystem::path& data_folder) {
  try {
    auto log = std::make_unique<LogFile>(data_folder / "logs.jsonl");
    if (auto checked = check_log_private(*log, data_folder); !checked) return checked;
    // Kept even when the trim failed: on a full disk, the lines after it are
    // written as soon as there is room again.
    (void)start_log(*log);
    LogFile* expected = nullptr;
    // Set once for the life of the process, never closed: threads may log
    // until the very end.
    if (process_log.compare_exchange_strong(expected, log.get(), std::memory_order_acq_rel)) log.release();
    return {};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the log can't be opened: %s\n", e.what());
    return std::unexpected(std::string(e.what()));
  }
}

bool log_is_open() noexcept {
  return process_log.load(std::memory_order_acquire) != nullptr;
}

Result<std::vector<Entry>> recent_log_entries() {
  LogFile* log = process_log.load(std::memory_order_acquire);
  if (!log) return std::vector<Entry>{};
  try {
    return log->recent_entries();
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace plovern_lib::logs
