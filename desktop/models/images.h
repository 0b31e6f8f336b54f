#pragma once

#include <string>

#include "json/describe.h"

namespace plovern_lib::models::images {

// An image as its message lists it; its bytes are read by `id`.
struct Attached {
  std::string id;
  std::string media_type;  // any text reads; the sender keeps to the four image types
  bool operator==(const Attached&) const = default;
};

// An image being sent with a message: its type and its bytes in base64 (no
// "data:" prefix).
struct Sent {
  std::string media_type;
  std::string data;
  bool operator==(const Sent&) const = default;
};

}  // namespace plovern_lib::models::images

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::images::Attached> = [] {
  using T = plovern_lib::models::images::Attached;
  return record<T>("plovern_lib::models::images::Attached", open,
                   "An image as its message lists it: which one, and its type, without its bytes.",
                   field("id", &T::id, required),
                   field("mediaType", &T::media_type, required,
                         "\"image/jpeg\", \"image/png\", \"image/gif\" or \"image/webp\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::images::Attached);

template <>
inline constexpr auto description<plovern_lib::models::images::Sent> = [] {
  using T = plovern_lib::models::images::Sent;
  return record<T>("plovern_lib::models::images::Sent", closed,
                   "An image as the window and the extension's panel send it with a chat message.",
                   field("mediaType", &T::media_type, required,
                         "\"image/jpeg\", \"image/png\", \"image/gif\" or \"image/webp\"."),
                   field("data", &T::data, required, "Its bytes, in base64 (no \"data:\" prefix)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::images::Sent);
}  // namespace plovern_core::json
