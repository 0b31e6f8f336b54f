#include "desktop/log/log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "desktop/log/log_form.h"
#include "desktop/log/log_lines.h"
#include "desktop/platform/files.h"
#include "json/record.h"
#include "testing/full_disk.h"
#include "testing/test_folder.h"

namespace plovern_lib::logs {
namespace {

using plovern_lib::testing::FileSizeLimit;
using plovern_lib::testing::TestFolder;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string line_of(const Entry& e) {
  std::string s;
  write_log_entry(e, s);
  return s;
}

Entry entry_at(std::int64_t at, std::string event = "tick") {
  return Entry{at, Level::info, std::move(event), "", Json::object()};
}

// A log file with a clock the test sets.
struct ClockedLog {
  TestFolder folder;
  std::shared_ptr<std::atomic<std::int64_t>> now =
      std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
  LogFile log{folder.path() / "logs.jsonl", [n = now] { return n->load(); }};
  std::filesystem::path path() const { return log.path(); }
};

TEST(LogMessage, IsCutAtTwoThousandCharacters) {
  struct Case {
    std::string name;
    std::string message;
    std::string written;
  };
  const std::string ascii2000(2000, 'a');
  std::string cyrillic2000;
  for (int i = 0; i < 2000; ++i) cyrillic2000 += "\xD0\x96";  // Ж, two bytes
  std::string cjk2000;
  for (int i = 0; i < 2000; ++i) cjk2000 += "\xE6\x97\xA5";  // 日, three bytes
  const Case cases[] = {
      {"empty", "", ""},
      {"exactly 2,000", ascii2000, ascii2000},
      {"2,001 cut", ascii2000 + "b", ascii2000 + "\xE2\x80\xA6"},
      {"much longer cut", ascii2000 + std::string(5000, 'c'), ascii2000 + "\xE2\x80\xA6"},
      {"2,000 two-byte characters whole", cyrillic2000, cyrillic2000},
      {"2,000 three-byte characters (6,000 bytes) whole", cjk2000, cjk2000},
      {"2,001 three-byte characters cut after the 2,000th", cjk2000 + "\xE6\x97\xA5",
       cjk2000 + "\xE2\x80\xA6"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_message(c.message), c.written) << c.name;
}

TEST(LogLine, IsWrittenCompactWithItsFiveKeysInOrder) {
  struct Case {
    std::string name;
    Entry entry;
    std::string line;
  };
  Json ctx = Json::object();
  ctx["z"] = 1;
  ctx["a"] = Json::array({true, nullptr});
  const Case cases[] = {
      {"empty message and context",
       {5, Level::info, "started", "", Json::object()},
       R"({"at":5,"level":"info","event":"started","message":"","context":{}})"},
      {"context keys keep their order",
       {-3, Level::warn, "api-failed", "x", ctx},
       R"({"at":-3,"level":"warn","event":"api-failed","message":"x","context":{"z":1,"a":[true,null]}})"},
      {"only what JSON needs is escaped",
       {0, Level::error, "Not Kebab", "q\"b\\n\nt\t\x01 é…", Json("s")},
       "{\"at\":0,\"level\":\"error\",\"event\":\"Not Kebab\",\"message\":\"q\\\"b\\\\n\\nt\\t\\u0001 é…\","
       "\"context\":\"s\"}"},
      {"invalid UTF-8 is replaced",
       {1, Level::info, "e", "a\xFF", Json::object()},
       "{\"at\":1,\"level\":\"info\",\"event\":\"e\",\"message\":\"a\xEF\xBF\xBD\",\"context\":{}}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_of(c.entry), c.line) << c.name;
    if (c.name != "invalid UTF-8 is replaced") {
      auto back = read_log_line(c.line);
      ASSERT_TRUE(back) << c.name;
      EXPECT_EQ(*back, c.entry) << c.name;
    }
  }
}

TEST(LogLine, MalformedLinesAreSkipped) {
  struct Case {
    std::string line;
    bool reads;
  };
  const Case cases[] = {
      {R"({"at":1,"level":"info","event":"e","message":"m","context":{}})", true},
      {R"({"at":1,"level":"info","event":"e","message":"m","context":{},"extra":[1]})", true},
      {R"({"context":{},"message":"m","event":"e","level":"warn","at":1})", true},
      {R"(  {"at":1,"level":"info","event":"e","message":"m","context":null}  )", true},
      {R"([1,"error","e","m",{}])", true},
      {R"({"at":1,"level":{"warn":null},"event":"e","message":"m","context":{}})", true},
      {R"({"at":1.5,"level":"info","event":"e","message":"m","context":{}})", false},
      {R"({"at":9223372036854775808,"level":"info","event":"e","message":"m","context":{}})", false},
      {R"({"at":1,"at":2,"level":"info","event":"e","message":"m","context":{}})", false},
      {R"({"at":1,"level":"info","event":"e","message":"m"})", false},
      {R"({"at":1,"level":"info","event":"e","message":"context"})", false},
      {R"({"at":1,"level":"info","event":"e","message":"m","x":{"context":1}})", false},
      {R"([1,"error","e","m"])", false},
      {R"([1,"error","e","m",[1,{"a":2}]])", true},
      {R"({"at":1,"level":"info","event":"e","message":"m","context":{}} x)", false},
      {R"({"at":1,"level":"info","event":"e","message":"m","context":{}}{})", false},
      {R"({"at":1,"level":"fatal","event":"e","message":"m","context":{}})", false},
      {R"({"at":1,"level":"info","event":3,"message":"m","context":{}})", false},
      {R"({"at":1,"level":"info","event":"e","message":null,"context":{}})", false},
      {R"({"at":"1","level":"info","event":"e","message":"m","context":{}})", false},
      {"{\"at\":1,\"level\":\"info\",\"event\":\"e\",\"message\":\"\xC3\",\"context\":{}}", false},
      {R"({"at":1,"level":"info","event":"e","mess)", false},
      {"", false},
      {"   \t", false},
      {"not json", false},
      {"[]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_log_line(c.line).has_value(), c.reads) << c.line;
}

// Lines a trim may meet: in the writer's form, in other forms of the same
// entry, and no entry at all.
const std::vector<std::string>& mixed_lines() {
  static const std::vector<std::string> lines = {
      R"({"at":1,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":-3,"level":"warn","event":"api-failed","message":"x","context":{"z":1,"a":[true,null,false]}})",
      R"({"at":2,"level":"error","event":"e","message":"","context":null})",
      R"({"at":2,"level":"error","event":"e","message":"","context":"text"})",
      "{\"at\":3,\"level\":\"info\",\"event\":\"q\\\"b\\\\n\\nt\\t\\u0001\\u001f \xC3\xA9\xE2\x80\xA6\x7F\","
      "\"message\":\"\\b\\f\\r\",\"context\":{\"k\\n\":\"\\u0000\"}}",
      R"({"at":4,"level":"info","event":"e","message":"m","context":{"f":1.5,"g":-0.0,"h":1e+100,"i":100000.0}})",
      R"({"at":4,"level":"info","event":"e","message":"m","context":{"big":18446744073709551615,"neg":-9223372036854775808}})",
      R"({"at":9223372036854775807,"level":"info","event":"e","message":"m","context":[[],{},[{}]]})",
      // The same entries in other forms: rewritten by the trim.
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"f":1e2}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"f":1.50}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"n":-0}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"n":18446744073709551616}})",
      R"({"at":5,"level":"info","event":"e","message":"\/\u00e9\u00E9\u001F","context":{}})",
      R"({"at":5,"level":"info","event":"e","message":"\u0009","context":{}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"a":1,"a":2}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{"x":{"a":1,"b":{"a":1}}}})",
      R"({"at":5, "level":"info","event":"e","message":"m","context":{}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{ }})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{}} )",
      R"({"level":"info","at":5,"event":"e","message":"m","context":{}})",
      R"({"at":5,"level":"info","event":"e","message":"m","context":{},"extra":1})",
      R"({"at":5,"level":{"warn":null},"event":"e","message":"m","context":{}})",
      R"([5,"warn","e","m",{"a":[1]}])",
      R"({"at":05,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":-0,"level":"info","event":"e","message":"m","context":{}})",
      // No entries.
      R"({"at":1.5,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":9223372036854775808,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":1,"level":"info","event":"e","message":"m"})",
      R"({"at":1,"level":"info","event":"e","message":"m","context":{"a":01}})",
      R"({"at":1,"level":"info","event":"e","message":"m","context":{"a":"\x"}})",
      R"({"at":1,"level":"info","event":"e","message":"m","context":{"a":"\ud800"}})",
      R"({"at":1,"level":"info","event":"e","message":"m","context":{"a":[1,]}})",
      R"({"at":1,"level":"info","event":"e","message":"m","context":{}}{})",
      "{\"at\":1,\"level\":\"info\",\"event\":\"e\",\"message\":\"\xC3\",\"context\":{}}",
      "{\"at\":1,\"level\":\"info\",\"event\":\"e\",\"message\":\"\t\",\"context\":{}}",
      "garbage",
      "",
  };
  return lines;
}

