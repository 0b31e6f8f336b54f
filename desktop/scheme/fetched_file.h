#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/scheme/body.h"

namespace plovern_lib::scheme {

// A file, or part of one, as the cloud server answered it.
struct FetchedFile {
  std::uint16_t status = 200;
  Body body;
  // Each kept only when every byte is visible ASCII or a tab.
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  // A 200 to a request for a part, of which only that part was kept: the
  // whole answer's length (the body is the part).
  std::optional<std::uint64_t> whole_size = std::nullopt;
  bool operator==(const FetchedFile&) const = default;
};

}  // namespace plovern_lib::scheme
