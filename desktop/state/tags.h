#pragma once

// Adding, changing, removing and ranking the organisation's activity tags.

#include <stop_token>
#include <string>
#include <vector>

#include "desktop/remote/tags.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

using models::tags::Tag;

// The tag checks come first, so a bad tag is refused signed out too. The
// name and description are sent as given, untrimmed.
Result<Tag> create_tag(AppState& state, const std::string& name, const std::string& description,
                       std::stop_token stop = {});
Result<Tag> save_tag_change(AppState& state, const std::string& id, const std::string& name,
                            const std::string& description, std::stop_token stop = {});
// False when the server has no such tag; the snapshot is dropped either way.
Result<bool> delete_tag(AppState& state, const std::string& id, std::stop_token stop = {});
// The ids in rank order, the first the highest; every tag after the change.
Result<std::vector<Tag>> save_priority_tags(AppState& state, const std::vector<std::string>& ids,
                                            std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
