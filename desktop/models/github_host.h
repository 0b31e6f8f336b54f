#pragma once

// GitHub's web host as built (never a development override): the token
// check, the repository names and the texts that mention it all take it
// from here.

#include <string_view>

#include "desktop/models/publora_host.h"
#include "plovern/build_settings.h"

namespace plovern_lib::models {

inline constexpr std::string_view github_web_host = build::github_web_host;

}  // namespace plovern_lib::models
