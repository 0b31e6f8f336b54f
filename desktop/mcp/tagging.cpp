// The tag tools: the org's lead tags and company tags, and retagging many
// leads or companies at once by tag names.
#include "desktop/mcp/tagging.h"

#include "checks/tag_checks.h"
#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/tagging.h"
#include "json/record.h"

namespace plovern_core::json {
// The six argument records are what the rows of the tool table take, and SubjectTagList is the one
// answer listed with them. SubjectTag and Retagged come from models::tagging and have no line
// here.
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::SetArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::NewTagArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::UpdateTagArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::TagArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::TagLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::TagCompaniesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::tagging::SubjectTagList);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {
// The records and operations in the tagging tools' own namespace: their
// names (TagArgs) are taken in the tools' namespace too.
namespace tagging {
namespace {

using models::tagging::Retagged;
using models::tagging::SubjectTag;

// Wraps the fetched tags in a record, so the answer is an object with a named list in it and not a
// bare list.
Result<SubjectTagList> list_subject_tags(AppState& state, const SetArgs& args, std::stop_token stop) {
  auto tags = state::fetch_subject_tags(state, args.subject, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  return SubjectTagList{std::move(*tags)};
}
// Adds no checks of its own: whatever create_subject_tag refuses reaches the agent as it is.
Result<SubjectTag> add_subject_tag(AppState& state, const NewTagArgs& args, std::stop_token stop) {
  return state::create_subject_tag(state, args.subject, args.name, args.description, stop);
}
// Name and description are both passed on as given, so an agent that changes only the description
// must send the current name along with it.
Result<SubjectTag> update_subject_tag(AppState& state, const UpdateTagArgs& args, std::stop_token stop) {
  return state::save_subject_tag_change(state, args.subject, args.id, args.name, args.description, stop);
}
// The error has to be returned before `*removed` is read, since a failed result holds no value to
// wrap.
Result<Removed> remove_subject_tag(AppState& state, const TagArgs& args, std::stop_token stop) {
  auto removed = state::delete_subject_tag(state, args.subject, args.id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}

// The combination of lists is checked before anything is sent.
template <class A>
Result<Retagged> retag(AppState& state, const std::vector<std::string>& ids, const A& args, Subject subject,
                       std::stop_token stop) {
  // Works for any A with `set`, `add` and `remove`, which lets leads and companies share this
  // path; the ids come in separately because their fields are named differently.
  auto change = plovern_core::checks::check_tag_change(args.set, args.add, args.remove);
  if (!change) return std::unexpected(std::move(change.error()));
  state::RetagChange wanted;
  // The kind of change must survive the translation. A SetTags with no names is still a real
  // change, which takes every tag off, so it must not be treated as nothing to do.
  if (const auto* set = std::get_if<plovern_core::checks::SetTags>(&*change))
    wanted = state::SetTags{set->names};
  else {
    // std::get throws when the change holds another kind, so a third kind would need its own
    // branch before this one.
    const auto& add_remove = std::get<plovern_core::checks::AddRemoveTags>(*change);
    // The lists are matched by position, add first; swapped, they would put on the tags meant to
    // come off.
    wanted = state::AddRemoveTags{add_remove.add, add_remove.remove};
  }
  // Tags travel as names and subjects as ids, both as given; `subject` tells which of the two tag
  // sets the names belong to.
  return state::retag_subjects(state, ids, wanted, subject, stop);
}
// The subject is fixed by the tool and is not an argument, unlike in the four tools above, so lead
// ids can't be paired with company tags.
Result<Retagged> tag_leads(AppState& state, const TagLeadsArgs& args, std::stop_token stop) {
  return retag(state, args.lead_ids, args, Subject::lead, stop);
}
Result<Retagged> tag_companies(AppState& state, const TagCompaniesArgs& args, std::stop_token stop) {
  return retag(state, args.company_ids, args, Subject::company, stop);
}

}  // namespace

// clang-format off
const Tool tagging_tools_rows[] = {
    tool<SetArgs, SubjectTagList, &list_subject_tags>("list_subject_tags", R"(The org's lead tags (`subject` "lead") or company tags ("company"), apart from the activities' tags (list_tags): each a name and what a lead or company must be to get it (`description`), in the order added. Leads and companies carry theirs as `tagIds`.)"),
    tool<NewTagArgs, SubjectTag, &add_subject_tag>("add_subject_tag", R"(Adds a lead tag (`subject` "lead") or company tag ("company"): a `name` (up to 40 characters, unique in its set) and a `description` of what a lead or company must be to get it. Only when the user asks. Returns the tag.)"),
    tool<UpdateTagArgs, SubjectTag, &update_subject_tag>("update_subject_tag", R"(Renames and redescribes a lead tag or company tag, both given whole. Only when the user asks. Returns the tag.)"),
    tool<TagArgs, Removed, &remove_subject_tag>("remove_subject_tag", R"(Removes a lead tag or company tag, taking it off every lead or company it was on. Only when the user asks to delete it.)"),
    tool<TagLeadsArgs, Retagged, &tag_leads>("tag_leads", R"(Changes the lead tags (list_subject_tags with "lead", by name) of up to 500 leads at once, in one call: `add` puts tags on each and `remove` takes them off, each lead's other tags kept; or `set` gives each exactly the tags named, in place of its own ([] takes them all off), never with `add` or `remove`. Tag every lead a tag fits in one call, never one lead at a time; for one lead, name it alone. Tag by each tag's description; when the user asks. Returns how many leads were retagged (`tagged`) and the ids that are none of the org's leads (`missing`).)"),
    tool<TagCompaniesArgs, Retagged, &tag_companies>("tag_companies", R"(Changes the company tags (list_subject_tags with "company", by name) of up to 500 companies at once, in one call: `add` puts tags on each and `remove` takes them off, each company's other tags kept; or `set` gives each exactly the tags named, in place of its own ([] takes them all off), never with `add` or `remove`. Tag every company a tag fits in one call, never one at a time. Tag by each tag's description; when the user asks. Returns how many companies were retagged (`tagged`) and the ids that are none of the org's companies (`missing`).)"),
};
// clang-format on

}  // namespace tagging

// Stands after the rows it is built from, because objects at namespace scope are initialised in
// the order they are defined within a source file. A tool joins the table by gaining a row there,
// which ties its argument type, answer type and function to its name and text.
const ToolTable tagging_tools{tagging::tagging_tools_rows};

}  // namespace plovern_lib::mcp
