#include "desktop/mcp/tool.h"

#include <new>

#include "json/record.h"

namespace plovern_lib::mcp {

Json error_result(std::string_view sentence) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::string(sentence)}}})},
              {"isError", true}};
}

std::string compact_text(const Json& value) {
  return plovern_core::json::dump_strict(value);
}

RpcError unwritable(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) throw;
  return RpcError{-32603, std::string("Failed to serialize structured content: ") + e.what()};
}

std::expected<std::string, RpcError> answer_text(const Json& value) {
  try {
    return compact_text(value);
  } catch (const std::exception& e) {
    return std::unexpected(unwritable(e));
  }
}

CallOutcome record_result(Json record) {
  try {
    auto text = answer_text(record);
    if (!text) return std::unexpected(std::move(text.error()));
    Json content = Json::array();
    content.push_back(Json::object());
    content[0]["type"] = "text";
    content[0]["text"] = std::move(*text);
    // Room for the three members first: an object that grows copies what it
    // holds (its keys are const, so its items cannot move), the record too.
    Json result = Json::object();
    result.get_ref<Json::object_t&>().reserve(3);
    result["content"] = std::move(content);
    result["structuredContent"] = std::move(record);
    result["isError"] = false;
    return result;
  } catch (...) {
    // Out of memory with a record that may be large: it is freed without
    // needing more.
    plovern_core::json::release(record);
    throw;
  }
}

SchemaPtr empty_input_schema() {
  static const SchemaPtr shared =
      std::make_shared<const Json>(Json{{"type", "object"}, {"properties", Json::object()}});
  return shared;
}

}  // namespace plovern_lib::mcp
