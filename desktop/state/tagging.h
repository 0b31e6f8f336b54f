#pragma once

// The organisation's lead tags and company tags as the state reads them, and
// retagging many leads or companies at once by tag names.

#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/models/leads.h"
#include "desktop/models/tagging.h"
#include "desktop/remote/companies.h"
#include "desktop/result.h"
#include "tagging/subject.h"

namespace plovern_lib {
class AppState;

namespace state {

using plovern_core::tagging::Subject;

// GET /{subject}-tags, in the server's order.
Result<std::vector<models::tagging::SubjectTag>> fetch_subject_tags(AppState& state, Subject subject,
                                                                    std::stop_token stop = {});

// The changes below check a tag's texts before the session and send them as
// given; after a change the leads snapshot is dropped and leads told, then
// tags (and companies for a company tag).
Result<models::tagging::SubjectTag> create_subject_tag(AppState& state, Subject subject, std::string_view name,
                                                       std::string_view description, std::stop_token stop = {});
// "no such {subject} tag" when the server has none with the id.
Result<models::tagging::SubjectTag> save_subject_tag_change(AppState& state, Subject subject, std::string_view id,
                                                            std::string_view name, std::string_view description,
                                                            std::stop_token stop = {});
// False, telling nothing, when the server has no such tag.
Result<bool> delete_subject_tag(AppState& state, Subject subject, std::string_view id, std::stop_token stop = {});
// The lead or company with exactly these tag ids from now on, sent as given.
Result<models::leads::Lead> set_lead_tags(AppState& state, std::string_view lead_id,
                                          const std::vector<std::string>& tag_ids, std::stop_token stop = {});
Result<remote::companies::Company> set_company_tags(AppState& state, std::string_view company_id,
                                                    const std::vector<std::string>& tag_ids,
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
