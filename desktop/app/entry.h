#pragma once

// The executable's three roles, chosen from its arguments alone.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib {

enum class Mode { desktop, mcp_bridge, chrome_host };

// `--mcp` anywhere wins; else an argument beginning "chrome-extension://";
// else the desktop application. The program path counts as an argument.
Mode choose_mode(const std::vector<std::string>& args);

// The relays' own error line prefixes.
std::string_view relay_prefix(Mode mode);

// Runs a relay to its end, with the null device in place of any standard
// stream that was closed: 0, or its error line on standard error and 1.
using Relay = std::function<Result<void>()>;
int run_relay(Mode mode, const Relay& relay);

// The relays; they answer their failure until the bridges are built in.
Result<void> run_mcp_bridge();
Result<void> run_chrome_host();

}  // namespace plovern_lib
