#pragma once

// A monitor run as the cloud server keeps it, and a page of the run list.
// The desktop never changes a run itself: it reads each state as the server
// answers it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/monitor_texts.h"
#include "desktop/priority/tiers.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"
#include "runs/runs.h"

namespace plovern_lib::models::runs {

using plovern_core::runs::Status;
using plovern_core::runs::Trigger;

struct Run {
  std::string id;
  Trigger trigger = Trigger::manual;
  // Local wall-clock "%Y-%m-%dT%H:%M"; none for a manual run.
  std::optional<std::string> slot;
  Status status = Status::running;
  std::optional<std::int64_t> planned;
  std::optional<priority::Tiers> planned_tiers;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> heard_at;
  std::optional<std::int64_t> finished_at;
  bool operator==(const Run&) const = default;
};

struct RunPage {
  std::vector<Run> runs;
  // The `from` of the following page; none on the last page.
  std::optional<std::string> next;
  bool operator==(const RunPage&) const = default;
};

// Readers of the server's answers: the record or the reading error.
Result<Status> read_run_status(std::string_view text);
Result<Run> read_run(std::string_view text);
Result<RunPage> read_run_page(std::string_view text);
// A run's `plannedTiers` value: null is none.
Result<std::optional<priority::Tiers>> read_tiers(const plovern_core::json::Json& value);

// Every key in declaration order, an absent value as null.
plovern_core::json::Json write_run(const Run& run);

}  // namespace plovern_lib::models::runs

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::runs::Run> = [] {
  using T = plovern_lib::models::runs::Run;
  namespace texts = plovern_lib::models::texts;
  return record<T>("plovern_lib::models::runs::Run", json::open, "", field("id", &T::id, json::required),
                   field("trigger", &T::trigger, json::required),
                   field("slot", &T::slot, json::optional, texts::run_slot),
                   field("status", &T::status, json::required),
                   field("planned", &T::planned, json::optional, texts::run_planned),
                   field("plannedTiers", &T::planned_tiers, json::optional, texts::run_planned_tiers),
                   field("startedAt", &T::started_at, json::required),
                   field("heardAt", &T::heard_at, json::defaulted, texts::run_heard_at),
                   field("finishedAt", &T::finished_at, json::optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::runs::Run);
template <>
inline constexpr auto description<plovern_lib::models::runs::RunPage> = [] {
  using T = plovern_lib::models::runs::RunPage;
  return record<T>("plovern_lib::models::runs::RunPage", json::open, "",
                   field("runs", &T::runs, json::required), field("next", &T::next, json::optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::runs::RunPage);
}  // namespace plovern_core::json
