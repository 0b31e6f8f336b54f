#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plovern_lib::scheme {

// A file, or part of one, as the cloud server answered it.
struct FetchedFile {
  std::uint16_t status = 200;
  std::string body;
  // Each kept only when every byte is visible ASCII or a tab.
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  bool operator==(const FetchedFile&) const = default;
};

}  // namespace plovern_lib::scheme
