#pragma once

// The vocabulary of a monitor run: how it started and where it stands.

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::runs {

// Started by the scheduler at a daily slot, or by the user or an agent.
enum class Trigger : std::uint8_t { scheduled, manual };

// "partial": some of its scrapes failed and the rest succeeded. The server
// sets the final status when the run is closed.
enum class Status : std::uint8_t { running, succeeded, partial, failed };

}  // namespace plovern_core::runs

namespace plovern_core::json {
template <>
inline constexpr auto description<runs::Trigger> =
    enumeration<runs::Trigger>("plovern_core::runs::Trigger", value(runs::Trigger::scheduled, "scheduled"),
                               value(runs::Trigger::manual, "manual"));
PLOVERN_JSON_CODEC_DECLARE(runs::Trigger);
template <>
inline constexpr auto description<runs::Status> =
    enumeration<runs::Status>("plovern_core::runs::Status", value(runs::Status::running, "running"),
                              value(runs::Status::succeeded, "succeeded"),
                              value(runs::Status::partial, "partial"), value(runs::Status::failed, "failed"));
PLOVERN_JSON_CODEC_DECLARE(runs::Status);
}  // namespace plovern_core::json
