#pragma once

// The check every record fuzz target makes: whatever reads from the text must
// write, read back from that text and from its parsed value equal, and write
// the same text again.

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>

#include "json/record.h"

namespace plovern_fuzz {

[[noreturn]] inline void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// The same checks of a record already read (by any reader).
template <class T>
void check_read_back_of(const std::expected<T, std::string>& first) {
  namespace json = plovern_core::json;
  if (!first) return;
  const std::string written = json::to_text(*first);
  const auto again = json::from_text<T>(written);
  if (!again) fault("written text does not read back", again.error() + "\n" + written);
  if (!(*again == *first)) fault("read back differs", written);
  if (json::to_text(*again) != written) fault("second write differs", written);
  const auto parsed = json::from_value<T>(json::to_json(*first));
  if (!parsed) fault("written value does not read back", parsed.error() + "\n" + written);
  if (!(*parsed == *first)) fault("value read back differs", written);
}

template <class T>
void check_read_back(std::string_view text) {
  check_read_back_of(plovern_core::json::from_text<T>(text));
}

}  // namespace plovern_fuzz
