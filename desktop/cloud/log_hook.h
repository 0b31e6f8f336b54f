#pragma once

// Where the cloud client's log lines go. The client never writes a file
// itself: the process log plugs in here, and tests catch the lines.

#include <functional>
#include <string_view>

#include "desktop/log/log_level.h"
#include "json/json.h"

namespace plovern_lib::cloud {

using LogLevel = logs::Level;
using logs::level_name;

// (level, kebab-case event, message, context object). May be called from
// any thread; must not throw.
using LogHook =
    std::function<void(LogLevel, std::string_view, std::string_view, const plovern_core::json::Json&)>;

}  // namespace plovern_lib::cloud
