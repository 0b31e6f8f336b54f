// The activity tag tools, what each level of importance means, and setting
// one activity's importance or tags by hand.
#include "desktop/mcp/tags.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/activity_tags.h"
#include "desktop/state/settings.h"
#include "desktop/state/tags.h"
#include "json/record.h"

namespace plovern_core::json {
// Defines the codecs that tags.h declares, in one source file for the whole program. A record
// added to the header needs its line here as well.
PLOVERN_JSON_CODEC(plovern_lib::mcp::TagArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::TagEditArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PriorityTagsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::TagIdArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ActivityImportanceArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ActivityTagsArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::activities::ActivityCard;
using models::tags::Tag;
using models::tags::Tags;
using plovern_core::settings::ImportanceLevels;

// Takes no argument record, which is why its row in the table names just the answer type.
Result<ImportanceLevels> get_importance_levels(AppState& state, std::stop_token stop) {
  return state::importance_levels(state, stop);
}
// The settings record doubles as the argument record, so the three levels travel together. A level
// left out arrives as null and is sent as null: {"high":"a"} also clears medium and low.
Result<Done> set_importance_levels(AppState& state, const ImportanceLevels& levels, std::stop_token stop) {
  // What the save returns on success is dropped, as the client needs no more than a confirmation;
  // a failure keeps its own error.
  if (auto saved = state::set_importance_levels(state, levels, stop); !saved)
    return std::unexpected(std::move(saved.error()));
  return Done{"Saved."};
}
// Wraps the plain vector from the state layer in a Tags record, which gives the answer an object
// at its root, as its output schema says.
Result<Tags> list_tags(AppState& state, std::stop_token stop) {
  auto tags = state::tags(state, stop);
  // Test before the dereference below: reading the value of an expected that holds an error is
  // undefined behavior.
  if (!tags) return std::unexpected(std::move(tags.error()));
  return Tags{std::move(*tags)};
}
// Passes both texts on untouched. The state layer tests them and refuses a bad name or description
// before any request goes out.
Result<Tag> add_tag(AppState& state, const TagArgs& args, std::stop_token stop) {
  return state::create_tag(state, args.name, args.description, stop);
}
// Sends name and description together, so there is no partial edit; an empty name is refused and
// not read as "keep the old one".
Result<Tag> update_tag(AppState& state, const TagEditArgs& args, std::stop_token stop) {
  return state::save_tag_change(state, args.tag_id, args.name, args.description, stop);
}
// The order of tag_ids is the ranking and must not be sorted on the way. With tags t1, t2 and t3,
// the ids ["t2","t1"] put t2 at priority 0 and leave t3 unranked.
Result<Tags> set_priority_tags(AppState& state, const PriorityTagsArgs& args, std::stop_token stop) {
  auto tags = state::save_priority_tags(state, args.tag_ids, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  return Tags{std::move(*tags)};
}
// Tells two outcomes apart: a call that failed returns the error, while one that worked but
// matched no tag answers with `changed` false.
Result<Changed> remove_tag(AppState& state, const TagIdArgs& args, std::stop_token stop) {
  auto removed = state::delete_tag(state, args.tag_id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Changed{*removed};
}
// The state:: qualifier below matters, since the unqualified name finds this handler first. A
// level in the wrong case, such as "High", is refused while the arguments are decoded and does not
// reach this point.
Result<ActivityCard> set_activity_importance(AppState& state, const ActivityImportanceArgs& args,
                                             std::stop_token stop) {
  return state::set_activity_importance(state, args.activity_id, args.importance, stop);
}
// args.tags holds names, which the state layer turns into ids using a tag list it reads anew for
// the call. [" job POST ","Funding"] is sent as ["t1","t2"] when those are the ids; one unknown
// name stops the whole change.
Result<ActivityCard> set_activity_tags(AppState& state, const ActivityTagsArgs& args, std::stop_token stop) {
  return state::set_activity_tags(state, args.activity_id, args.tags, stop);
}

}  // namespace

// clang-format off
const Tool tag_tools_rows[] = {
    tool<ImportanceLevels, &get_importance_levels>("get_importance_levels", "What the user said each level of importance means: high, medium and low, each null when they did not describe it. The app's AI engine ranks every post and comment by them with its proposal; one that fits neither high nor low is medium."),
    tool<ImportanceLevels, Done, &set_importance_levels>("set_importance_levels", "Replaces what each level of importance means, all three at once; a null or empty level clears it. Followed from the next proposal on. Read the current ones with get_importance_levels first, and change only what the user asked."),
    tool<Tags, &list_tags>("list_tags", "The tags the user defined, in the order they added them, each with what it means. The app's AI engine attaches to every post and comment, with its proposal, the tags whose description fits it."),
    tool<TagArgs, Tag, &add_tag>("add_tag", "Defines a tag, attached from the next proposal on to the posts and comments its description fits. Write the description as a test the AI engine can apply: what is in, and what is not."),
    tool<TagEditArgs, Tag, &update_tag>("update_tag", "Renames a tag or rewrites its description; the posts and comments that have it keep it."),
    tool<PriorityTagsArgs, Tags, &set_priority_tags>("set_priority_tags", "Ranks the tags by how much the user cares about the posts that carry them, the first id highest; every tag left out is unranked. Runs check first the leads whose recent posts carry the highest-ranked tag, after their tier (fresh, active, quiet, dormant), their turn and their posts' importance. Returns every tag with its `priority` (0 highest, null unranked). Only when the user asks."),
    tool<TagIdArgs, Changed, &remove_tag>("remove_tag", "Removes a tag, and takes it off every post and comment that has it."),
    tool<ActivityImportanceArgs, ActivityCard, &set_activity_importance>("set_activity_importance", "Sets how much one activity (a lead's post or comment) matters to the user, high, medium or low, over the level the app's AI engine gave it with its proposal; the review lists the most important first. Returns the activity as review shows it. Only when the user asks."),
    tool<ActivityTagsArgs, ActivityCard, &set_activity_tags>("set_activity_tags", "Sets one activity's tags to exactly the ones named (list_tags), replacing those it has (its `tags`); [] takes them all off. To add a tag, name it with the ones it has; to remove one, name the others. Returns the activity as review shows it. Only when the user asks."),
};
// clang-format on
const ToolTable tag_tools{tag_tools_rows};

}  // namespace plovern_lib::mcp
