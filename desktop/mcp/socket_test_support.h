#pragma once

// Reading a client's answers off the MCP socket in tests that drive the
// application's own listener and host.

#include <poll.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform/local_socket.h"

namespace plovern_lib::testing {

// The next line `fd` sends; none when it closes first or sends none within a
// bound far past any answer's time (a failing run only ends sooner).
inline std::optional<std::string> next_line(int fd) {
  platform::LineSplitter lines{std::size_t{1} << 20};
  for (;;) {
    if (auto line = lines.next()) return line;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 120'000) != 1) return std::nullopt;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
}

}  // namespace plovern_lib::testing
