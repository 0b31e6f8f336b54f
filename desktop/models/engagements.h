/*
 * Gives the stored engagement and its JSON mapping. The `content` member says what was done, and
 * its keys are merged in beside the record's own, so one flat object is split between the two on
 * reading and joined again on writing.
 */
#pragma once

// What was done on LinkedIn on a lead's post or comment, as the server stores
// it.

#include <cstdint>
#include <optional>
#include <string>

#include "engagements/content.h"
#include "engagements/source.h"
#include "json/describe.h"

namespace plovern_lib::models::engagements {

struct Engagement {
  std::string id;
  std::string activity_id;
  // A reaction, a repost or a comment, chosen in JSON by the `part` key; `reaction` or `text` is
  // required just for the part it belongs to.
  plovern_core::engagements::Content content;
  std::optional<std::string> linkedin_urn;  // known only for what went out through Publora
  // The default matters for a record built in code; JSON has to name its source.
  plovern_core::engagements::Source source = plovern_core::engagements::Source::schedule;
  std::int64_t made_at = 0;
  std::optional<std::int64_t> undone_at;  // a reaction taken back
  std::int64_t created_at = 0;
  bool operator==(const Engagement&) const = default;
};

}  // namespace plovern_lib::models::engagements

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::engagements::Engagement> = [] {
  using T = plovern_lib::models::engagements::Engagement;
  // `flatten` stands third, so `part` and the keys that go with it are written between
  // `activityId` and `linkedinUrn`. How many keys it adds depends on the part, and the array form
  // that a company accepts is refused for this record.
  return record<T>(
      "plovern_lib::models::engagements::Engagement", open,
      "One thing done on LinkedIn, as stored. In JSON, its content's fields sit beside the others:\n"
      "\n"
      "```json\n"
      "{ \"id\": \"…\", \"activityId\": \"…\", \"part\": \"reaction\", \"reaction\": \"like\",\n"
      "  \"linkedinUrn\": null, \"source\": \"extension\", \"madeAt\": 1791000000000, \"undoneAt\": null,\n"
      "  \"createdAt\": 1791000000500 }\n"
      "```",
      field("id", &T::id, required, "Its UUID."),
      field("activityId", &T::activity_id, required, "The lead's post or comment it is on."),
      flatten(&T::content),
      field("linkedinUrn", &T::linkedin_urn, optional,
            "The post or comment it made on LinkedIn, when known (always through Publora)."),
      field("source", &T::source, required,
            "Where the app learned of it: it made it, or the user did and something told it."),
      field("madeAt", &T::made_at, required, "When it was done on LinkedIn, in milliseconds."),
      field("undoneAt", &T::undone_at, optional,
            "When a reaction was taken back on LinkedIn; `None` while it stands, and for anything else."),
      field("createdAt", &T::created_at, required, "When the app recorded it, in milliseconds."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::engagements::Engagement);
}  // namespace plovern_core::json
