#include "desktop/mcp/tool.h"

#include "json/record.h"

namespace plovern_lib::mcp {

Json error_result(std::string_view sentence) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::string(sentence)}}})},
              {"isError", true}};
}

std::string compact_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

RpcError unwritable(const std::exception& e) {
  return RpcError{-32603, std::string("Failed to serialize structured content: ") + e.what()};
}

std::expected<std::string, RpcError> answer_text(const Json& value) {
  try {
    return compact_text(value);
  } catch (const std::exception& e) {
    return std::unexpected(unwritable(e));
  }
}

CallOutcome record_result(const Json& record) {
  auto text = answer_text(record);
  if (!text) return std::unexpected(std::move(text.error()));
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(*text)}}})},
              {"structuredContent", record},
              {"isError", false}};
}

SchemaPtr empty_input_schema() {
  static const SchemaPtr shared =
      std::make_shared<const Json>(Json{{"type", "object"}, {"properties", Json::object()}});
  return shared;
}

}  // namespace plovern_lib::mcp