std::string nested(int depth) {
  return R"({"at":6,"level":"info","event":"e","message":"m","context":)" + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

TEST(LogLine, TheWriterFormIsKnownWithoutReadingTheContext) {
  auto lines = mixed_lines();
  for (int depth : {60, 63}) lines.push_back(nested(depth));
  const std::size_t shallow = lines.size();
  for (int depth : {64, 126, 127}) lines.push_back(nested(depth));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    auto entry = read_log_line(line);
    std::string again;
    if (entry) write_log_entry(*entry, again);
    const bool written = entry && again == line;
    auto at = written_line_time(line);
    if (at) {
      // Never a line that is not exactly what the writer writes.
      ASSERT_TRUE(written) << line;
      EXPECT_EQ(*at, entry->at) << line;
    }
    // Every writer-form line but the very deep ones is known so.
    if (written && i < shallow) {
      EXPECT_TRUE(at) << line;
    }
  }
}

// The trim keeps exactly what reading every line into an entry and writing
// each kept one out again keeps, byte for byte.
TEST(LogFileTrim, KeepsWhatTheWholeReadingKeeps) {
  ClockedLog t;
  const std::int64_t now = t.now->load();
  std::vector<std::string> lines;
  for (const auto& line : mixed_lines()) lines.push_back(line);
  for (int depth : {63, 64, 127}) lines.push_back(nested(depth));
  // Recent copies of each, so the week's window keeps them.
  for (const auto& line : mixed_lines()) {
    if (!line.starts_with("{\"at\":")) continue;
    const auto comma = line.find(',');
    lines.push_back("{\"at\":" + std::to_string(now) + line.substr(comma));
    lines.push_back("{\"at\":" + std::to_string(now - keep_ms) + line.substr(comma));
    lines.push_back("{\"at\":" + std::to_string(now - keep_ms - 1) + line.substr(comma));
  }
  std::string content;
  for (const auto& line : lines) content += line + (line.size() % 3 ? "\n" : "\r\n");

  std::vector<Entry> read;
  for (const auto& line : lines)
    if (auto entry = read_log_line(line)) read.push_back(std::move(*entry));
  std::string expected;
  for (const auto& entry : keep_recent_entries(read, now)) expected += line_of(entry) + "\n";

  write_file(t.path(), content);
  ASSERT_TRUE(t.log.trim(now));
  EXPECT_EQ(read_file(t.path()), expected);
  auto recent = t.log.recent_entries();
  ASSERT_TRUE(recent);
  EXPECT_EQ(*recent, keep_recent_entries(read, now));
}

