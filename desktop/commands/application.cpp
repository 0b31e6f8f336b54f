// The application itself: the start at log-in, updating, and starting the
// move of this computer's data to the cloud.

#include "desktop/state/application.h"

#include "desktop/commands/rows.h"
#include "desktop/state/bulk.h"

namespace plovern_lib::commands {

namespace {
constexpr Command application_rows[] = {
    command<&state::set_launch_at_login>("set_launch_at_login", "enabled"),
    command<&state::check_for_update>("check_for_update"),
    command<&state::install_update>("install_update"),
    command<&state::back_up>("back_up"),
};
}  // namespace

Table application_commands() {
  return application_rows;
}

}  // namespace plovern_lib::commands
