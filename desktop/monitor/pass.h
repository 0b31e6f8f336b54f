#pragma once

// One monitor run: load what it needs, order the leads, record the run on
// the server, check the leads at most eight at a time within the run's
// budget while holding the server's lease, then ask the server to close the
// run. The scheduler runs a pass for a daily slot; a manual start runs one
// without a slot as a task of its own. One run per application: a run holds
// the monitor's run lock from its start to its end and never waits for it.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/leads.h"
#include "desktop/models/runs.h"
#include "desktop/monitor/handle.h"
#include "scrapes/scrapes.h"

namespace plovern_lib::monitor {

// Why a run did not run.
struct RunError {
  struct NoToken {
    bool operator==(const NoToken&) const = default;
  };
  struct NoLeads {
    bool operator==(const NoLeads&) const = default;
  };
  // A run is under way in this application.
  struct Busy {
    bool operator==(const Busy&) const = default;
  };
  // The server refused to record the run (409): its text.
  struct Conflict {
    std::string text;
    bool operator==(const Conflict&) const = default;
  };
  // The session check or a cloud call failed before the run was recorded.
  struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
  };
  std::variant<NoToken, NoLeads, Busy, Conflict, Failed> value;
  bool operator==(const RunError&) const = default;
};

// The sentence a manual start answers.
std::string describe_run_error(const RunError& error);

// What a run loads before it plans.
struct RunInputs {
  std::string token;
  std::vector<models::leads::Lead> leads;
  // Posts, then comments when the org collects them.
  std::vector<plovern_core::scrapes::Source> sources;
  std::uint32_t posts_per_lead = 0;
  // US dollars.
  double budget = 0;
};

// A run's money in US dollars: its budget, what its finished checks booked
// and the estimates of those under way.
struct RunMoney {
  double budget = 0;
  double spent = 0;
  double reserved = 0;
};

// Whether a lead's estimate fits what is left of the budget, within rounding.
bool fits_budget(const RunMoney& money, double estimate);

// The token, the leads and the org's settings, read at once; the first
// failure answers. No token, then no lead, refuse.
std::expected<RunInputs, RunError> load_run_inputs(const cloud::OrgSession& session,
                                                   std::stop_token stop = {});

// Tells the window that runs and activities changed, then wakes the writer.
void notify(MonitorHandle& monitor);

// One whole run. `slot` is the scheduled slot's key ("2026-10-10T08:00" in
// local wall-clock time), none for a manual run. Answers the run as it
// ended. A stop (the application quitting) drops the checks and leaves the
// run file for the next start to close the run.
std::expected<models::runs::Run, RunError> run_monitor_pass(MonitorHandle& monitor,
                                                            std::optional<std::string> slot,
                                                            std::stop_token stop = {});

// Checks that a run may start now (no run under way, a session, a token and
// a lead), then starts a manual pass as a task of its own and returns
// without waiting for it.
std::expected<void, RunError> start_run_by_hand(const std::shared_ptr<MonitorHandle>& monitor,
                                                std::stop_token stop = {});

}  // namespace plovern_lib::monitor
