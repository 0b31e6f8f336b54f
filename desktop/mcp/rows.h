#pragma once

// The row makers of the tool tables. Include this only in a family's .cpp:
// it instantiates the record codecs of the family's records there.

#include <stop_token>
#include <type_traits>

#include "desktop/mcp/tool.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::mcp {

namespace json = plovern_core::json;

// The argument record of tools that take none.
struct NoArgs {};

// A tool's operation takes its stop token last, as a command's does: it
// fires when the call is cancelled or the application shuts down.
template <class T>
using Operation = Result<T> (*)(AppState&, std::stop_token);
template <class A, class T>
using OperationWith = Result<T> (*)(AppState&, const A&, std::stop_token);

namespace rows {

// A tool's input schema: the record's root schema, checked to be an object,
// without its root title and description.
template <class A>
SchemaPtr input_schema() {
  if constexpr (std::is_same_v<A, NoArgs>) {
    return empty_input_schema();
  } else {
    static const SchemaPtr published = [] {
      auto schema = json::output_schema<A>();
      if (schema->value("type", Json()) != "object") std::abort();  // a fault of the build
      return schema;
    }();
    return published;
  }
}

template <class T>
SchemaPtr output_schema() {
  return json::output_schema<T>();
}

// Reads the arguments, or fails the way every route does.
template <class A>
std::expected<A, RpcError> read_args(const CallArgs& args) {
  auto fail = [](std::string_view why) {
    return std::unexpected(RpcError{-32602, "failed to deserialize parameters: " + std::string(why)});
  };
  if (!args.duplicate.empty()) return fail(json::duplicate_field<A>(args.duplicate));
  auto read = json::from_arguments<A>(args.value.is_null() ? Json::object() : args.value);
  if (!read) return fail(read.error());
  return std::move(*read);
}

// The record is written once, and goes as soon as its JSON is made: a large
// answer is never held as record, value and text at once.
template <class T>
CallOutcome answer(Result<T>&& outcome) {
  if (!outcome) return error_result(outcome.error());
  Json record;
  try {
    record = json::to_json(*outcome);
  } catch (const std::exception& e) {
    return std::unexpected(unwritable(e));
  }
  { [[maybe_unused]] const T gone = std::move(*outcome); }
  return record_result(std::move(record));
}

template <class T, Operation<T> Op>
CallOutcome call(AppState& state, const CallArgs&, std::stop_token stop) {
  return answer(Op(state, std::move(stop)));
}

template <class A, class T, OperationWith<A, T> Op>
CallOutcome call_with(AppState& state, const CallArgs& args, std::stop_token stop) {
  auto read = read_args<A>(args);
  if (!read) return std::unexpected(read.error());
  return answer(Op(state, *read, std::move(stop)));
}

}  // namespace rows

// A tool without arguments: whatever the call sends is ignored.
template <class T, Operation<T> Op>
constexpr Tool tool(std::string_view name, std::string_view description) {
  return {name, description, &rows::input_schema<NoArgs>, &rows::output_schema<T>, &rows::call<T, Op>};
}

// A tool with an argument record.
template <class A, class T, OperationWith<A, T> Op>
constexpr Tool tool(std::string_view name, std::string_view description) {
  return {name, description, &rows::input_schema<A>, &rows::output_schema<T>, &rows::call_with<A, T, Op>};
}

// The row of a tool that answers while no one is signed in (and while the
// data moves to the cloud): every other tool is refused then.
constexpr Tool runs_signed_out(Tool row) {
  row.runs_signed_out = true;
  return row;
}

// True for every call: what answers_at_once takes by default.
inline bool always(AppState&) {
  return true;
}

// The row of a tool whose calls answer from memory, with no request and no
// wait, whenever `now` says so: those calls are answered on the session's
// own thread.
constexpr Tool answers_at_once(Tool row, bool (*now)(AppState&) = &always) {
  row.answers_at_once = now;
  return row;
}

}  // namespace plovern_lib::mcp
