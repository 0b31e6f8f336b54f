// The monitor's screens: the status overview and the runs with their checks.

#include "desktop/commands/rows.h"
#include "desktop/state/runs.h"
#include "desktop/state/status.h"

namespace plovern_lib::commands {

namespace {
constexpr Command monitor_rows[] = {
    command<&state::status>("status"),
    command<&state::window_runs>("runs", "from"),
    command<&state::run_details>("run_details", "runId"),
    command<&state::window_run_checks>("run_checks", "runId", "from"),
    command<&state::run_now>("run_now"),
    command<&state::end_run>("end_run", "runId"),
};
}  // namespace

Table monitor_commands() {
  return monitor_rows;
}

}  // namespace plovern_lib::commands
