/*
 * Maps the JSON arguments of the schedule tools onto C++ records. One record names a single
 * schedule and serves both retrying and cancelling; the other filters and pages the list. The two
 * are linked through the agent: ids come from the list, and a page's `next` returns as `cursor`.
 * Each description ties members to their JSON keys, and the codec declared after it is defined in
 * the source file.
 */
#pragma once

// The argument records and texts of the schedule tools.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mcp/args.h"
#include "json/describe.h"
#include "schedules/status.h"

namespace plovern_lib::mcp {

// Each refuses other keys.
struct ScheduleArgs {
  std::string schedule_id;
  bool operator==(const ScheduleArgs&) const = default;
};
struct SchedulesArgs {
  // The one key a call must give; the list is passed to the query as it came, even when empty.
  std::vector<plovern_core::schedules::Status> statuses;
  // Left out for the first page.
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const SchedulesArgs&) const = default;
};

namespace texts {
// clang-format off
inline constexpr std::string_view list_schedules = R"--(Lists what the app will send or sent through Publora, each schedule with the activity it engages with, filtered by status: 'scheduled' and 'sending' (the queue, soonest first), 'done' (published, latest first, with the engagement it made), 'failed' (with its error), 'cancelled'. A page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last.)--";
inline constexpr std::string_view retry_schedule = R"--(Sends a failed schedule again (by its id from list_schedules): what it held is scheduled anew, due now, and goes out next, paced as everything is. Refused for one that did not fail, or whose part was made since. Only when the user asks.)--";
inline constexpr std::string_view cancel_schedule = R"--(Cancels a schedule still waiting (by its id from list_schedules): it will not go out. Refused once it is being sent or finished. Only when the user asks.)--";
// clang-format on
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// The lambda is called on the spot, so the constant holds the finished record and not a function.
// A specialization has to stand in the template's own namespace, hence the reopened one.
template <>
inline constexpr auto description<plovern_lib::mcp::ScheduleArgs> = [] {
  using T = plovern_lib::mcp::ScheduleArgs;
  return record<T>(
      "plovern_lib::mcp::ScheduleArgs", closed, "",
      field("scheduleId", &T::schedule_id, required, "The schedule's id, from list_schedules or review."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ScheduleArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::SchedulesArgs> = [] {
  using T = plovern_lib::mcp::SchedulesArgs;
  // The optional fields match the std::optional members: a call without `cursor` or `limit` leaves
  // them unset.
  return record<T>(
      "plovern_lib::mcp::SchedulesArgs", closed, "",
      field("statuses", &T::statuses, required,
            "Only schedules in these statuses, e.g. [\"scheduled\", \"sending\"] for the queue."),
      field("cursor", &T::cursor, optional, plovern_lib::mcp::texts::cursor),
      field("limit", &T::limit, optional, plovern_lib::mcp::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::SchedulesArgs);
}  // namespace plovern_core::json
