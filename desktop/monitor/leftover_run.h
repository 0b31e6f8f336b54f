#pragma once

// The run marker ("run" in the account's data folder) names the monitor run
// under way; a run that ends removes it. One left behind names a run that a
// quit or a crash cut off, still open on the server: the exit step tries once
// to close it, and the scheduler closes it after the next start.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/monitor/handle.h"

namespace plovern_lib::monitor {

// The marker's text trimmed of white space; none when it is missing,
// unreadable, not text or blank.
std::optional<std::string> read_run_marker(const std::filesystem::path& path);

// Asks the server to close the marker's run (POST /runs/{id}/finish {}). When
// it answers the run, or that the run is already closed (409), the marker has
// done its work and is removed (a failure to remove it is ignored): true.
// Any other failure keeps the marker: false.
bool close_marked_run(const cloud::OrgSession& session, const std::filesystem::path& marker,
                      std::string_view run_id, std::stop_token stop = {});

enum class Recovery {
  done,   // nothing (more) to close
  again,  // the marker stays; try again at the next tick
};

// The scheduler's closing of a run an earlier process left open, holding the
// run lock throughout. A held lock means a run of this process is under way,
// so there is nothing left over. Closing fails for a passing reason: the
// marker goes only when the server does not know the run.
Recovery recover_leftover_run(MonitorHandle& monitor, std::stop_token stop = {});

}  // namespace plovern_lib::monitor
