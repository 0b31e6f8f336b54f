#pragma once

// Finding Claude Code, and asking it its version and whether it is signed
// in. Nothing is remembered between calls: it may be installed, moved or
// removed at any time.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "json/describe.h"

namespace plovern_lib::agent {

// The first of: each folder of `path_variable` (split on ":"; empty entries,
// which would mean the current folder, skipped) joined with "claude", then
// `home`/.local/bin/claude; that is a regular file once links are followed.
std::optional<std::filesystem::path> find_claude_in(std::string_view path_variable,
                                                    const std::optional<std::filesystem::path>& home);

// The same on this process's PATH and home folder.
std::optional<std::filesystem::path> find_claude();

// How long a short run may take before it is killed and counts as none.
inline constexpr std::chrono::milliseconds probe_limit{30'000};

// Runs the program to its end in the temporary folder, reading nothing on
// standard input: its standard output when it exited with 0 and wrote
// UTF-8, else none.
std::optional<std::string> run_claude_for_text(const std::filesystem::path& program,
                                               const std::vector<std::string>& args,
                                               std::stop_token stop = {},
                                               std::chrono::milliseconds limit = probe_limit);

// What the window shows of Claude Code.
struct ClaudeCodeStatus {
  std::optional<std::string> version;  // what "--version" printed, trimmed
  bool signed_in = false;
  bool operator==(const ClaudeCodeStatus&) const = default;
};

// What is read of "auth status --json".
struct AuthStatus {
  bool logged_in = false;
};

// The two short runs, one after the other, on the Claude Code found (none:
// nothing is run). Never fails.
ClaudeCodeStatus claude_code_status(const std::optional<std::filesystem::path>& claude,
                                    std::stop_token stop = {}, std::chrono::milliseconds limit = probe_limit);

}  // namespace plovern_lib::agent

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::agent::ClaudeCodeStatus> = [] {
  using T = plovern_lib::agent::ClaudeCodeStatus;
  return record<T>("plovern_lib::agent::ClaudeCodeStatus", open, "Claude Code's version and sign-in.",
                   field("version", &T::version, optional), field("signedIn", &T::signed_in, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::agent::ClaudeCodeStatus);

template <>
inline constexpr auto description<plovern_lib::agent::AuthStatus> = [] {
  using T = plovern_lib::agent::AuthStatus;
  return record<T>("plovern_lib::agent::AuthStatus", open, "Whether Claude Code is signed in.",
                   field("loggedIn", &T::logged_in, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::agent::AuthStatus);
}  // namespace plovern_core::json
