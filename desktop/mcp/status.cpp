// The tools of the application itself: where the monitor stands, the log, and
// updates.
#include "desktop/mcp/account_texts.h"
#include "desktop/mcp/log_tools.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/status.h"

namespace plovern_lib::mcp {

namespace {

Result<state::Status> get_status(AppState& state, std::stop_token stop) {
  return state::status(state, std::move(stop));
}

}  // namespace

// clang-format off
const Tool status_tools_rows[] = {
    tool<state::Status, &get_status>("get_status", texts::get_status),
    answers_at_once(tool<UpdateCheck, &check_for_update>("check_for_update", check_for_update_description),
                    &update_check_at_once),
    tool<LogsArgs, Logged, &get_logs>("get_logs", get_logs_description),
    planned("install_update"),
};
// clang-format on
const ToolTable status_tools{status_tools_rows};

}  // namespace plovern_lib::mcp
