#pragma once

// What a user types or pastes as a web address, made into one: the address
// a kept web page or a reference stores.

#include <expected>
#include <string>
#include <string_view>

#include "desktop/result.h"
#include "url/url.h"

namespace plovern_lib::checks {

// Trimmed, "https://" put before it when it has no "://", parsed as an http
// or https URL whose host holds a dot (so no "localhost", no bracketed IPv6
// address). Otherwise "{} is not a web address", naming the trimmed text
// in quotes.
Result<plovern_core::url::Url> normalize_link(std::string_view text);

}  // namespace plovern_lib::checks
