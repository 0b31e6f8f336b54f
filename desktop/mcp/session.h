#pragma once

// One MCP session: newline-delimited JSON-RPC 2.0 from one client. Every
// line is answered here (the handshake, the tool listing, tool calls and the
// other methods); each tool call and each batch runs on the host's pool,
// admitted through the call gate, and its answer is handed to the writer as
// one line. The writer only queues it: no thread that answers ever waits on
// the client.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mcp/call_gate.h"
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

// The most bytes of one listing page's result: Chrome's 1 MiB frame, less
// room for the answer's envelope and its id.
inline constexpr std::size_t most_listing_page_bytes = (std::size_t{1} << 20) - (std::size_t{16} << 10);
// The listing as compact texts, written once per set: one page, `list_tools`
// as it stands, unless it is `framed` (sent through Chrome's frame) and
// longer than `most_listing_page_bytes`; then as many pages as it takes, each
// within it, every tool once and in order, each page but the last naming the
// next as its "nextCursor" (its number).
const std::vector<std::string>& listed_tools_pages(const ToolSet& set, bool framed);
// The whole listing as one page.
const std::string& listed_tools_text(const ToolSet& set);

// The most requests one batch holds, and the most bytes of its answer;
// past either the batch is answered by one error.
inline constexpr std::size_t most_batch_requests = 64;
inline constexpr std::size_t most_batch_answer_bytes = std::size_t{4} << 20;
// The calls of a session's own gate, when it is given none.
inline constexpr std::size_t most_session_calls = 16;
// The calls of each kind (of tools whose answer holds a list, and the others
// with batches) that one session has at work at once: each may add one
// answer of the most a client is sent, so this bounds what waits for a
// client that takes none.
inline constexpr std::size_t most_calls_of_a_kind = 4;

class Session : public std::enable_shared_from_this<Session> {
 public:
  // Takes one line to send (the "\n" is the writer's); it queues the line
  // and never waits on the client. Called from any thread, one line at a time.
  using Writer = std::function<void(std::string line)>;
  // How many bytes of the lines written wait for the client still.
  using Unsent = std::function<std::size_t()>;

  // The calls and batches run through `calls`, shared by the sessions it
  // bounds, each on a lane of its own; a session given none bounds its own.
  // An answer line (with its line feed) longer than `most_answer_bytes` is
  // answered by an error saying so instead. With `unsent`, that is also the
  // budget of what waits for the client: a call starts, when it would take
  // its place at the gate, only while no more than that waits unsent, and
  // at most `most_calls_of_a_kind` calls of each kind are at work at once:
  // of tools whose answer holds a list, and the others (tools whose answer
  // holds no list, batches). A call of one kind never waits behind those of
  // the other; within each kind the calls start in the order they came.
  static std::shared_ptr<Session> make(
      std::shared_ptr<Host> host, Writer write, std::shared_ptr<tasks::Gate> calls = nullptr,
      std::size_t most_answer_bytes = std::numeric_limits<std::size_t>::max(), Unsent unsent = {});

  // One line as it was read, without its line feed.
  void handle_line(std::string_view line);
  // Waits until every call handed to the pool has answered (or was dropped
  // unrun by a stopped gate).
  void wait_idle();
  // Called, on the thread that ended it, each time the last running call
  // ends; set before the first line.
  void on_idle(std::function<void()> idle) { on_idle_ = std::move(idle); }
  bool idle() const;
  // The client has gone: its calls at work are stopped, those still waiting
  // for their turn are dropped unrun, and nothing more is started or written.
  // A call the gate lets go unrun otherwise (stopped at the application's
  // end, its pool shut down) answers as stopped, its tool never called; so
  // does one whose stop fired before its tool began.
  void end();
  // Starts what the budget now allows of the calls waiting: called when the
  // client has taken some of what waited.
  void admit() { calls_->admit(); }

 private:
  Session(std::shared_ptr<Host> host, Writer write, std::shared_ptr<tasks::Gate> calls,
          std::size_t most_answer_bytes, const Unsent& unsent);
  // The line answering one message, or none. `stop` fires when the call is
  // cancelled or the application shuts down.
  std::optional<std::string> answer(Json& message, std::string_view duplicate, std::stop_token stop = {});
  // The answer as a value; a listing's result is left null and its text
  // pointed to instead.
  std::optional<Json> respond(Json& message, std::string_view duplicate, const std::string*& listing,
                              std::stop_token stop);
  Json call_tool(const Json& id, Json& params, std::string_view duplicate, std::stop_token stop);
  // The duplicate key found in each message of a batch, by its place.
  using Duplicates = std::map<std::size_t, std::string>;
  void answer_batch(Json& batch, const Duplicates& duplicates, std::stop_token stop);
  std::optional<std::string> client_name() const;
  // Whether a tool call answers from memory at once, on the reading thread.
  bool answers_at_once(const Json& call) const;
  // The tool a call names, if there is one.
  const Tool* tool_of(const Json& call) const;
  // The kinds of calls a session's lane bounds apart, each at most
  // `most_calls_of_a_kind` at once: those whose answer may hold a list, and
  // the others.
  enum Kind : std::size_t { record_call, list_call };
  Kind kind_of(const Json& call) const;
  void write(const Json& value);
  void run_task(std::move_only_function<void(std::stop_token)> body, Kind kind);

  std::shared_ptr<Host> host_;
  Writer write_;
  std::shared_ptr<tasks::Gate> calls_;
  const std::shared_ptr<tasks::Gate::Lane> lane_;
  const std::size_t most_answer_bytes_;
  std::function<void()> on_idle_;
  // Fires at end(): every task of the session watches it beside its own stop.
  std::stop_source ended_;
  // Set at end(), before its waiting calls are dropped: those go unanswered.
  std::atomic<bool> left_ = false;

  // Guards the client's name (from its initialize) and the settled version.
  mutable std::shared_mutex client_lock_;
  std::optional<std::string> client_name_;
  std::string protocol_version_;

  // Guards the calls at work (each with the stop source its cancellation
  // fires), the ids of those cancelled, and the count of running tasks;
  // never held while writing or while a call runs.
  mutable std::mutex lock_;
  std::condition_variable idle_;
  std::map<std::string, std::stop_source> in_flight_;
  std::set<std::string> cancelled_;
  int running_ = 0;
};

}  // namespace plovern_lib::mcp
