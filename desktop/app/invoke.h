#pragma once

// The command handler of the page's calls: platform commands pass the
// window capability and are answered here; the application's own commands
// go to their table.

#include <functional>
#include <map>
#include <string>

#include "desktop/app/app.h"

namespace plovern_lib {

// One application command: given the call, answers through its responder.
using CommandHandler = std::function<void(App&, shell::Call&)>;
// The application's own window commands by name; each area adds its own.
std::map<std::string, CommandHandler, std::less<>>& command_table();

// True when the call was taken (answered, or its task started); false for a
// name that is neither a platform command nor one of the table's.
bool handle_invoke(App& app, shell::Call& call);

}  // namespace plovern_lib
