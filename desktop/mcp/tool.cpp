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

std::string without_values(std::string_view message) {
  struct Form {
    std::string_view opening, closing, named;
  };
  static constexpr Form forms[] = {
      {"string \"", "\"", "a string"},
      {"integer `", "`", "an integer"},
      {"floating point `", "`", "a floating point number"},
      {"unknown variant `", "`", "unknown variant"},
  };
  std::string out;
  std::size_t at = 0;
  while (at < message.size()) {
    const Form* found = nullptr;
    std::size_t start = std::string_view::npos;
    for (const auto& form : forms) {
      auto where = message.find(form.opening, at);
      if (where < start) start = where, found = &form;
    }
    if (!found) break;
    // The quoted value ends at its first closing mark not escaped by a backslash.
    std::size_t end = start + found->opening.size();
    while (end < message.size() && message.substr(end, found->closing.size()) != found->closing)
      end += message[end] == '\\' ? 2 : 1;
    out.append(message.substr(at, start - at)).append(found->named);
    at = std::min(message.size(), end + found->closing.size());
  }
  out.append(message.substr(std::min(at, message.size())));
  return out;
}

SchemaPtr empty_input_schema() {
  static const SchemaPtr shared =
      std::make_shared<const Json>(Json{{"type", "object"}, {"properties", Json::object()}});
  return shared;
}

}  // namespace plovern_lib::mcp
