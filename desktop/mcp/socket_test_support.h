#pragma once

// Reading a client's answers off the MCP socket in tests that drive the
// application's own listener and host.

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/cloud/session.h"
#include "desktop/mcp/host.h"
#include "desktop/mcp/server.h"
#include "desktop/platform/local_socket.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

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

// A client's tools/call request for `tool`, `arguments` being a JSON object's
// text, and the notice that cancels request `id`: each one line.
inline std::string tool_call_line(int id, std::string_view tool, std::string_view arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(tool) + R"(","arguments":)" + std::string(arguments) + "}}\n";
}
inline std::string cancel_line(int id) {
  return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
         std::to_string(id) + "}}\n";
}

// The two ways a client gives up its calls, for tests that try each.
enum class Leaving { cancelled, hung_up };
inline constexpr Leaving ways_of_leaving[] = {Leaving::cancelled, Leaving::hung_up};
inline const char* leaving_name(Leaving leaving) {
  return leaving == Leaving::cancelled ? "cancelled" : "hung up";
}

// The application's MCP listener and host over a state signed in to "o1" of
// a stand-in cloud, for tests that drive the real socket: the test gives the
// cloud its routes, then listens. What the cloud holds goes before the rest.
struct SocketApp {
  // `threads`: one for each answer the cloud holds, and for the connections
  // kept alive.
  explicit SocketApp(std::size_t threads) : server(threads) {
    auto session = std::make_unique<cloud::MemorySessionStore>();
    session->keep(cloud::Saved{"tok", "o1"});
    state = make_test_state(std::make_shared<CloudClient>(
        std::make_shared<cloud::CloudConnection>(server.url()), "Plovern on box", std::move(session)));
  }
  ~SocketApp() {
    server.release_held();
    listener.reset();
  }
  void listen() { listener = mcp::McpListener::spawn(mcp::make_app_host(state), socket()); }
  std::filesystem::path socket() const { return folder.path() / "net.tamrick.plovern.mcp.test"; }
  std::optional<platform::Fd> connect() const {
    std::optional<platform::Fd> fd;
    eventually([&] {
      if (auto c = platform::connect_socket(socket())) fd = std::move(*c);
      return fd.has_value();
    });
    return fd;
  }

  TestFolder folder;
  plovern_testing::CloudServer server;
  std::shared_ptr<AppState> state;
  std::shared_ptr<mcp::McpListener> listener;
};

}  // namespace plovern_lib::testing
