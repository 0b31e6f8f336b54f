#pragma once

// Where the session stands, for callers that gate on it (the MCP server
// refuses every tool but two while signed out or while the data moves).

#include "desktop/cloud/client.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

// True while a session is held; read without the session lock.
bool signed_in(const AppState& state);
// True while this computer's data still has to move into the cloud.
bool moving_to_cloud(const AppState& state);
// "Your data is moving to the cloud. Try again once it's done." while it
// moves; otherwise what require_org_session answers.
Result<cloud::OrgSession> check_not_moving_to_cloud(const AppState& state);

}  // namespace state
}  // namespace plovern_lib
