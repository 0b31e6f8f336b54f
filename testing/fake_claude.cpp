#include "testing/fake_claude.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace plovern_testing {

namespace fs = std::filesystem;

FakeClaude::FakeClaude() {
  std::string pattern = (fs::temp_directory_path() / "plovern-claude-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so the buffer must be writable and afterwards
  // holds the folder's path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  fs::create_symlink(PLOVERN_FAKE_CLAUDE, program());
}

FakeClaude::~FakeClaude() {
  // Only while it is still this stand-in's: a pid that ended is soon given
  // to another process, another test's perhaps.
  if (auto pid = grandchild()) {
    // Arguments there end in NUL, so this reads argv[0] alone; for a pid already gone it stays
    // empty and matches nothing.
    std::ifstream in(fmt::format("/proc/{}/cmdline", *pid), std::ios::binary);
    std::string command;
    std::getline(in, command, '\0');
    if (command == program().string()) ::kill(*pid, SIGKILL);
  }
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void FakeClaude::script(const std::vector<std::string>& lines, std::string_view first_argument) {
  std::string name = "claude.script";
  if (!first_argument.empty()) name += fmt::format(".{}", first_argument);
  std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << '\n';
}

void FakeClaude::script_run(std::size_t run, const std::vector<std::string>& lines) {
  std::ofstream out(folder_ / fmt::format("claude.run.{}", run), std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << '\n';
}

std::vector<nlohmann::ordered_json> FakeClaude::records() const {
  std::vector<nlohmann::ordered_json> all;
  std::ifstream in(folder_ / "claude.records");
  std::string line;
  // A last line without its line feed is still being written.
  while (std::getline(in, line) && !in.eof()) all.push_back(nlohmann::ordered_json::parse(line));
  return all;
}

std::optional<pid_t> FakeClaude::grandchild() const {
  std::ifstream in(folder_ / "claude.grandchild");
  pid_t pid = 0;
  if (in >> pid) return pid;
  return std::nullopt;
}

std::filesystem::path process_holder() {
  return PLOVERN_PROCESS_HOLDER;
}

bool process_alive(pid_t pid) {
  std::ifstream in(fmt::format("/proc/{}/stat", pid));
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold spaces or ")", so the last one counts: in "42 (a) b) Z
  // 1" the state is Z, two past it.
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

bool process_ends(pid_t pid, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (process_alive(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace fake {

namespace {
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}
}  // namespace

std::string out(std::string_view text) {
  return "out " + escaped(text);
}
std::string copy_cwd(const std::filesystem::path& to) {
  return "copy-cwd " + to.string();
}
std::string wait_file(const std::filesystem::path& path) {
  return "wait-file " + path.string();
}
std::string auto_read(std::size_t patches) {
  return "auto-read " + std::to_string(patches);
}
std::string raw(std::string_view text) {
  return "raw " + escaped(text);
}
std::string out_file(const fs::path& path) {
  return "out-file " + path.string();
}
std::string err(std::string_view text) {
  return "err " + escaped(text);
}
std::string err_fill(std::size_t bytes) {
  return fmt::format("err-fill {}", bytes);
}
std::string sleep(std::chrono::milliseconds time) {
  return fmt::format("sleep {}", time.count());
}
std::string endless(std::string_view text) {
  return "endless " + escaped(text);
}
std::string endless_raw(std::string_view text) {
  return "endless-raw " + escaped(text);
}
std::string exit(int status) {
  return fmt::format("exit {}", status);
}

}  // namespace fake

}  // namespace plovern_testing
