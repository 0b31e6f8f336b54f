#pragma once

// A picture as Claude Code takes it in a user message.

#include <string>

namespace plovern_lib::models {

struct Image {
  std::string data;        // base64
  std::string media_type;  // "image/png"
};

}  // namespace plovern_lib::models