TEST(LogLines, AreSplitAtLineFeeds) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"final line feed gives no empty line", "a\nb\n", {"a", "b"}},
      {"torn last line is read", "a\nb", {"a", "b"}},
      {"CR LF read as LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR kept inside a line", "a\rb\n", {"a\rb"}},
      {"empty lines given", "\n\na\n", {"", "", "a"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    LineSplitter split([&](std::string_view l) { got.emplace_back(l); });
    // Byte by byte, so lines cross every feed boundary.
    for (char ch : c.bytes) split.feed(std::string_view(&ch, 1));
    split.finish();
    EXPECT_EQ(got, c.lines) << c.name;
  }
  std::vector<std::string> got;
  LineSplitter split([&](std::string_view l) { got.emplace_back(l); }, 8);
  split.feed("short\n0123456789 long\nok");
  split.finish();
  EXPECT_EQ(got, (std::vector<std::string>{"short", "ok"}));
}

TEST(LogRetention, KeepsTheLastWeekTheNewestFiftyThousandAndFifteenMiB) {
  const std::int64_t now = 1'700'000'000'000;
  {
    SCOPED_TRACE("the 7-day edge");
    auto kept = keep_recent_entries(
        {entry_at(now - keep_ms - 1, "old"), entry_at(now - keep_ms, "edge"), entry_at(now + 5, "future")},
        now);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].event, "edge");
    EXPECT_EQ(kept[1].event, "future");
  }
  {
    SCOPED_TRACE("the 50,000 cap");
    std::vector<Entry> many;
    for (int i = 0; i < 60'000; ++i) many.push_back(entry_at(now - 60'000 + i));
    auto kept = keep_recent_entries(std::move(many), now);
    ASSERT_EQ(kept.size(), 50'000u);
    EXPECT_EQ(kept.front().at, now - 50'000);
    EXPECT_EQ(kept.back().at, now - 1);
  }
  {
    SCOPED_TRACE("the 15 MiB boundary");
    // Two entries whose lines (each with its line feed) add up to exactly 15 MiB.
    Entry first = entry_at(now, "first");
    Entry second = entry_at(now, "second");
    const std::size_t bare = line_of(second).size() + 1;
    second.message = std::string(keep_bytes / 2 - bare, 'x');
    first.message.clear();
    const std::size_t first_bare = line_of(first).size() + 1;
    // Not cut: the message limit applies when logging, not when reading.
    first.message = std::string(keep_bytes - keep_bytes / 2 - first_bare, 'y');
    ASSERT_EQ(line_of(first).size() + 1 + line_of(second).size() + 1, keep_bytes);
    EXPECT_EQ(keep_recent_entries({first, second}, now).size(), 2u);
    first.message += 'y';
    auto kept = keep_recent_entries({first, second}, now);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].event, "second");
  }
  {
    SCOPED_TRACE("a newest entry above 15 MiB alone drops everything");
    Entry huge = entry_at(now, "huge");
    huge.context = Json::object({{"blob", std::string(keep_bytes, 'z')}});
    EXPECT_TRUE(keep_recent_entries({entry_at(now, "small"), huge}, now).empty());
  }
}

// `count` lines of `bytes` each (their line feed included), oldest first,
// numbered in their "i".
std::vector<std::string> lines_of(std::size_t count, std::size_t bytes, std::int64_t at) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    Entry e{at, Level::info, "line", "", Json::object({{"i", static_cast<std::int64_t>(i)}})};
    e.message.assign(bytes - line_of(e).size() - 1, 'm');
    out.push_back(line_of(e) + "\n");
  }
  return out;
}

TEST(LogFileTrim, PastFifteenMiBKeepsTheNewestTwelve) {
  struct Case {
    std::string name;
    std::size_t lines;
    std::size_t bytes;  // of each line
    std::size_t read;   // the newest lines a read keeps
    std::size_t kept;   // the newest lines the trim keeps
  };
  const Case cases[] = {
      {"at 15 MiB nothing goes", 15'360, 1'024, 15'360, 15'360},
      {"past 15 MiB the newest 12 MiB stay", 15'361, 1'024, 15'360, 12'288},
      {"far past it too", 20'000, 1'024, 15'360, 12'288},
      // The newest 50,000 fit in 15 MiB: the count rule is what cuts, and
      // the size rule's extra room does not apply.
      {"60,000 lines whose newest 50,000 fit", 60'000, 300, 50'000, 50'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClockedLog t;
    const auto lines = lines_of(c.lines, c.bytes, t.now->load());
    std::string content;
    for (const auto& line : lines) content += line;
    write_file(t.path(), content);
    auto read = t.log.recent_entries();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), c.read);
    EXPECT_EQ(read->front().context["i"], c.lines - c.read);
    ASSERT_TRUE(t.log.trim(t.now->load()));
    std::string expected;
    for (std::size_t i = c.lines - c.kept; i < c.lines; ++i) expected += lines[i];
    const auto trimmed = read_file(t.path());
    EXPECT_EQ(trimmed.size(), expected.size());
    EXPECT_TRUE(trimmed == expected);
  }
}

