/*
 * Turns a request to open or show something into argument lists and runs them in turn until one
 * succeeds. open_commands checks the target and builds the lists without starting anything, so it
 * can be tested alone. system_opener hands each list to run_to_end, which starts it through
 * ChildProcess, waits for it and makes a result of its status or error text. No state is kept
 * between calls, and a call blocks its thread until the last command tried has ended or run out of
 * time.
 */
#include "desktop/platform/opener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "desktop/platform/paths.h"
#include "desktop/platform/process.h"

namespace plovern_lib::platform {

namespace {

namespace fs = std::filesystem;

// xdg-open hands over and ends; a desktop that takes longer than this to
// answer has not taken it.
constexpr std::chrono::seconds open_limit{30};

bool lower_starts_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<fs::path> find_program(std::string_view name) {
  const std::string path = environment("PATH");
  // `rest` looks into `path`, which therefore has to stay a named local for the whole loop.
  std::string_view rest = path.empty() ? std::string_view("/usr/local/bin:/usr/bin:/bin") : path;
  while (true) {
    const auto colon = rest.find(':');
    const auto folder = rest.substr(0, colon);
    // Empty and relative PATH entries are skipped, since they would be looked up from whatever the
    // current folder is: of ":bin:/usr/bin" only /usr/bin is tried.
    if (!folder.empty() && folder.front() == '/') {
      const auto candidate = fs::path(folder) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// "file://" and the path, each byte but the unreserved ones and "/"
// percent-encoded.
std::string file_uri(std::string_view path) {
  std::string out = "file://";
  for (const char c : path) {
    // A plain char may be negative, so the byte is taken unsigned before it is compared and
    // printed: "é" becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      out += c;
    else
      out += fmt::format("%{:02X}", byte);
  }
  return out;
}

// The program a desktop opens must outlive the call: the process layer ends
// whatever a child leaves in its session or with its mark, so the command
// runs in a session of its own (setsid -w still waits for it) and without
// the mark.
Result<void> run_to_end(const std::vector<std::string>& command) {
  const auto env = find_program("env");
  const auto setsid = find_program("setsid");
  if (!env || !setsid) return std::unexpected(std::string("env or setsid is not installed"));
  // Looked up ahead of the start because the program started is env, which would be found even
  // when the command itself is missing.
  if (!find_program(command.front())) return std::unexpected(fmt::format("{} is not installed", command.front()));
  // Becomes "env -u <mark variable> setsid -w <command>". ChildProcess adds the mark to the
  // environment of each child, so it can only be taken off after the start, by env.
  std::vector<std::string> args = {"-u", std::string(ChildProcess::tree_variable), setsid->string(), "-w"};
  args.insert(args.end(), command.begin(), command.end());
  auto child = ChildProcess::start(
      ProcessRequest{.program = *env, .args = std::move(args), .work_folder = {}, .pipe_input = false});
  if (!child) return std::unexpected(std::move(child.error()));
  // The empty stop token never asks for a stop, so only the exit, the deadline or a failure ends
  // this wait.
  const auto ended = child->wait_exit(ChildProcess::Clock::now() + open_limit, {});
  if (ended.what != Waited::done) {
    child->kill();
    return std::unexpected(fmt::format("{} did not answer in time", command.front()));
  }
  // Without a status the -1 does not read as a normal exit, so it falls through to the failures
  // below.
  const int status = child->exit_status().value_or(-1);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  const auto& said = child->error_output();
  // Only the first line is passed on; without a line feed find answers npos and the whole text is
  // taken.
  const auto line = std::string_view(said).substr(0, said.find('\n'));
  if (!line.empty()) return std::unexpected(std::string(line));
  return std::unexpected(fmt::format("{} ended with status {}", command.front(),
                                     WIFEXITED(status) ? WEXITSTATUS(status) : status));
}

}  // namespace

Result<std::vector<std::vector<std::string>>> open_commands(const OpenRequest& request) {
  const auto& target = request.target;
  // A NUL would end the argument early, and the program would get another path than the one asked
  // for.
  if (target.find('\0') != std::string::npos || target.find('\n') != std::string::npos)
    return std::unexpected(std::string("the address holds a character no program can be given"));
  if (request.kind == OpenKind::link) {
    // Requiring one of these beginnings also keeps a target such as "-x" from reaching xdg-open as
    // an option.
    if (!lower_starts_with(target, "http://") && !lower_starts_with(target, "https://") &&
        !lower_starts_with(target, "mailto:"))
      return std::unexpected(std::string("only http, https and mailto links are opened"));
    return std::vector<std::vector<std::string>>{{"xdg-open", target}};
  }
  // The leading slash rules out options too, "--help" for one; the empty test comes first because
  // front() needs a character.
  if (target.empty() || target.front() != '/')
    return std::unexpected(std::string("only a full path is opened"));
  if (request.kind != OpenKind::reveal) return std::vector<std::vector<std::string>>{{"xdg-open", target}};
  // The file manager selects the file where it offers that; otherwise its
  // folder opens.
  const auto folder = fs::path(target).parent_path().string();
  // dbus-send waits for an answer only with --print-reply, and without it a missing file manager
  // would not show in the exit status and the second command would not run. It splits an array at
  // commas, so those in the path must be percent-encoded by file_uri.
  return std::vector<std::vector<std::string>>{
      {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
       "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
       "array:string:" + file_uri(target), "string:"},
      {"xdg-open", folder.empty() ? std::string("/") : folder}};
}

Opener system_opener() {
  return [](const OpenRequest& request) -> Result<void> {
    auto commands = open_commands(request);
    if (!commands) return std::unexpected(std::move(commands.error()));
    // Starts out as a success, but a successful open_commands holds at least one command, so it is
    // overwritten before it is returned.
    Result<void> last;
    for (const auto& command : *commands) {
      last = run_to_end(command);
      if (last) return last;
    }
    // When all fail, the last command's reason is given: for a reveal that is xdg-open's, not
    // dbus-send's.
    return last;
  };
}

}  // namespace plovern_lib::platform
