#include "desktop/app/entry.h"

#include <cstdio>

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
  std::expected<void, std::string> outcome;
  try {
    outcome = relay();
  } catch (const std::exception& e) {
    outcome = std::unexpected(std::string(e.what()));
  }
  if (outcome) return 0;
  auto prefix = relay_prefix(mode);
  std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), outcome.error().c_str());
  return 1;
}

std::expected<void, std::string> run_mcp_bridge() {
  return std::unexpected(std::string("this build of Plovern has no MCP bridge yet"));
}

std::expected<void, std::string> run_chrome_host() {
  return std::unexpected(std::string("this build of Plovern has no Chrome host yet"));
}

}  // namespace plovern_lib