TEST(LogFileTrim, RewritesThroughTheTemporaryFile) {
  ClockedLog t;
  const std::int64_t now = t.now->load();
  std::string content;
  content += line_of(entry_at(now - keep_ms - 1, "too-old")) + "\n";
  content += "garbage\n";
  content += "{\"at\":1,\"level\":\"info\",\"event\":\"torn\xE2\x80\",\"message\":\"\",\"context\":{}}\n";
  content += R"({"at":)" + std::to_string(now) +
             R"(,"level":"warn","event":"kept","message":"","context":{},"x":1})" + "\r\n";
  content += line_of(entry_at(now, "last-without-lf"));
  write_file(t.path(), content);
  write_file(t.log.temporary_path(), "leftover");

  ASSERT_TRUE(t.log.trim(now));
  EXPECT_EQ(read_file(t.path()), R"({"at":)" + std::to_string(now) +
                                     R"(,"level":"warn","event":"kept","message":"","context":{}})"
                                     "\n" +
                                     line_of(entry_at(now, "last-without-lf")) + "\n");
  EXPECT_FALSE(std::filesystem::exists(t.log.temporary_path()));
  EXPECT_EQ(t.log.temporary_path().filename(), "logs.jsonl.tmp");
  struct stat st {};
  ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The log the trim's temporary is told to, as the application tells a mode
// kept to its own log.
LogFile* told_log = nullptr;
void log_mode_kept(const platform::ModeKept& kept, const std::filesystem::path& file) {
  told_log->append(Level::warn, "folder-mode-kept", kept.warning, {{"file", file.string()}});
}
// A file system that gives every file 0644 and refuses every mode change.
int keep_0644(int fd, mode_t) {
  if (::fchmod(fd, 0644) != 0) return -1;
  errno = EPERM;
  return -1;
}

// Where the log's file system keeps a mode of its own, its rewrite tells of
// the temporary's mode from inside the log's lock: that line is dropped, and
// the trim ends rather than wait for the lock it holds.
TEST(LogFileTrim, AModeKeptWhileRewritingIsDroppedRatherThanWaitedFor) {
  // Let go of only when the trim ended: a trim that hangs still uses it.
  auto t = std::make_unique<ClockedLog>();
  const std::int64_t now = t->now->load();
  t->log.append(Level::info, "before", "", Json::object());
  told_log = &t->log;
  const auto teller = platform::tell_modes_kept_to(log_mode_kept);
  const auto setter = platform::replace_mode_setter(keep_0644);
  std::promise<Result<void>> trimming;
  auto trimmed = trimming.get_future();
  std::thread([&log = t->log, now, done = std::move(trimming)]() mutable {
    done.set_value(log.trim(now));
  }).detach();
  const bool ended = trimmed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  platform::replace_mode_setter(setter);
  platform::tell_modes_kept_to(teller);
  if (!ended) {
    (void)t.release();
    FAIL() << "the trim did not end";
  }
  const auto result = trimmed.get();
  ASSERT_TRUE(result) << result.error();
  auto entries = read_log_entries(t->path());
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].event, "before");
  struct stat st {};
  ASSERT_EQ(::stat(t->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Lines after it are logged again.
  t->log.append(Level::info, "after", "", Json::object());
  EXPECT_EQ(read_log_entries(t->path())->size(), 2u);
}

// One that gives every file 0644 and answers a change with success.
int ignore_for_0644(int fd, mode_t) {
  return ::fchmod(fd, 0644);
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Stands in such a file system, and tells a mode kept to `log`, for the
// life of the object.
class KeepingModes {
 public:
  KeepingModes(platform::ModeSetter setter, LogFile& log)
      : setter_(platform::replace_mode_setter(setter)), teller_(platform::tell_modes_kept_to(log_mode_kept)) {
    told_log = &log;
  }
  ~KeepingModes() {
    platform::tell_modes_kept_to(teller_);
    platform::replace_mode_setter(setter_);
    told_log = nullptr;
  }
  KeepingModes(const KeepingModes&) = delete;
  KeepingModes& operator=(const KeepingModes&) = delete;

 private:
  platform::ModeSetter setter_;
  platform::ModeKeptTeller teller_;
};

// The log is made 0600 and its mode read back, whatever mode it was found
// with.
TEST(LogFileMode, ALogOfAnotherModeIsMadePrivate) {
  ClockedLog t;
  write_file(t.path(), line_of(entry_at(t.now->load(), "left")) + "\n");
  // Trimmed first, so that the append is not the one to rewrite it.
  ASSERT_TRUE(t.log.trim(t.now->load()));
  ASSERT_EQ(::chmod(t.path().c_str(), 0644), 0);
  t.log.append(Level::info, "next", "", Json::object());
  EXPECT_EQ(mode_of(t.path()), 0600u);
  EXPECT_EQ(read_log_entries(t.path())->size(), 2u);
}

// Where its file system keeps a mode of its own, the log is written with it
// and the mode is told once, by the first line, however often the file is
// opened again.
TEST(LogFileMode, AModeItsFileSystemKeepsIsToldOnce) {
  const struct {
    const char* name;
    platform::ModeSetter setter;
    std::string why;
  } cases[] = {
      {"refused", keep_0644, "chmod of {} failed: Operation not permitted"},
      {"ignored", ignore_for_0644, "chmod of {} to 600 succeeded but its file system kept its own mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClockedLog t;
    KeepingModes keeping(c.setter, t.log);
    t.log.append(Level::info, "first", "", Json::object());
    ASSERT_TRUE(t.log.trim(t.now->load()));
    t.log.append(Level::info, "second", "", Json::object());
    EXPECT_EQ(mode_of(t.path()), 0644u);
    auto entries = read_log_entries(t.path());
    ASSERT_TRUE(entries) << entries.error();
    std::vector<std::string> events;
    for (const auto& e : *entries) events.push_back(e.event);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "folder-mode-kept", "second"}));
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[1].message, fmt::format(fmt::runtime(c.why), t.path().string()) +
                                         "; the file is used with the mode its file system gives (644)");
    EXPECT_EQ((*entries)[1].context, (Json{{"file", t.path().string()}}));
  }
}

TEST(LogFileTrim, AFailedWriteLeavesTheOldLogWhole) {
  ClockedLog t;
  const std::string old = line_of(entry_at(t.now->load() - keep_ms - 10)) + "\nnot an entry\n";
  write_file(t.path(), old);
  // Something the temporary file cannot replace stands in its way.
  std::filesystem::create_directories(t.log.temporary_path() / "blocked");
  EXPECT_FALSE(t.log.trim(t.now->load()));
  EXPECT_EQ(read_file(t.path()), old);
}

