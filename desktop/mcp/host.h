#pragma once

// What an MCP session needs of the running application: its state for the
// tools' operations, the two flags that refuse calls, the task pool calls
// run on, and the version it describes itself with.

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/log/log.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::mcp {

class Host {
 public:
  virtual ~Host() = default;
  virtual AppState& state() = 0;
  // True while a user's session is kept on this computer.
  virtual bool signed_in() const = 0;
  // True while the local data has still to move, or moves, to the cloud.
  virtual bool moving_to_cloud() const = 0;
  // Runs one tool call as a task of its own; the task catches nothing. Its
  // stop token fires when the application shuts down.
  virtual void submit(std::function<void(std::stop_token)> task) = 0;
  virtual std::string version() const = 0;
  // The tools a client of this name gets (none before its initialize).
  virtual const ToolSet& tool_set(const std::string* client_name) const { return pick_tool_set(client_name); }
  // The application's log ("mcp-called", "task-failed").
  virtual void log(logs::Level level, std::string_view event, std::string_view message, logs::Json context) {
    logs::log_event(level, event, message, std::move(context));
  }
};

// The application's host over its shared state.
std::shared_ptr<Host> make_app_host(std::shared_ptr<AppState> state);

}  // namespace plovern_lib::mcp
