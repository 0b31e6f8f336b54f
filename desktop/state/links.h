#pragma once

// Links and guides the window opens in the browser, and the carried Chrome
// extension shown in the file manager once saved.

#include <memory>
#include <string>
#include <string_view>

#include "desktop/result.h"
#include "desktop/state/extension.h"

namespace plovern_lib::state {

// True for LinkedIn's registered domain, alone or under one label of two or
// three lower-case letters (www and the country sites); false when `url`
// does not parse.
bool is_linkedin_link(std::string_view url);

// Opens a web link; a LinkedIn one also starts recording the visit.
Result<void> open_link(const std::shared_ptr<AppState>& state, const std::string& url);
// Opens a link on LinkedIn's main site, starting the visit's record.
Result<void> open_linkedin(const std::shared_ptr<AppState>& state, const std::string& url);
// "terminal" or "install": Claude Code's guide of that name.
Result<void> open_guide(AppState& state, const std::string& guide);
// Saves the carried extension and shows the folder; its path.
Result<std::string> download_extension(AppState& state);

}  // namespace plovern_lib::state
