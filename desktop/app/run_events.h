#pragma once

// The last step of the desktop process, when the shell's event loop ends:
// finish on the server a monitor run the exit cuts off (at most 3 seconds),
// then restart when the updater asked for it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/app/app.h"
#include "desktop/app/services.h"

namespace plovern_lib {

inline constexpr std::chrono::seconds exit_step_limit{3};

// The marker's trimmed text; none when it is missing, unreadable or blank.
std::optional<std::string> read_run_marker(const std::filesystem::path& path);
void finish_interrupted_run(const std::shared_ptr<MonitorHandle>& monitor);
// Answers the arguments to restart with (the program path first), or none.
std::optional<std::vector<std::string>> on_exit_event(App& app);
// Starts the executable again with `args` minus the first, without waiting.
std::expected<void, std::string> restart_with(const std::vector<std::string>& args);

}  // namespace plovern_lib
