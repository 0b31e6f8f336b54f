#pragma once

// The command handler of the page's calls: platform commands pass the
// window capability and are answered here; the application's own commands
// go to the window commands' table (desktop/commands).

#include "desktop/app/app.h"

namespace plovern_lib {

// True when the call was taken (answered, or its task started); false for a
// name that is neither a platform command nor one of the table's.
bool handle_invoke(App& app, shell::Call& call);

}  // namespace plovern_lib
