// The executable's entry: the MCP bridge with `--mcp`, the Chrome host with
// an extension's origin, the desktop application otherwise.
#include <csignal>
#include <string>
#include <vector>

#include "desktop/app/builder.h"
#include "desktop/app/entry.h"
#include "desktop/platform/process.h"

int main(int argc, char** argv) {
  // A relay's client hanging up must never end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  using plovern_lib::Mode;
  switch (plovern_lib::choose_mode(args)) {
    case Mode::mcp_bridge:
      return plovern_lib::run_relay(Mode::mcp_bridge, plovern_lib::run_mcp_bridge);
    case Mode::chrome_host:
      return plovern_lib::run_relay(Mode::chrome_host, plovern_lib::run_chrome_host);
    case Mode::desktop:
      break;
  }
  // Every MCP client holds a descriptor or two: a reserve far past the
  // desktop's 1,024. The relays hold a handful, and the one that starts the
  // application would hand a raised limit on as the application's own.
  plovern_lib::platform::raise_descriptor_limit();
  return plovern_lib::run_app(std::move(args));
}
