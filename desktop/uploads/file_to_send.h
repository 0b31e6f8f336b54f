#pragma once

#include <string>

#include "json/describe.h"

namespace plovern_lib::uploads {

// A file the window or an agent hands over with a message, and the server's
// answer of a message's file: its bytes in base64.
struct FileToSend {
  std::string name;
  std::string media_type;
  std::string data;
  bool operator==(const FileToSend&) const = default;
};

}  // namespace plovern_lib::uploads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::uploads::FileToSend> = [] {
  using T = plovern_lib::uploads::FileToSend;
  return record<T>("plovern_lib::uploads::FileToSend", closed,
                   "A file to send with a message, its bytes in base64. In JSON:\n"
                   "`{ \"name\": \"Q3 deck.pdf\", \"mediaType\": \"application/pdf\", \"data\": \"JVBERi0…\" }`.",
                   field("name", &T::name, required,
                         "Its name as the user's system gives it, with no folder: \"Q3 deck.pdf\"."),
                   field("mediaType", &T::media_type, required,
                         "Its type, \"application/pdf\"; \"application/octet-stream\" when the system gives none."),
                   field("data", &T::data, required, "Its bytes, in base64."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::uploads::FileToSend);
}  // namespace plovern_core::json
