#pragma once

// One MCP session: newline-delimited JSON-RPC 2.0 from one client. Every
// line is answered here (the handshake, the tool listing, tool calls and the
// other methods); each tool call runs on the host's pool and its answer is
// written as one line under the session's lock.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/mcp/host.h"
#include "desktop/mcp/tools.h"
#include "json/json.h"

namespace plovern_lib::mcp {

using plovern_core::json::Json;

// The protocol versions understood, oldest first; the last is the server's own.
inline constexpr std::string_view protocol_versions[] = {"2024-11-05", "2025-03-26", "2025-06-18",
                                                         "2025-11-25", "2026-07-28"};
// The version an initialize answers: the one asked when it is one of the
// first four, else the newest below the server's own.
std::string_view negotiate_protocol_version(const Json& asked);

// The server's description for the initialize answer.
Json describe_mcp_server(std::string_view version, std::string_view protocol_version);

// Removes every "required" keyword of a schema, at any depth; a property or
// definition that happens to be named "required" stays.
void strip_required(Json& schema);

// The listing of one tool set, as tools/list answers it.
Json list_tools(const ToolSet& set);

class Session : public std::enable_shared_from_this<Session> {
 public:
  // Writes one line (the "\n" is the writer's); called under the session's lock.
  using Writer = std::function<void(std::string_view line)>;

  static std::shared_ptr<Session> make(std::shared_ptr<Host> host, Writer write);

  // One line as it was read, without its line feed.
  void handle_line(std::string_view line);
  // Waits until every call handed to the pool has answered.
  void wait_idle();

 private:
  Session(std::shared_ptr<Host> host, Writer write) : host_(std::move(host)), write_(std::move(write)) {}
  struct Message;
  std::optional<Json> answer(const Json& message, std::string_view duplicate, std::stop_token stop = {});
  Json call_tool(const Json& id, const Json& params, std::string_view duplicate, std::stop_token stop);
  std::optional<std::string> client_name() const;
  void write(const Json& value);
  void run_task(std::function<void(std::stop_token)> body);

  std::shared_ptr<Host> host_;
  Writer write_;

  // Guards the client's initialize parameters and the settled version.
  mutable std::shared_mutex client_lock_;
  std::optional<Json> client_info_;
  std::string protocol_version_;

  // Guards the writer, the ids of calls at work (each with the stop source a
  // cancellation fires) and of those cancelled, and the count of running
  // tasks.
  std::mutex lock_;
  std::condition_variable idle_;
  std::map<std::string, std::stop_source> in_flight_;
  std::set<std::string> cancelled_;
  int running_ = 0;
};

}  // namespace plovern_lib::mcp
