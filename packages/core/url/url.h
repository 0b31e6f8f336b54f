#pragma once

// Absolute http and https URLs parsed by the WHATWG URL Standard: what a
// browser makes of an address typed or pasted. Other schemes are not parsed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"

namespace plovern_core::url {

struct Url {
  std::string scheme;  // "http" or "https"
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  Host host;
  std::optional<std::uint16_t> port;  // none for the scheme's own port
  // The path's segments, percent-encoded, "." and ".." resolved; never empty
  // (the bare path "/" is one empty segment).
  std::vector<std::string> path;
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  // "/" before each segment.
  std::string pathname() const;
  // The whole URL written out.
  std::string href() const;
};

// Any text (UTF-8; ill-formed bytes read as U+FFFD); none when it is not an
// absolute http or https URL.
std::optional<Url> parse(std::string_view input);

}  // namespace plovern_core::url
