#pragma once

// The MCP server of the running application: one thread watches the local
// socket and every client's connection, reading lines and writing the
// answers queued for each, so a client that sends nothing, or does not
// read, costs no thread and holds up only itself. Short lines are answered
// on that thread, long ones on a few line handlers; tool calls run on the
// host's pool, each client's on a lane of the shared call gate, and their
// answers go out from the thread that made them when nothing waits ahead.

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
  // One answer longer than this is answered by an error result saying so;
  // while more than this waits unsent, the client's waiting calls wait too.
  std::size_t most_unsent_bytes = std::size_t{32} << 20;
  // A client that takes none of what waits for this long is disconnected.
  std::chrono::milliseconds longest_stall{30'000};
  // After the client's input ends, how long its calls at work may still answer.
  std::chrono::milliseconds linger{30'000};
  // Descriptors kept for the calls' own work (at most a quarter of what the
  // process may open): past them, connections that have sent no whole line
  // are closed, the oldest first, and failing that a new client is turned away.
  std::size_t descriptors_kept_free = 128;
};

struct ServerLimits {
  // Tool calls and batches of every session at work at once; the others wait
  // their turn without a thread. Each client's share shrinks with the number
  // of clients at work, so that one with none at work starts at once.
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
  // Closes the socket and lets go of its lock, so that another Plovern may
  // take it; the sessions being served go on. Returns once that is done.
  void stop_listening();
  // Stops the listener and every session, and joins their threads; the calls
  // still waiting for their turn are dropped.
  ~McpListener();

 private:
  struct Release;
  std::shared_ptr<tasks::Gate> calls_;
  std::shared_ptr<Release> release_;
  std::jthread thread_;
};

}  // namespace plovern_lib::mcp
