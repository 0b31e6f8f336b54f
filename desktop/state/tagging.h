#pragma once

// The organisation's lead tags and company tags as the state reads them, and
// retagging many leads or companies at once by tag names.

#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "desktop/models/tagging.h"
#include "desktop/result.h"
#include "tagging/subject.h"

namespace plovern_lib {
class AppState;

namespace state {

using plovern_core::tagging::Subject;

// GET /{subject}-tags, in the server's order.
Result<std::vector<models::tagging::SubjectTag>> fetch_subject_tags(AppState& state, Subject subject,
                                                                    std::stop_token stop = {});

// Each subject gets these tags in place of its own ([] takes them all off).
struct SetTags {
  std::vector<std::string> names;
};
// These put on and these taken off; the others stay.
struct AddRemoveTags {
  std::vector<std::string> add;
  std::vector<std::string> remove;
};
using RetagChange = std::variant<SetTags, AddRemoveTags>;

Result<models::tagging::Retagged> retag_subjects(AppState& state, const std::vector<std::string>& ids,
                                                 const RetagChange& change, Subject subject,
                                                 std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
