// The tools of the application itself: where the monitor stands, the log, and
// updates.
#include "desktop/state/status.h"

#include "desktop/mcp/account_texts.h"
#include "desktop/mcp/answers.h"
#include "desktop/mcp/log_tools.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/bulk.h"

namespace plovern_lib::mcp {

namespace {

// Hands the stop token on by move and returns the operation's Result untouched, so a failure
// reaches the tool row exactly as state::status gave it.
Result<state::Status> get_status(AppState& state, std::stop_token stop) {
  return state::status(state, std::move(stop));
}

// clang-format off
constexpr std::string_view install_update_description = R"--(Installs the newer version of Plovern now, instead of at the next quiet moment, and restarts the app into it, which ends this MCP session; reconnect after a few seconds. Only when the user asks. Fails when nothing newer is out, or in a development copy.)--";
// clang-format on

Result<Done> install_update(AppState& state, std::stop_token stop) {
  // Only success or failure of the operation counts here. A failure, such as having no newer
  // version to install, moves its error out to the caller as it is. The success value itself is
  // not read, because the answer is a fixed sentence, given while the app is about to restart and
  // end the session that asked.
  auto installed = state::install_update(state, std::move(stop));
  if (!installed) return std::unexpected(std::move(installed.error()));
  return Done{"Installed; Plovern is restarting into the new version."};
}

}  // namespace

// clang-format off
const Tool status_tools_rows[] = {
    tool<state::Status, &get_status>("get_status", texts::get_status),
    answers_at_once(tool<UpdateCheck, &check_for_update>("check_for_update", check_for_update_description),
                    &update_check_at_once),
    tool<LogsArgs, Logged, &get_logs>("get_logs", get_logs_description),
    tool<Done, &install_update>("install_update", install_update_description),
};
// clang-format on
const ToolTable status_tools{status_tools_rows};

}  // namespace plovern_lib::mcp
