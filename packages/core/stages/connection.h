#pragma once

#include "json/describe.h"

namespace plovern_core::stages::connection {

// How a lead stands to one member's LinkedIn account.
enum class ConnectionState { connected, invited, not_connected };

// Where a reading of a connection came from: the lead's page (through the
// extension), the window, or the agent.
enum class ConnectionSource { page, manual, claude };

}  // namespace plovern_core::stages::connection

namespace plovern_core::json {
template <>
inline constexpr auto description<stages::connection::ConnectionState> =
    enumeration<stages::connection::ConnectionState>(
        "plovern_core::stages::connection::ConnectionState",
        value(stages::connection::ConnectionState::connected, "connected"),
        value(stages::connection::ConnectionState::invited, "invited"),
        value(stages::connection::ConnectionState::not_connected, "not-connected"));
PLOVERN_JSON_CODEC_DECLARE(stages::connection::ConnectionState);
template <>
inline constexpr auto description<stages::connection::ConnectionSource> =
    enumeration<stages::connection::ConnectionSource>(
        "plovern_core::stages::connection::ConnectionSource",
        value(stages::connection::ConnectionSource::page, "page"),
        value(stages::connection::ConnectionSource::manual, "manual"),
        value(stages::connection::ConnectionSource::claude, "claude"));
PLOVERN_JSON_CODEC_DECLARE(stages::connection::ConnectionSource);
}  // namespace plovern_core::json
