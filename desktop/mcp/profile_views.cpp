// The tools of who among the leads viewed the user's LinkedIn profile: the
// extension records what LinkedIn's page shows, its panel asks about the
// profiles beside it, and Claude lists the recent views.
#include "desktop/mcp/profile_views.h"

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/profile_views.h"
#include "json/record.h"

namespace plovern_core::json {
// The argument codecs stand ahead of the table at the end, whose tool<> rows are instantiated with
// these same three types.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ViewersArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ProfilesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ProfileViewsArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::viewings::Viewers;

// Shared last step of the three handlers: wraps the state layer's list in the reply type they all
// return. An empty list is still a success and gives a Viewers with no leads, not an error.
Result<Viewers> as_viewers(Result<std::vector<models::viewings::LeadViews>> leads) {
  // The two Result types differ, so the error has to be rewrapped to pass through. This must come
  // before the dereference below, which needs a value to be there.
  if (!leads) return std::unexpected(std::move(leads.error()));
  // Moves the list rather than copying it, and keeps the order the state layer gave.
  return Viewers{std::move(*leads)};
}
// The table takes this handler's address as a template argument, so a change of signature has to
// fit the argument and reply types in its row.
Result<Viewers> record_profile_views(AppState& state, const ViewersArgs& args, std::stop_token stop) {
  // The parameter `state` doesn't hide the namespace here, because a name before :: is looked up
  // only among namespaces, types and templates. Without the qualifier, the call would find this
  // handler itself.
  return as_viewers(state::record_profile_views(state, args.viewers, stop));
}
Result<Viewers> profile_viewers(AppState& state, const ProfilesArgs& args, std::stop_token stop) {
  // The profiles go on as they came: putting the leads in order and dropping repeats is left to
  // the call, as is heeding the stop token.
  return as_viewers(state::profile_viewers(state, args.profiles, stop));
}
Result<Viewers> list_profile_views(AppState& state, const ProfileViewsArgs& args, std::stop_token stop) {
  // No default or range check is applied to `days` at this point; the value in args is passed on
  // unchanged.
  return as_viewers(state::profile_views(state, args.days, stop));
}

}  // namespace

// clang-format off
const Tool profile_view_tools_rows[] = {
    tool<ViewersArgs, Viewers, &record_profile_views>("record_profile_views", "Records the views of the user's LinkedIn profile that LinkedIn's \"Who's viewed your profile\" page shows, by the leads among the viewers; anyone else is passed over. Each viewer's time is reckoned back from when the page was read, with the unit LinkedIn rounded it to (a day for \"Viewed 3d ago\"); a view read again on a later visit is the same view. Returns the leads whose views changed, with their views. For the Chrome extension."),
    tool<ProfilesArgs, Viewers, &profile_viewers>("profile_viewers", "The leads among these LinkedIn profiles, in their order, each once, with their views of the user's profile, the latest first. For the Chrome extension's panel beside the \"Who's viewed your profile\" page; Claude uses list_profile_views."),
    tool<ProfileViewsArgs, Viewers, &list_profile_views>("list_profile_views", "Lists the leads who viewed the user's LinkedIn profile in the last `days` (90 when left out), the latest viewer first, each with their views: viewedAt, about when, as precise as `precision` (the unit LinkedIn rounded it to, in milliseconds: a day for \"Viewed 3d ago\"), and their headline then. As the Chrome extension read LinkedIn's \"Who's viewed your profile\" page each time the user opened it; views before the extension read it, or from viewers who are not leads, are not known."),
};
// clang-format on
const ToolTable profile_view_tools{profile_view_tools_rows};

}  // namespace plovern_lib::mcp
