#pragma once

// Who among the leads viewed the user's LinkedIn profile: the viewers the
// extension reads recorded, the leads among some profiles, and the views of a
// recent span. Long lists go in requests of 100, one after another.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/models/viewings.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

using models::viewings::LeadViews;
using models::viewings::Viewer;

// Refuses a viewer without a precision before anything is sent. A lead that
// several requests answer stands once, at its last answer; tells
// "activities" when all went through and some lead's views changed.
Result<std::vector<LeadViews>> record_profile_views(AppState& state, const std::vector<Viewer>& viewers,
                                                    std::stop_token stop = {});
// The leads among the profiles, each once at its first answer.
Result<std::vector<LeadViews>> profile_viewers(AppState& state, const std::vector<std::string>& profiles,
                                               std::stop_token stop = {});
// The leads who viewed the profile in the last `days` (90 when none).
Result<std::vector<LeadViews>> profile_views(AppState& state, std::optional<std::uint32_t> days,
                                             std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
