/*
 * Looks for the claude program on disk and runs it briefly to learn its version and sign-in.
 * find_claude feeds this process's PATH and home folder to find_claude_in. claude_code_status then
 * makes two runs through run_claude_for_text, which turns every kind of failure into no value.
 */
#include "desktop/agent/install.h"

#include <sys/wait.h>

#include "desktop/platform/paths.h"
#include "desktop/platform/process.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::agent::ClaudeCodeStatus);
PLOVERN_JSON_CODEC(plovern_lib::agent::AuthStatus);
}  // namespace plovern_core::json

namespace plovern_lib::agent {

namespace fs = std::filesystem;

std::optional<fs::path> find_claude_in(std::string_view path_variable, const std::optional<fs::path>& home) {
  std::vector<fs::path> candidates;
  // For "/a::/b" the passes see "/a", an empty entry that is skipped, and "/b", where no colon is
  // left and the loop ends.
  while (!path_variable.empty()) {
    const auto colon = path_variable.find(':');
    const auto entry = path_variable.substr(0, colon);
    if (!entry.empty()) candidates.push_back(fs::path(entry) / "claude");
    if (colon == std::string_view::npos) break;
    path_variable.remove_prefix(colon + 1);
  }
  if (home) candidates.push_back(*home / ".local" / "bin" / "claude");
  for (auto& candidate : candidates) {
    // With an error code, a missing or unreachable candidate counts as no file instead of
    // throwing, and the search goes on.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return std::move(candidate);
  }
  return std::nullopt;
}

std::optional<fs::path> find_claude() {
  auto home = platform::home_folder();
  return find_claude_in(platform::environment("PATH"), home ? std::optional<fs::path>(*home) : std::nullopt);
}

std::optional<std::string> run_claude_for_text(const fs::path& program, const std::vector<std::string>& args,
                                               std::stop_token stop, std::chrono::milliseconds limit) {
  using platform::Waited;
  // One deadline covers both reading and exiting, so the two waits together stay within the limit.
  const auto deadline = platform::ChildProcess::Clock::now() + limit;
  auto child = platform::ChildProcess::start({program, args, platform::temp_folder(), false});
  if (!child) return std::nullopt;
  // Output is read before the exit is awaited: a child blocked on a full pipe would not exit.
  auto output = child->read_output(deadline, stop);
  if (output.what != Waited::done) return std::nullopt;
  if (child->wait_exit(deadline, stop).what != Waited::done) return std::nullopt;
  // A missing status becomes -1, which WIFEXITED does not take for a normal exit, so it ends as no
  // value.
  const int status = child->exit_status().value_or(-1);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!plovern_core::unicode::is_valid_utf8(output.text)) return std::nullopt;
  return std::move(output.text);
}

ClaudeCodeStatus claude_code_status(const std::optional<fs::path>& claude, std::stop_token stop,
                                    std::chrono::milliseconds limit) {
  // Starts as no version and signed out; each probe overwrites its own field only when it
  // succeeds. Each also gets the full limit, so the call can take about twice that.
  ClaudeCodeStatus status;
  if (!claude) return status;
  if (auto version = run_claude_for_text(*claude, {"--version"}, stop, limit)) {
    const auto trimmed = plovern_core::unicode::trim(*version);
    if (!trimmed.empty()) status.version = std::string(trimmed);
  }
  if (auto auth = run_claude_for_text(*claude, {"auth", "status", "--json"}, stop, limit)) {
    if (auto read = plovern_core::json::from_text<AuthStatus>(*auth)) status.signed_in = read->logged_in;
  }
  return status;
}

}  // namespace plovern_lib::agent
