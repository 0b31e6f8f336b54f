#pragma once

#include "json/describe.h"

namespace plovern_core::schedules {

// Where a schedule stands: waiting for its time, being sent, sent, failed, or
// cancelled before it went out.
enum class Status { scheduled, sending, done, failed, cancelled };

}  // namespace plovern_core::schedules

namespace plovern_core::json {
template <>
inline constexpr auto description<schedules::Status> = [] {
  using E = schedules::Status;
  return enumeration<E>("plovern_core::schedules::Status", value(E::scheduled, "scheduled"),
                        value(E::sending, "sending"), value(E::done, "done"), value(E::failed, "failed"),
                        value(E::cancelled, "cancelled"));
}();
PLOVERN_JSON_CODEC_DECLARE(schedules::Status);
}  // namespace plovern_core::json
