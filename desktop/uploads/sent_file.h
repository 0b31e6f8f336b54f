#pragma once

#include <cstdint>
#include <string>

#include "json/describe.h"

namespace plovern_lib::uploads {

// A file as a stored chat message lists it; its bytes stay on the server,
// read again by `id`.
struct SentFile {
  std::string id;
  std::string name;
  std::string media_type;
  std::int64_t bytes = 0;
  bool operator==(const SentFile&) const = default;
};

}  // namespace plovern_lib::uploads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::uploads::SentFile> = [] {
  using T = plovern_lib::uploads::SentFile;
  return record<T>("plovern_lib::uploads::SentFile", open,
                   "A file as its message lists it, without its bytes. In JSON:\n"
                   "`{ \"id\": \"…\", \"name\": \"Q3 deck.pdf\", \"mediaType\": \"application/pdf\", "
                   "\"bytes\": 482113 }`.",
                   field("id", &T::id, required), field("name", &T::name, required),
                   field("mediaType", &T::media_type, required), field("bytes", &T::bytes, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::uploads::SentFile);
}  // namespace plovern_core::json
