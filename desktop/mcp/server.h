#pragma once

// The MCP server of the running application: one listener thread on the
// local socket, handing each accepted client to a session thread of its own.

#include <filesystem>
#include <memory>
#include <thread>

#include "desktop/mcp/host.h"
#include "desktop/platform/local_socket.h"

namespace plovern_lib::mcp {

// The longest line a session reads; a longer one ends the session.
inline constexpr std::size_t longest_session_line = std::size_t{128} << 20;

// Serves one connected client until it leaves; nothing of its end is reported.
void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection);

class McpListener {
 public:
  // Starts listening on `socket`; a failure, then or later, is written to
  // standard error as "plovern: the MCP server stopped: {}" and the
  // application goes on without an MCP server.
  static std::shared_ptr<McpListener> spawn(std::shared_ptr<Host> host, std::filesystem::path socket);

 private:
  std::jthread thread_;
};

}  // namespace plovern_lib::mcp
