// The monitor's screens: the status overview and the runs with their checks.

#include "desktop/commands/rows.h"
#include "desktop/state/status.h"

namespace plovern_lib::commands {

namespace {
constexpr Command rows[] = {
    command<&state::status>("status"),
    // The runs' reads and records come with the monitor's runs.
    not_built("runs", "from"),
    not_built("run_details", "runId"),
    not_built("run_checks", "runId", "from"),
};
}  // namespace

Table monitor_commands() {
  return rows;
}

}  // namespace plovern_lib::commands
