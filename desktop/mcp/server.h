#pragma once

// The MCP server of the running application: one thread watches the local
// socket and every client's connection, reading lines and writing the
// answers queued for each, so a client that sends nothing, or does not
// read, costs no thread and holds up only itself. A few line handlers parse
// and answer what clients send; tool calls run on the host's pool, each
// client's on a lane of the shared call gate.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <thread>

#include "desktop/mcp/call_gate.h"
#include "desktop/mcp/host.h"
#include "desktop/platform/local_socket.h"

namespace plovern_lib::mcp {

// The longest line a session reads; a longer one ends the session.
inline constexpr std::size_t longest_session_line = std::size_t{128} << 20;

struct ConnectionLimits {
  // While this many bytes of answers wait for the client, its next lines
  // wait unread.
  std::size_t pause_reading_bytes = std::size_t{1} << 20;
  // A client that leaves more than this unread, or takes none of what waits
  // for this long, is disconnected; one answer longer than this is answered
  // by an error result saying so.
  std::size_t most_unsent_bytes = std::size_t{32} << 20;
  std::chrono::milliseconds longest_stall{30'000};
  // After the client's input ends, how long its calls at work may still answer.
  std::chrono::milliseconds linger{30'000};
  // A connection whose first whole line has not come by then is closed.
  std::chrono::milliseconds first_line_within{60'000};
};

struct ServerLimits {
  // Tool calls and batches of every session at work at once; the others wait
  // their turn without a thread.
  std::size_t most_calls = 16;
  ConnectionLimits connection = {};
};

// Serves one connected client, on the calling thread, until it leaves, is
// disconnected, or `stop` fires; nothing of a plain end is reported.
void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection, std::stop_token stop = {},
                          std::shared_ptr<tasks::Gate> calls = nullptr, const ConnectionLimits& limits = {});

class McpListener {
 public:
  // Starts listening on `socket`; a failure, then or later, is written to
  // standard error as "plovern: the MCP server stopped: {}" and the
  // application goes on without accepting MCP clients (those served go on).
  // Clients are served as many as the system lets the process hold.
  static std::shared_ptr<McpListener> spawn(std::shared_ptr<Host> host, std::filesystem::path socket,
                                            ServerLimits limits = {});
  // Stops the listener and every session, and joins their threads; the calls
  // still waiting for their turn are dropped.
  ~McpListener();

 private:
  std::shared_ptr<tasks::Gate> calls_;
  std::jthread thread_;
};

}  // namespace plovern_lib::mcp
