#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_lib::models::chats {

// One of the member's conversations with the agent.
struct Chat {
  std::string id;
  std::optional<std::string> title;  // none until the user writes in it
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Chat&) const = default;
};

}  // namespace plovern_lib::models::chats

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::chats::Chat> = [] {
  using T = plovern_lib::models::chats::Chat;
  return record<T>("plovern_lib::models::chats::Chat", open, "", field("id", &T::id, required),
                   field("title", &T::title, optional,
                         "The start of its first message; `None` until the user writes in it."),
                   field("createdAt", &T::created_at, required),
                   field("updatedAt", &T::updated_at, required, "When its last message was written."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Chat);
}  // namespace plovern_core::json
