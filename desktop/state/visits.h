#pragma once

// Recording the pages the member's account loaded, and the member's counts of
// them against their LinkedIn plan.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/visits.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

using remote::visits::SentVisit;

// Posts the visits in requests of at most 100, one after another; the total
// of new visits. Tells "visits" once when it is above 0. A failure after
// earlier requests recorded visits says how many stay recorded.
Result<std::uint64_t> send_visits(AppState& state, const std::vector<SentVisit>& visits,
                                  std::stop_token stop = {});

using plovern_core::visits::LinkedinPlan;
using plovern_core::visits::VisitOrigin;
using remote::visits::MemberVisits;

// Starts recording a LinkedIn page the application handed to the browser, as
// a detached task nobody waits for; a failure is only logged.
void record_opened_page(std::shared_ptr<AppState> state, std::string url, VisitOrigin origin);

// The recording itself, with the maker of the visit's id (it throws when the
// system's random source fails): the failure's sentence, logged once.
void record_opened_page_with(AppState& state, const std::string& url, VisitOrigin origin,
                             const std::function<std::string()>& make_id, std::stop_token stop = {});

// The signed-in member's counts, and another member's (the server answers
// an admin only).
Result<MemberVisits> fetch_my_visit_counts(AppState& state, std::stop_token stop = {});
Result<MemberVisits> fetch_member_visit_counts(AppState& state, std::string_view member_id,
                                               std::stop_token stop = {});

// Saves the member's plan, or forgets it for none; tells "settings", then
// "visits".
Result<void> save_linkedin_plan(AppState& state, std::optional<LinkedinPlan> plan, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
