#pragma once

// The stand-in `claude` executable, set up for one test in a folder of its
// own (see fake_claude/claude_main.cpp for what a script can do):
//
//   plovern_testing::FakeClaude claude;
//   claude.script({fake::out(R"({"type":"result","is_error":false,"result":"hi"})")});
//   ... run claude.program() ...
//   claude.records()   // one JSON object per run: argv, stdin, prompt, prompt_mode, fds, cwd, pid

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_testing {

class FakeClaude {
 public:
  FakeClaude();
  ~FakeClaude();
  FakeClaude(const FakeClaude&) = delete;
  FakeClaude& operator=(const FakeClaude&) = delete;

  // The folder holding `claude` (a link to the stand-in) and its files.
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path program() const { return folder_ / "claude"; }

  // The script of every run, or of the runs whose first argument is
  // `first_argument`.
  void script(const std::vector<std::string>& lines, std::string_view first_argument = {});
  // The script of the run of that number only (counted from 1), before the
  // common one.
  void script_run(std::size_t run, const std::vector<std::string>& lines);
  // One object per run so far, in order.
  std::vector<nlohmann::ordered_json> records() const;
  // The pid a `grandchild` line wrote, once it has.
  std::optional<pid_t> grandchild() const;

 private:
  std::filesystem::path folder_;
};

// The stand-in parent (fake_claude/holder_main.cpp): started with a program,
// it starts that as its child and writes the child's pid.
std::filesystem::path process_holder();

// Whether a process of that pid still exists (a zombie counts as gone).
bool process_alive(pid_t pid);
// Whether it is gone within `within`: a killed process other than our own
// child dies a moment after the signal.
bool process_ends(pid_t pid, std::chrono::milliseconds within = std::chrono::seconds(10));

// Script lines.
namespace fake {
std::string out(std::string_view text);  // text and a line feed
std::string raw(std::string_view text);
std::string out_file(const std::filesystem::path& path);
std::string err(std::string_view text);
std::string err_fill(std::size_t bytes);
std::string sleep(std::chrono::milliseconds time);
inline const std::string close_stdout = "close-stdout";
inline const std::string grandchild = "grandchild";
inline const std::string setsid_grandchild = "setsid-grandchild";
inline const std::string hidden_grandchild = "hidden-grandchild";
inline const std::string ignore_term = "ignore-term";
std::string endless(std::string_view text);      // text and a line feed, for ever
std::string endless_raw(std::string_view text);  // text, for ever
inline const std::string hang = "hang";
std::string exit(int status);
// Answers whatever its --json-schema requires (see claude_main.cpp).
inline const std::string auto_answer = "auto-answer";
// Copies its working folder to `to`.
std::string copy_cwd(const std::filesystem::path& to);
// Waits until something makes `path`.
std::string wait_file(const std::filesystem::path& path);
// Reads the first `patches` patch files its input names.
std::string auto_read(std::size_t patches);
}  // namespace fake

}  // namespace plovern_testing
