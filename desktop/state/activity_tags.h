#pragma once

// Setting by hand, over what the proposal writer gave it, one activity's
// importance or its activity tags. Both send their change with PUT and
// answer the activity's card; the window is told only after the server took
// the change.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/models/activity_card.h"
#include "desktop/remote/tags.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

using models::activities::ActivityCard;

Result<ActivityCard> set_activity_importance(AppState& state, std::string_view activity_id,
                                             plovern_core::activities::Importance importance,
                                             std::stop_token stop = {});

// The names are the tags' names in any case, with spaces around them or not;
// the tag list is read afresh on every call, also for no names.
Result<ActivityCard> set_activity_tags(AppState& state, std::string_view activity_id,
                                       const std::vector<std::string>& names, std::stop_token stop = {});

// The ids of the named tags, one per name in the names' order (a name given
// twice gives its id twice), or "no tag named …; …" naming every name that
// matched none. Names and stored names are compared trimmed and lower-cased,
// so a tag created with padded spaces stays reachable by its name.
Result<std::vector<std::string>> resolve_tag_names(const std::vector<std::string>& names,
                                                   const std::vector<models::tags::Tag>& tags);

}  // namespace state
}  // namespace plovern_lib