TEST(LogFileTrim, MissingFileTrimsAsSuccessWithoutCreatingIt) {
  ClockedLog t;
  ASSERT_TRUE(t.log.trim(t.now->load()));
  EXPECT_FALSE(std::filesystem::exists(t.path()));
  auto read = read_log_entries(t.path());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->empty());
  t.log.append(Level::info, "first", "", Json::object());
  EXPECT_TRUE(std::filesystem::exists(t.path()));
}

TEST(LogFileTrim, AnUnreadableLogIsPutAsideAndAFreshOneStarted) {
  ClockedLog t;
  // A folder where the log should be cannot be read as a file.
  std::filesystem::create_directories(t.path());
  ASSERT_TRUE(t.log.trim(t.now->load()));
  EXPECT_TRUE(std::filesystem::is_directory(t.folder.path() / "logs.jsonl.unreadable"));
  t.log.append(Level::info, "after", "", Json::object());
  auto read = read_log_entries(t.path());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].event, "after");
}

TEST(LogFileTrim, UnreadableLogsAreSaidSoAndPutAsideKeepingEarlierOnes) {
  enum class Kind { folder, fifo, endless, too_large };
  struct Case {
    Kind kind;
    int earlier;  // asides already there
    std::string aside;
  };
  const Case cases[] = {
      {Kind::folder, 0, "logs.jsonl.unreadable"},    {Kind::fifo, 0, "logs.jsonl.unreadable"},
      {Kind::endless, 1, "logs.jsonl.unreadable.1"}, {Kind::too_large, 2, "logs.jsonl.unreadable.2"},
      {Kind::fifo, 3, "logs.jsonl.unreadable.3"},
  };
  for (const auto& c : cases) {
    ClockedLog t;
    const auto folder = t.folder.path();
    for (int n = 0; n < c.earlier; ++n)
      write_file(folder / (n == 0 ? "logs.jsonl.unreadable" : "logs.jsonl.unreadable." + std::to_string(n)),
                 "earlier " + std::to_string(n));
    switch (c.kind) {
      case Kind::folder:
        std::filesystem::create_directories(t.path());
        break;
      case Kind::fifo:
        ASSERT_EQ(::mkfifo(t.path().c_str(), 0600), 0);
        break;
      case Kind::endless:
        std::filesystem::create_symlink("/dev/zero", t.path());
        break;
      case Kind::too_large:
        write_file(t.path(), line_of(entry_at(t.now->load())) + "\n");
        std::filesystem::resize_file(t.path(), max_log_file_bytes + 1);  // sparse
        break;
    }
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(t.log.trim(t.now->load())) << c.aside;
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("the log can't be opened: ")) << err;
    EXPECT_NE(err.find("put aside as " + (folder / c.aside).string() + "\n"), std::string::npos) << err;
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::symlink_status(folder / c.aside, ec).type() !=
                std::filesystem::file_type::not_found)
        << c.aside;
    for (int n = 0; n < c.earlier; ++n)
      EXPECT_EQ(read_file(folder /
                          (n == 0 ? "logs.jsonl.unreadable" : "logs.jsonl.unreadable." + std::to_string(n))),
                "earlier " + std::to_string(n));
    // The next append starts a fresh log.
    t.log.append(Level::info, "after", "", Json::object());
    auto read = read_log_entries(t.path());
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].event, "after");
  }
}

