#pragma once

// The engagement calls of one activity: listing what was done on LinkedIn,
// recording what the user made by hand, and deleting one recorded in error.
// Each takes the session its caller copied and notifies nothing.

#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/engagements.h"
#include "desktop/result.h"
#include "engagements/by_hand.h"
#include "engagements/source.h"
#include "json/json.h"

namespace plovern_lib::remote {

using plovern_core::engagements::ByHand;

// The listing's answer.
struct Engagements {
  std::vector<models::engagements::Engagement> engagements;
  bool operator==(const Engagements&) const = default;
};

// Puts `reaction` (the reaction's word) into an object being written.
void write_reaction(plovern_core::json::Json& object, plovern_core::engagements::Reaction reaction);

// A comment with its text trimmed of white space at both ends, or "the
// comment is empty"; the other parts, and `urn`, unchanged.
Result<ByHand> check_by_hand_comment(ByHand made);
// `part` first, then the part's members; `urn` always, null when none.
plovern_core::json::Json write_by_hand(const ByHand& made);

// GET /activities/{id}/engagements.
Result<std::vector<models::engagements::Engagement>> fetch_engagements(const cloud::OrgSession& session,
                                                                       std::string_view id,
                                                                       std::stop_token stop = {});
// POSTs /activities/{id}/engagements {made, source}; a 409 answers the
// part's own sentence, a 401 forgets the session.
Result<void> send_record_engagement(const cloud::OrgSession& session, std::string_view id, const ByHand& made,
                                    plovern_core::engagements::Source source, std::stop_token stop = {});
// DELETE /engagements/{id}; "no such engagement" for a 404.
Result<void> send_delete_engagement(const cloud::OrgSession& session, std::string_view id,
                                    std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::Engagements> = [] {
  using T = plovern_lib::remote::Engagements;
  return record<T>("plovern_lib::remote::Engagements", open, "",
                   field("engagements", &T::engagements, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Engagements);
}  // namespace plovern_core::json
