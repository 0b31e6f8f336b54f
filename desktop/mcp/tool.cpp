#include "desktop/mcp/tool.h"

#include "json/record.h"

namespace plovern_lib::mcp {

Json error_result(std::string_view sentence) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::string(sentence)}}})},
              {"isError", true}};
}

CallOutcome record_result(const Json& record) {
  std::string text;
  try {
    text = record.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception& e) {
    return std::unexpected(
        RpcError{-32603, std::string("Failed to serialize structured content: ") + e.what()});
  }
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})},
              {"structuredContent", record},
              {"isError", false}};
}

SchemaPtr empty_input_schema() {
  static const SchemaPtr shared =
      std::make_shared<const Json>(Json{{"type", "object"}, {"properties", Json::object()}});
  return shared;
}

}  // namespace plovern_lib::mcp
