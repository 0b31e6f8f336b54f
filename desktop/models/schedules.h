/*
 * Keeps a record and its JSON form side by side. The description ties each key to a member by
 * pointer, and reading and writing follow it, so a new member needs a field there as well.
 */
#pragma once

// One part of an approved proposal, waiting to be sent through Publora at its
// time, with the course of its sending.

#include <cstdint>
#include <optional>
#include <string>

#include "engagements/content.h"
#include "json/describe.h"
#include "schedules/status.h"

namespace plovern_lib::models::schedules {

struct Schedule {
  std::string id;
  std::string proposal_id;
  // Flattened in JSON, so its keys, such as `part` and `text`, sit level with `id` and must not
  // clash with the keys of this struct.
  plovern_core::engagements::Content content;
  std::int64_t due_at = 0;
  plovern_core::schedules::Status status = plovern_core::schedules::Status::scheduled;
  std::optional<std::string> engagement_id;  // once done
  std::optional<std::string> error;          // once failed
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Compares every member, so two copies differing only in `updated_at` are unequal.
  bool operator==(const Schedule&) const = default;
};

}  // namespace plovern_lib::models::schedules

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::schedules::Schedule> = [] {
  using T = plovern_lib::models::schedules::Schedule;
  // `open` lets unknown keys pass when reading. A required key must be present even where the
  // member has a default, as `status` does.
  return record<T>(
      "plovern_lib::models::schedules::Schedule", open,
      "One part of an approved proposal, to send through Publora. In JSON, its content's fields sit\n"
      "beside the others:\n"
      "\n"
      "```json\n"
      "{ \"id\": \"…\", \"proposalId\": \"…\", \"part\": \"comment\", \"text\": \"Well said!\",\n"
      "  \"dueAt\": 1791000000000, \"status\": \"scheduled\", \"engagementId\": null, \"error\": null,\n"
      "  \"createdAt\": 1790999000000, \"updatedAt\": 1790999000000 }\n"
      "```",
      field("id", &T::id, required), field("proposalId", &T::proposal_id, required), flatten(&T::content),
      field("dueAt", &T::due_at, required, "When it is to be sent, in milliseconds."),
      field("status", &T::status, required),
      field("engagementId", &T::engagement_id, optional, "What sending it did on LinkedIn, once done."),
      field("error", &T::error, optional, "Why sending it failed, e.g. \"Publora refused the key\"."),
      field("createdAt", &T::created_at, required), field("updatedAt", &T::updated_at, required));
}();
// The definition is in schedules.cpp, so includers share that one copy.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::schedules::Schedule);
}  // namespace plovern_core::json
