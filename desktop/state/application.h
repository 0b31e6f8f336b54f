#pragma once

// The application's own operations: the start at log-in, updating, and
// starting the move of this computer's data to the cloud.

#include <stop_token>

#include "desktop/result.h"
#include "desktop/updater/update.h"

namespace plovern_lib {
class AppState;
namespace state {

// Switches the login item (only when it differs), then saves the choice and
// tells the window that the settings changed. A failing login item saves
// nothing; a failing save leaves the item as it now is.
Result<void> set_launch_at_login(AppState& state, bool on, std::stop_token stop = {});

// Where updating stands after a check now (a newer version downloaded before
// answering); a development copy answers off at once.
Result<updates::Update> check_for_update(AppState& state, std::stop_token stop = {});

// Starts the move of this computer's data to the working org's cloud store
// and answers at once; the `backup` command follows it. Refused, starting
// nothing, when no one is signed in with a working org. The task is joined
// before the state goes.
Result<void> back_up(AppState& state, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
