// The five commands answered at once on the thread that delivers the call:
// the live messages of the window and the progress of work that runs
// elsewhere.

#include "desktop/state/at_once.h"

#include "desktop/backup/wire.h"
#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command at_once_rows[] = {
    at_once<&state::say>("say", "said"),
    at_once<&state::diff_progress>("diff_progress"),
    at_once<&state::cancel_upload>("cancel_upload", "id"),
    at_once<&state::presences>("presences"),
    at_once<&state::backup>("backup"),
};
}  // namespace

Table at_once_commands() {
  return at_once_rows;
}

}  // namespace plovern_lib::commands
