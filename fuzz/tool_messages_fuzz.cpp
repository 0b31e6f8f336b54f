// What the tool-message writer reads of a tool call: its input and its
// result's text, both as Claude Code hands them over. The first byte picks
// the tool; the rest splits at the first NUL into the input and the result.

#include <array>
#include <cstdint>
#include <string_view>

#include "desktop/agent/chat_turn.h"
#include "json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<std::string_view, 6> tools = {"add_idea",        "get_publication",
                                                            "update_publora_key", "set_apify_token",
                                                            "revise_proposal", "Read"};
  const auto tool = tools[data[0] % tools.size()];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto split = rest.find('\0');
  const auto input_text = rest.substr(0, split);
  const auto content = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  using namespace plovern_lib;
  auto input = plovern_core::json::Json::parse(input_text, nullptr, false);
  if (input.is_discarded()) input = nullptr;
  const auto hidden = agent::hide_tool_secrets(tool, input);
  if (hidden.is_object() != input.is_object()) __builtin_trap();
  // The token's tool has no plain field: nothing of its input but a null is
  // left, under no name but its own.
  if (tool == "set_apify_token") {
    if (!hidden.is_object()) {
      if (hidden != "(hidden)") __builtin_trap();
    } else {
      for (const auto& [name, value] : hidden.items())
        if (name != "token" || (!value.is_null() && value != "(hidden)")) __builtin_trap();
    }
  }
  // A key change keeps no name the tool does not have, at either level.
  if (tool == "update_publora_key" && hidden.is_object()) {
    for (const auto& [name, value] : hidden.items()) {
      if (name != "id" && name != "change") __builtin_trap();
      if (name == "change" && value.is_object())
        for (const auto& [inner, item] : value.items())
          if (inner != "name" && inner != "key" && inner != "publishes") __builtin_trap();
    }
  }
  (void)agent::tool_call_proposal(hidden, content);
  (void)agent::tool_result_attachment(tool, content, false, 0);
  return 0;
}
