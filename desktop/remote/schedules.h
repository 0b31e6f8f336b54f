#pragma once

// The application's side of the server's paced queue of engagements: one
// page of schedules, scheduling what the user chose, cancelling one or many,
// sending a failed one again, and counting them. The server decides
// everything about the queue; these calls ask and read.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/activities.h"
#include "desktop/models/schedules.h"
#include "desktop/remote/bulk.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "schedules/engage.h"
#include "schedules/status.h"

namespace plovern_lib::remote {

// The server's page: its schedules, the activities they engage with (not in
// the schedules' order), and the schedule the next page starts at.
struct SchedulePage {
  std::vector<models::schedules::Schedule> schedules;
  std::vector<models::activities::Activity> activities;
  std::optional<std::string> next;
  bool operator==(const SchedulePage&) const = default;
};

// What a cancel-many call cancelled, and the failure that ended it early:
// what the earlier requests cancelled stays cancelled.
using Cancelled = Batched;

// The statuses' names joined by "," in the given order; "" for none.
std::string join_schedule_statuses(const std::vector<plovern_core::schedules::Status>& statuses);

// GET /schedules?status=&from=&limit= (limit clamped to 1..100).
Result<SchedulePage> fetch_schedules_page(const cloud::OrgSession& session,
                                          const std::vector<plovern_core::schedules::Status>& statuses,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop = {});
// POST /activities/{id}/schedules[?now=true] with the Engage; the answer is
// read as JSON and dropped.
Result<void> send_schedule_engagement(const cloud::OrgSession& session, std::string_view activity_id,
                                      const plovern_core::schedules::Engage& engage, bool now,
                                      std::stop_token stop = {});
// POST /schedules/{id}/cancel with {}.
Result<void> send_cancel_schedule(const cloud::OrgSession& session, std::string_view schedule_id,
                                  std::stop_token stop = {});
// POST /schedules/{id}/retry with {}.
Result<void> send_retry_schedule(const cloud::OrgSession& session, std::string_view schedule_id,
                                 std::stop_token stop = {});
// POST area_path with {"from":"all"} once, or with {"from":"ids","ids":[…]}
// once a chunk of at most 1000 ids, strictly one after another; an empty
// list sends nothing. The first failure ends the call.
Cancelled send_cancel_schedules(const cloud::OrgSession& session, std::string_view area_path,
                                const std::optional<std::vector<std::string>>& ids,
                                std::stop_token stop = {});
// GET /schedules/count?status=…
Result<std::int64_t> fetch_schedules_count(const cloud::OrgSession& session,
                                           const std::vector<plovern_core::schedules::Status>& statuses,
                                           std::stop_token stop = {});

// The one-key answer of the counts.
struct Count {
  std::int64_t count = 0;
  bool operator==(const Count&) const = default;
};

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::SchedulePage> = [] {
  using T = plovern_lib::remote::SchedulePage;
  return record<T>("plovern_lib::remote::SchedulePage", open, "", field("schedules", &T::schedules, required),
                   field("activities", &T::activities, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::SchedulePage);
template <>
inline constexpr auto description<plovern_lib::remote::Count> = [] {
  using T = plovern_lib::remote::Count;
  return record<T>("plovern_lib::remote::Count", open, "", field("count", &T::count, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Count);
}  // namespace plovern_core::json
