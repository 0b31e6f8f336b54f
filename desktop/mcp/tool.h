#pragma once

// One row of a tool table: the tool's name and description, its schemas and
// its call. Rows are typed data made by `tool<...>` (an operation on the
// application state that answers a record or a sentence, stopped by the
// call's token); generic code reads the arguments through the record layer
// and writes the answer.

#include <exception>
#include <expected>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "json/json.h"
#include "json/schema_gen.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::mcp {

using plovern_core::json::Json;
using plovern_core::json::SchemaPtr;

// A JSON-RPC error a call ends in instead of a result.
struct RpcError {
  int code = 0;
  std::string message;
  bool operator==(const RpcError&) const = default;
};

// A call's outcome: the MCP call result (content, structuredContent,
// isError), or a protocol error.
using CallOutcome = std::expected<Json, RpcError>;

// A call's arguments as they reached the tool: an object, or null when the
// call gave none; `duplicate` names a key the client wrote twice inside
// them (the reader refuses it as it would in text).
struct CallArgs {
  const Json& value;
  std::string_view duplicate;
};

struct Tool {
  std::string_view name;
  std::string_view description;
  SchemaPtr (*input_schema)();
  // None for a tool that answers something other than a record.
  SchemaPtr (*output_schema)();
  // Runs the operation; `stop` fires when the call is cancelled or the
  // application shuts down.
  CallOutcome (*call)(AppState& state, const CallArgs& args, std::stop_token stop);
  // Whether the tool answers while no one is signed in (or while the data
  // moves to the cloud); made by runs_signed_out.
  bool runs_signed_out = false;
  // Whether a call answers now, from memory, with no request and no wait
  // (none: never); made by answers_at_once. Such a call is answered on the
  // session's own thread rather than handed to the pool.
  bool (*answers_at_once)(AppState& state) = nullptr;
};

using ToolTable = std::span<const Tool>;

// The answer of a tool whose operation failed: its sentence, flagged.
Json error_result(std::string_view sentence);
// A record's compact JSON text as an answer carries it; throws what the
// writer throws for text that is not valid UTF-8.
std::string compact_text(const Json& value);
// The internal error of an answer that cannot be written. Called in the
// handler of `e`: an allocation that failed is no fault of the answer, and
// is thrown on to the call's boundary.
RpcError unwritable(const std::exception& e);
// compact_text, or that error.
std::expected<std::string, RpcError> answer_text(const Json& value);

// The answer of a tool whose operation succeeded: the record's JSON as the
// structured content (moved there) and as the one text item.
CallOutcome record_result(Json record);

// The shared {"type": "object", "properties": {}} of tools without arguments.
SchemaPtr empty_input_schema();

}  // namespace plovern_lib::mcp