TEST(LogFileAppend, TrimsWhenDue) {
  struct Case {
    std::string name;
    std::uint64_t appends_before;  // successful appends since the last trim
    std::int64_t since_trim_ms;    // from the last trim to the append
    std::uint64_t size_after;      // the file's size after the append, 0 for small
    bool trims;
  };
  const Case cases[] = {
      {"4,999th append", 4'998, 0, 0, false},
      {"5,000th append", 4'999, 0, 0, true},
      {"a day less 1 ms", 0, trim_every_ms - 1, 0, false},
      {"a day", 0, trim_every_ms, 0, true},
      {"exactly 15 MiB after", 0, 0, keep_bytes, false},
      {"15 MiB and a byte after", 0, 0, keep_bytes + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClockedLog t;
    const std::int64_t start = t.now->load();
    ASSERT_TRUE(t.log.trim(start));
    for (std::uint64_t i = 0; i < c.appends_before; ++i) t.log.append(Level::info, "a", "", Json::object());
    ASSERT_EQ(t.log.appends_since_trim(), c.appends_before);
    t.now->store(start + c.since_trim_ms);
    const std::string line = line_of(Entry{t.now->load(), Level::info, "b", "", Json::object()}) + "\n";
    if (c.size_after) {
      // Old lines that fill the file up to the size wanted once the line is added.
      std::string filler = "x";
      filler.resize(c.size_after - line.size() - 1, 'x');
      write_file(t.path(), filler + "\n");
    }
    t.log.append(Level::info, "b", "", Json::object());
    if (c.trims) {
      EXPECT_EQ(t.log.appends_since_trim(), 0u);
      EXPECT_EQ(t.log.last_trim(), t.now->load());
    } else {
      EXPECT_EQ(t.log.appends_since_trim(), c.appends_before + 1);
      EXPECT_EQ(t.log.last_trim(), start);
    }
  }
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(LogFileAppend, AtItsCapTheLogIsRewrittenOnceNotAtEveryLine) {
  ClockedLog t;
  std::string full;
  for (const auto& line : lines_of(keep_bytes / 1'024, 1'024, t.now->load())) full += line;
  write_file(t.path(), full);
  ASSERT_TRUE(t.log.trim(t.now->load()));  // the start's trim: it all stays
  ASSERT_EQ(std::filesystem::file_size(t.path()), keep_bytes);

  // Each trim puts a new file in the log's place.
  int rewrites = 0;
  ino_t inode = inode_of(t.path());
  const std::string message(1'000, 'n');
  constexpr int appended = 300;
  for (int i = 0; i < appended; ++i) {
    t.log.append(Level::info, "after", message, Json::object({{"i", i}}));
    if (ino_t now = inode_of(t.path()); now != inode) {
      ++rewrites;
      inode = now;
    }
  }
  EXPECT_EQ(rewrites, 1);
  auto read = read_log_entries(t.path());
  ASSERT_TRUE(read);
  std::size_t after = 0;
  for (const auto& e : *read) after += e.event == "after";
  EXPECT_EQ(after, static_cast<std::size_t>(appended));
  EXPECT_LE(std::filesystem::file_size(t.path()), trimmed_bytes + appended * 1'100);
}

// A log whose clock and disk room the test sets; `asked` counts the trims
// that looked at the room.
struct RoomedLog {
  TestFolder folder;
  std::shared_ptr<std::atomic<std::int64_t>> now =
      std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
  std::shared_ptr<std::atomic<std::uint64_t>> room =
      std::make_shared<std::atomic<std::uint64_t>>(std::numeric_limits<std::uint64_t>::max());
  std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
  LogFile log{folder.path() / "logs.jsonl", [n = now] { return n->load(); },
              [r = room, a = asked](const std::filesystem::path&) -> std::optional<std::uint64_t> {
                ++*a;
                return r->load();
              }};
  std::filesystem::path path() const { return log.path(); }
};

TEST(LogFileTrim, WithoutRoomForItsContentNoTemporaryIsWritten) {
  RoomedLog t;
  std::string content;
  for (const auto& line : lines_of(20, 200, t.now->load())) content += line;
  write_file(t.path(), content);
  // Any file made or removed in the folder would move its time.
  const timespec long_ago[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, t.folder.path().c_str(), long_ago, 0), 0);
  t.room->store(content.size() - 1);
  auto trimmed = t.log.trim(t.now->load());
  ASSERT_FALSE(trimmed);
  EXPECT_EQ(trimmed.error(), "there is no room to trim the log, 3999 bytes free of the 4000 it needs");
  EXPECT_TRUE(t.log.last_trim_failed());
  struct stat folder {};
  ASSERT_EQ(::stat(t.folder.path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mtim.tv_sec, 1);
  EXPECT_EQ(read_file(t.path()), content);

  t.room->store(content.size());
  EXPECT_TRUE(t.log.trim(t.now->load()));
  EXPECT_FALSE(t.log.last_trim_failed());
  EXPECT_EQ(read_file(t.path()), content);

  // At a start, the refusal is one sentence on standard error.
  t.room->store(content.size() - 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(start_log(t.log));
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "the log can't be opened: there is no room to trim the log, 3999 bytes free of the 4000 it needs\n");

  // The disk's own count: some room on a folder that is there, none known on one that is not.
  EXPECT_GT(folder_free_bytes(t.folder.path()).value_or(0), 0u);
  EXPECT_FALSE(folder_free_bytes(t.folder.path() / "missing"));
}

TEST(LogFileTrim, AFileSystemThatReportsNoBlocksIsTrimmedAsOneThatCannotTell) {
  struct Row {
    const char* name;
    fsblkcnt_t blocks, available;
    std::optional<std::uint64_t> room;
  };
  const Row rows[] = {
      {"no blocks at all", 0, 0, std::nullopt},
      {"full", 1'000, 0, 0},
      {"some room", 1'000, 10, 40'960},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    struct statvfs st {};
    st.f_frsize = 4'096;
    st.f_blocks = row.blocks;
    st.f_bavail = row.available;
    EXPECT_EQ(reported_free_bytes(st), row.room);
  }
  // Such a file system's log past the cap is trimmed by the next line.
  TestFolder folder;
  const std::int64_t now = 1'700'000'000'000;
  LogFile log{folder.path() / "logs.jsonl", [now] { return now; },
              [](const std::filesystem::path&) {
                struct statvfs st {};
                st.f_frsize = 4'096;
                return reported_free_bytes(st);
              }};
  std::string full;
  for (const auto& line : lines_of(keep_bytes / 1'024 + 10, 1'024, now)) full += line;
  write_file(log.path(), full);
  log.append(Level::info, "after", "", Json::object());
  EXPECT_FALSE(log.last_trim_failed());
  EXPECT_LE(std::filesystem::file_size(log.path()), trimmed_bytes);
}

TEST(LogFileTrim, TheRoomIsLookedAtBeforeTheLogIsRead) {
  RoomedLog t;
  const std::int64_t now = t.now->load();
  std::string full;
  for (const auto& line : lines_of(keep_bytes / 1'024, 1'024, now)) full += line;
  write_file(t.path(), full);
  {
    SCOPED_TRACE("the log as it is when the room has been told is what is trimmed");
    std::string later;
    for (const auto& line : lines_of(3, 200, now)) later += line;
    LogFile log{t.path(), [now] { return now; },
                [&](const std::filesystem::path&) -> std::optional<std::uint64_t> {
                  write_file(t.path(), later);
                  return std::nullopt;
                }};
    ASSERT_TRUE(log.trim(now));
    EXPECT_EQ(read_file(t.path()), later);
  }
  SCOPED_TRACE("a full disk fails the trim on the log's last lines");
  write_file(t.path(), full);
  t.room->store(10'000);
  auto trimmed = t.log.trim(now);
  ASSERT_FALSE(trimmed);
  EXPECT_TRUE(trimmed.error().starts_with("there is no room to trim the log, 10000 bytes free of the "))
      << trimmed.error();
  EXPECT_TRUE(trimmed.error().ends_with(" or more it needs")) << trimmed.error();
  EXPECT_EQ(std::filesystem::file_size(t.path()), full.size());
  EXPECT_FALSE(std::filesystem::exists(t.log.temporary_path()));
  // Lines all past their 7 days need no room: the early look lets the trim
  // read on, and it drops them.
  write_file(t.path(), full + line_of(entry_at(now - keep_ms - 1, "old")) + "\n");
  t.now->store(now + keep_ms + 1);
  EXPECT_TRUE(t.log.trim(t.now->load()));
  EXPECT_EQ(std::filesystem::file_size(t.path()), 0u);
}

TEST(LogFileAppend, AFailedTrimIsTriedAgainOnlyAfterItsBackOff) {
  enum class Wait { lines, time };
  struct Case {
    const char* name;
    Wait wait;
  };
  const Case cases[] = {{"2,000 lines after it", Wait::lines}, {"a minute after it", Wait::time}};
  std::string full;
  for (const auto& line : lines_of(keep_bytes / 1'024, 1'024, 1'700'000'000'000)) full += line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoomedLog t;
    write_file(t.path(), full);
    // What stops the trim's write: a folder in the temporary's place.
    std::filesystem::create_directories(t.log.temporary_path() / "in-the-way");
    const auto line = [&] { t.log.append(Level::info, "after", "", Json::object()); };
    line();  // past the cap: it trims, and the trim fails
    ASSERT_EQ(*t.asked, 1);
    ASSERT_TRUE(t.log.last_trim_failed());
    // Waits all but the last line or millisecond of the back-off, then the rest.
    const auto wait = [&](bool last) {
      if (c.wait == Wait::lines) {
        for (std::uint64_t i = 0; i < (last ? 1 : retry_trim_appends - 1); ++i) line();
      } else {
        t.now->store(t.log.last_trim() + (last ? retry_trim_ms : retry_trim_ms - 1));
        line();
      }
    };
    wait(false);
    EXPECT_EQ(*t.asked, 1);
    wait(true);
    EXPECT_EQ(*t.asked, 2);
    // Failed again, it backs off again; once the write can be made, it trims.
    wait(false);
    EXPECT_EQ(*t.asked, 2);
    std::filesystem::remove_all(t.log.temporary_path());
    wait(true);
    EXPECT_EQ(*t.asked, 3);
    EXPECT_FALSE(t.log.last_trim_failed());
    EXPECT_LE(std::filesystem::file_size(t.path()), trimmed_bytes);
  }
}

TEST(LogFileAppend, NeverFailsItsCaller) {
  TestFolder folder;
  LogFile nowhere(folder.path() / "missing-folder" / "logs.jsonl");
  nowhere.append(Level::error, "lost", "nobody hears this", Json::object());
  EXPECT_EQ(nowhere.appends_since_trim(), 0u);
  EXPECT_TRUE(nowhere.trim(5));

  ClockedLog t;
  Json huge = Json::object({{"blob", std::string(keep_bytes + 10, 'h')}});
  t.log.append(Level::info, "huge", "", huge);
  // Past 15 MiB at once: trimmed away by the append itself.
  EXPECT_EQ(t.log.appends_since_trim(), 0u);
  EXPECT_EQ(read_file(t.path()), "");
}

TEST(LogFileAppend, ManyThreadsWriteWholeLines) {
  ClockedLog t;
  std::vector<std::jthread> threads;
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([&, k] {
      for (int i = 0; i < 200; ++i)
        t.log.append(Level::warn, "thread", std::string(300, static_cast<char>('a' + k)),
                     Json::object({{"i", i}}));
    });
  threads.clear();
  auto read = t.log.recent_entries();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 1600u);
}

TEST(LogFileAppend, ALineGoesToTheFileInTheLogsPlaceWhateverHappenedToTheLast) {
  ClockedLog t;
  t.log.append(Level::info, "first", "", Json::object());
  // Removed between lines: the next starts a new file.
  std::filesystem::remove(t.path());
  t.log.append(Level::info, "second", "", Json::object());
  EXPECT_EQ(read_file(t.path()),
            line_of(Entry{t.now->load(), Level::info, "second", "", Json::object()}) + "\n");
  // Replaced by another file: the next lands in that one.
  write_file(t.folder.path() / "other", "");
  std::filesystem::rename(t.folder.path() / "other", t.path());
  t.log.append(Level::info, "third", "", Json::object());
  // Emptied in place: the next is its first line.
  t.log.append(Level::info, "fourth", "", Json::object());
  auto read = read_log_entries(t.path());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].event, "third");
  write_file(t.path(), "");
  t.log.append(Level::info, "fifth", "", Json::object());
  const auto fifth = line_of(Entry{t.now->load(), Level::info, "fifth", "", Json::object()}) + "\n";
  EXPECT_EQ(read_file(t.path()), fifth);
  // Renamed away, as a rotation does: the next starts a new file in the log's
  // place, and the one renamed keeps only what it held.
  const auto aside = t.folder.path() / "logs.jsonl.1";
  std::filesystem::rename(t.path(), aside);
  t.log.append(Level::info, "sixth", "", Json::object());
  EXPECT_EQ(read_file(t.path()),
            line_of(Entry{t.now->load(), Level::info, "sixth", "", Json::object()}) + "\n");
  EXPECT_EQ(read_file(aside), fifth);
}

TEST(LogFileRead, SkipsOldEntriesWithoutRewriting) {
  ClockedLog t;
  const std::int64_t now = t.now->load();
  const std::string content = line_of(entry_at(now - keep_ms - 1)) + "\n" + line_of(entry_at(now)) + "\n";
  write_file(t.path(), content);
  auto recent = t.log.recent_entries();
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 1u);
  EXPECT_EQ(read_file(t.path()), content);
  auto all = read_log_entries(t.path());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);
}

TEST(LogSchema, DescribesEntryAndLevel) {
  auto schema = plovern_core::json::root_schema<Entry>();
  const Json& props = (*schema)["properties"];
  std::vector<std::string> keys;
  for (auto it = props.begin(); it != props.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"at", "level", "event", "message", "context"}));
  EXPECT_EQ(props["at"]["description"], "When, in milliseconds.");
  EXPECT_EQ((*schema)["description"], "One thing that happened.");
  ASSERT_TRUE((*schema)["$defs"].contains("Level")) << schema->dump();
  EXPECT_EQ((*schema)["$defs"]["Level"]["description"],
            "How bad it was, the least first: Info < Warn < Error, as they are declared.");
}

