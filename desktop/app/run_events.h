#pragma once

// The last step of the desktop process, when the shell's event loop ends:
// finish on the server a monitor run the exit cuts off (at most 3 seconds),
// stop every cloud transfer, let go of the MCP socket and the guard, then
// restart when the updater asked for it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "desktop/app/app.h"
#include "desktop/state/app_state.h"

namespace plovern_lib {

inline constexpr std::chrono::seconds exit_step_limit{3};

void finish_interrupted_run(const std::shared_ptr<MonitorHandle>& monitor, std::stop_token stop = {});
// Stops every transfer of the cloud connection, those of saves under an edit
// key and of uploads among them, so that the process need not wait for them.
void stop_cloud_transfers(App& app);
// Closes the MCP socket, then gives up the single-instance guard with
// `release_guard`: a start that takes the guard next finds the socket free.
void let_go_of_start(App& app, const std::function<void()>& release_guard);
// The exit event: the interrupted run's finish (within `limit`), the cloud's
// transfers stopped, then the MCP socket and the single-instance guard given
// up and, when an installed update asked for it, the restart, which ends the
// process with 0.
void on_exit_event(App& app, const std::function<void()>& release_guard,
                   std::chrono::milliseconds limit = exit_step_limit);

}  // namespace plovern_lib
