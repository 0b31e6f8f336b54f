/*
 * Picks the process's role from its arguments and runs the two relay roles. Each relay first gets
 * a connection to the desktop application, starting it when needed, then passes traffic between
 * the standard streams and that socket. Failures travel up as results to run_relay, which turns
 * them into one error line and an exit code.
 */
#include "desktop/app/entry.h"

#include <unistd.h>

#include <cstdio>

#include "desktop/mcp/bridge.h"
#include "desktop/mcp/relay_hand_over.h"
#include "desktop/platform/local_socket.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"

namespace plovern_lib {

Mode choose_mode(const std::vector<std::string>& args) {
  for (const auto& arg : args)
    if (arg == "--mcp") return Mode::mcp_bridge;
  for (const auto& arg : args)
    if (arg.starts_with("chrome-extension://")) return Mode::chrome_host;
  return Mode::desktop;
}

std::string_view relay_prefix(Mode mode) {
  return mode == Mode::mcp_bridge ? "plovern --mcp: " : "plovern (chrome host): ";
}

int run_relay(Mode mode, const Relay& relay) {
  // First of all, before any socket takes the number of a stream a launcher closed.
  Result<void> outcome = platform::fill_closed_standard_streams();
  try {
    // The relay is skipped when the streams couldn't be filled, and that failure is reported
    // instead.
    if (outcome) outcome = relay();
  } catch (const std::exception& e) {
    // An exception ends like a returned failure, with the prefixed line and code 1.
    outcome = std::unexpected(std::string(e.what()));
  }
  if (outcome) return 0;
  auto prefix = relay_prefix(mode);
  // A string_view carries no promise of a terminating null, so its length is given as the
  // precision.
  std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), outcome.error().c_str());
  return 1;
}

namespace {

Result<platform::Fd> connect_to_app() {
  auto socket = platform::mcp_socket_path();
  if (!socket) return std::unexpected(socket.error());
  return mcp::connect_or_start_app(
      *socket, mcp::AppStart{.start = []() -> Result<mcp::StartedApp> {
        // Looked up only when a start is really asked for, so a failure to find the executable
        // doesn't stop a relay whose application already runs.
        auto exe = platform::executable_path();
        if (!exe) return std::unexpected(exe.error());
        return mcp::start_app_hidden(*exe);
      }});
}

}  // namespace

Result<void> run_mcp_bridge() {
  auto app = connect_to_app();
  if (!app) return std::unexpected(app.error());
  // `app` owns the descriptor and outlives the call; the relay only borrows it.
  return mcp::relay_mcp(STDIN_FILENO, STDOUT_FILENO, app->get());
}

Result<void> run_chrome_host() {
  auto app = connect_to_app();
  if (!app) return std::unexpected(app.error());
  return mcp::relay_chrome_frames(STDIN_FILENO, STDOUT_FILENO, app->get());
}

}  // namespace plovern_lib