TEST(LogStart, AFailedTrimLeavesTheLogToWriteOnceThereIsRoom) {
  ClockedLog t;
  std::string content;
  for (const auto& line : lines_of(20, 200, t.now->load())) content += line;
  write_file(t.path(), content);
  write_file(t.log.temporary_path(), "crashed mid-trim");
  const auto size = content.size();
  FileSizeLimit limit;
  {
    SCOPED_TRACE("no room: the trim fails and says so, the lines are lost");
    limit.set(size / 2);
    ::testing::internal::CaptureStderr();
    auto started = start_log(t.log);
    const auto err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(started);
    EXPECT_TRUE(
        err.starts_with("the log can't be opened: writing " + t.log.temporary_path().string() + " failed: "))
        << err;
    t.log.append(Level::info, "lost", "", Json::object());
    EXPECT_EQ(read_file(t.path()), content);
  }
  {
    SCOPED_TRACE("room for part of a line");
    limit.set(size + 10);
    t.log.append(Level::info, "torn", "", Json::object());
    EXPECT_EQ(std::filesystem::file_size(t.path()), size + 10);
  }
  limit.lift();
  t.log.append(Level::info, "room-again", "", Json::object());
  auto read = read_log_entries(t.path());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 21u);
  EXPECT_EQ(read->back().event, "room-again");
  // The next trim drops the torn piece.
  ASSERT_TRUE(t.log.trim(t.now->load()));
  std::string expected = content + line_of(read->back()) + "\n";
  EXPECT_EQ(read_file(t.path()), expected);
  EXPECT_FALSE(std::filesystem::exists(t.log.temporary_path()));
}

