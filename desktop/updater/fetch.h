#pragma once

// The updater's own downloads: plain GETs without any token, HTTPS only
// unless the build allows HTTP, the size capped while reading.

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::updates {

struct FetchOptions {
  std::uint64_t max_bytes = 0;
  bool allow_http = false;
  long timeout_seconds = 600;
};

struct Fetched {
  long status = 0;
  std::string body;
};

// The answer (any status), or why there is none: no connection, a body
// larger than the cap, a body cut short, a scheme that is not allowed.
Result<Fetched> fetch_url(std::string_view url, const FetchOptions& options,
                                              std::stop_token stop = {});

}  // namespace plovern_lib::updates