// What a start says where the log's file system gives it a mode that lets
// others in.
std::string logs_made_open_refusal(const std::filesystem::path& folder) {
  return fmt::format(
      "The data folder {} gives the files made in it the mode 644 (logs.jsonl), which its file system keeps "
      "and which lets other users in: another user could read the saved session there. Mount it for this "
      "user alone or choose another data folder, then start Plovern again.",
      folder.string());
}

// open_log on a file system that `setter` stands in for.
Result<void> open_log_where(platform::ModeSetter setter, const std::filesystem::path& folder) {
  const auto kept = platform::replace_mode_setter(setter);
  auto opened = open_log(folder);
  platform::replace_mode_setter(kept);
  return opened;
}

// A log its file system keeps open to other users stops the start, and an
// empty one made for it goes again; the log stays closed.
TEST(LogStart, ALogOthersMayReadStopsTheStart) {
  TestFolder folder;
  const bool was_open = log_is_open();
  auto opened = open_log_where(keep_0644, folder.path());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), logs_made_open_refusal(folder.path()));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "logs.jsonl"));
  EXPECT_EQ(log_is_open(), was_open);
}

// A file system that gives each file it makes 0644 and then ignores every
// mode change: a file is still empty when its mode is first set.
int makes_files_0644(int fd, mode_t) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) return ::fchmod(fd, 0644);
  return 0;
}

// There a log left 0600 by an earlier start would be trimmed into a file
// others may read: the start stops before the trim, the log as it was.
TEST(LogStart, AStartStoppedOnTheModesLeavesTheLogAsItWas) {
  TestFolder folder;
  const auto path = folder.path() / "logs.jsonl";
  // A line no trim keeps, so that a trim would show.
  const std::string left = line_of(entry_at(system_now_ms(), "left")) + "\nnot an entry\n";
  write_file(path, left);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const bool was_open = log_is_open();
  auto opened = open_log_where(makes_files_0644, folder.path());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), logs_made_open_refusal(folder.path()));
  EXPECT_EQ(read_file(path), left);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "logs.jsonl.tmp"));
  EXPECT_EQ(log_is_open(), was_open);
}

// The process-wide log is set once per process and never closed: its test
// runs in a process of its own, started afresh, whatever the tests before
// it in this one opened. What fails is said on standard error.
int process_log_in_a_fresh_process() {
  int failures = 0;
  auto check = [&](bool held, const char* what) {
    if (held) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  };
  TestFolder folder;
  log_event(Level::info, "before", "", Json::object());
  check(!log_is_open(), "the log is closed before it is opened");
  check(!std::filesystem::exists(folder.path() / "logs.jsonl"), "nothing is written before it is opened");
  auto none = recent_log_entries();
  check(none && none->empty(), "a closed log reads as empty");

  // A start whose trim fails (here the trim's file cannot be made) opens
  // the log all the same.
  write_file(folder.path() / "logs.jsonl", line_of(entry_at(system_now_ms())) + "\n");
  std::filesystem::create_directories(folder.path() / "logs.jsonl.tmp" / "in-the-way");
  ::testing::internal::CaptureStderr();
  const bool opened = open_log(folder.path()).has_value();
  const std::string said = ::testing::internal::GetCapturedStderr();
  check(opened, "the log opens though its trim fails");
  check(said.starts_with("the log can't be opened: "), "the failed trim is said on standard error");
  check(log_is_open(), "the log is open");
  std::filesystem::remove_all(folder.path() / "logs.jsonl.tmp");
  std::filesystem::remove(folder.path() / "logs.jsonl");
  info("started", "", {{"version", "x"}});
  error("api-failed", "Plovern's server failed (502). Try again.");
  auto recent = recent_log_entries();
  check(recent && recent->size() == 2, "the two lines written since are read back");
  if (recent && recent->size() == 2) {
    check((*recent)[0].event == "started", "the first is the start");
    check((*recent)[1].level == Level::error, "the second is an error");
  }
  return failures == 0 ? 0 : 1;
}

TEST(ProcessLog, DoesNothingUntilOpenedThenWrites) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(process_log_in_a_fresh_process()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plovern_lib::logs
