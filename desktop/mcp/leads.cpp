// The lead tools: the monitored leads, their profiles and activities, adding,
// assigning, archiving and removing them, and the blocklist.
#include "desktop/mcp/leads.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/fitting.h"
#include "desktop/mcp/leads_texts.h"
#include "desktop/mcp/one_item.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/leads.h"
#include "json/record.h"

namespace plovern_core::json {
// These match, one for one, the PLOVERN_JSON_CODEC_DECLARE lines in leads.h. A record added there
// needs its line here too, and one taken out there has to go from here.
PLOVERN_JSON_CODEC(plovern_lib::mcp::LeadActivitiesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::FindLeadArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::AddLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::BlocklistView);
PLOVERN_JSON_CODEC(plovern_lib::mcp::BlockArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RemoveLeadArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RemoveLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RemovedCount);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ArchivedCount);
PLOVERN_JSON_CODEC(plovern_lib::mcp::UnarchivedCount);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ArchivedLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::AssignLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::AssignedCount);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using remote::leads::Found;

// One profile a line: the operation splits the text again.
std::string one_a_line(const std::vector<std::string>& profiles) {
  // Two profiles "a" and "b" become "a\nb", and an empty list becomes an empty text. add_leads and
  // block_profiles both rely on this form.
  std::string text;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    // The break goes before each profile but the first, so the text never ends in an extra newline
    // that would leave an empty last line.
    if (i) text += '\n';
    text += profiles[i];
  }
  return text;
}

// Count has to be an aggregate whose first member takes the number: a total of 3 becomes
// RemovedCount{3}. The braces refuse a narrowing conversion, so a count field made smaller than 64
// bits would not compile. A total of 0 is a success, not an error.
template <class Count>
Result<Count> counted(Result<std::uint64_t> total) {
  if (!total) return std::unexpected(std::move(total.error()));
  return Count{*total};
}

Result<profile::Profile> get_lead_profile(AppState& state, const LeadArgs& args, std::stop_token stop) {
  return state::fetch_lead_profile(state, args.lead_id, stop);
}
Result<state::CardPage> list_lead_activities(AppState& state, const LeadActivitiesArgs& args, std::stop_token stop) {
  // The cursor goes on as given, absent or not, while the optional limit passes through page_limit
  // first.
  auto page = state::fetch_lead_activities(state, args.lead_id, args.cursor, page_limit(args.limit), stop);
  if (!page) return page;
  // Reached only with a page in hand, since the line above has returned any error. The page is
  // local, so it is moved into fit_card_page, and what that returns is the answer.
  return fit_card_page(std::move(*page));
}
Result<Found> find_lead(AppState& state, const FindLeadArgs& args, std::stop_token stop) {
  return state::find_lead(state, args.profile, stop);
}
// Fails when nothing came back and some profile was blocked.
Result<state::Added> add_leads(AppState& state, const AddLeadsArgs& args, std::stop_token stop) {
  // The profiles are joined into one text, but the details stay a list of their own beside it.
  auto added = state::post_new_leads(state, one_a_line(args.profiles), args.details, stop);
  // The order matters: added must hold a value before its lists are read. An error, an answer with
  // at least one lead, and an empty answer with nobody blocked all go back as they are. With one
  // profile added and one blocked, the call succeeds and the blocked one is reported within the
  // answer.
  if (!added || !added->leads.empty() || added->blocked.empty()) return added;
  std::string names;
  // Blocked "a" and "b" give "a, b". The list is not empty here, so the message below starts with
  // a name.
  for (std::size_t i = 0; i < added->blocked.size(); ++i) names += (i ? ", " : "") + added->blocked[i];
  // An error instead of an empty Added, so the caller reads why nothing was added and what to do
  // first.
  return std::unexpected(names +
                         " is on your blocklist, so it was not added: remove it from the blocklist first (the "
                         "Chrome extension's settings)");
}
// The list is wrapped in a record, so the answer is a JSON object with a "blocked" key rather than
// a bare array.
Result<BlocklistView> list_blocklist(AppState& state, std::stop_token stop) {
  auto blocked = state::blocklist(state, stop);
  if (!blocked) return std::unexpected(std::move(blocked.error()));
  return BlocklistView{std::move(*blocked)};
}
Result<state::BlockedAdded> block_profiles(AppState& state, const BlockArgs& args, std::stop_token stop) {
  return state::block_profiles(state, one_a_line(args.profiles), stop);
}
// Takes the same record as find_lead, so one call unblocks one profile, whereas block_profiles
// takes several.
Result<Removed> unblock_profile(AppState& state, const FindLeadArgs& args, std::stop_token stop) {
  auto removed = state::unblock_profile(state, args.profile, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}
// Unlike remove_leads below, this takes a single name and answers with a Removed, not with a
// count.
Result<Removed> remove_lead(AppState& state, const RemoveLeadArgs& args, std::stop_token stop) {
  auto removed = state::remove_one_lead(state, args.lead, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}
// Removing, archiving and unarchiving share one argument record and differ in the operation called
// and in the count type, which sets the key of the answer.
Result<RemovedCount> remove_leads(AppState& state, const RemoveLeadsArgs& args, std::stop_token stop) {
  return counted<RemovedCount>(state::send_remove_leads(state, args.leads, stop));
}
Result<ArchivedCount> archive_leads(AppState& state, const RemoveLeadsArgs& args, std::stop_token stop) {
  return counted<ArchivedCount>(state::send_archive_leads(state, args.leads, stop));
}
Result<UnarchivedCount> unarchive_leads(AppState& state, const RemoveLeadsArgs& args, std::stop_token stop) {
  return counted<UnarchivedCount>(state::send_unarchive_leads(state, args.leads, stop));
}
// Answers with the same page type as list_leads, so a caller can read both lists alike. An absent
// search or cursor is passed on as absent.
Result<search::Page> list_archived_leads(AppState& state, const ArchivedLeadsArgs& args, std::stop_token stop) {
  return state::fetch_archived_leads(state, args.search, args.cursor, page_limit(args.limit), stop);
}
// The new owner's id is passed on unchecked by this wrapper; a failure of the operation comes out
// through counted as the tool's error.
Result<AssignedCount> assign_leads(AppState& state, const AssignLeadsArgs& args, std::stop_token stop) {
  return counted<AssignedCount>(state::give_leads_to_member(state, args.leads, args.owner, stop));
}

}  // namespace

// clang-format off
const Tool lead_tools_rows[] = {
    tool<search::Query, search::Page, &state::list_leads>("list_leads", texts::list_leads),
    tool<LeadArgs, profile::Profile, &get_lead_profile>("get_lead_profile", texts::get_lead_profile),
    tool<LeadActivitiesArgs, state::CardPage, &list_lead_activities>("list_lead_activities", texts::list_lead_activities),
    tool<search::Query, search::Counts, &state::count_leads>("count_leads", texts::count_leads),
    tool<FindLeadArgs, Found, &find_lead>("find_lead", texts::find_lead),
    tool<AddLeadsArgs, state::Added, &add_leads>("add_leads", texts::add_leads),
    tool<BlocklistView, &list_blocklist>("list_blocklist", texts::list_blocklist),
    tool<BlockArgs, state::BlockedAdded, &block_profiles>("block_profiles", texts::block_profiles),
    tool<FindLeadArgs, Removed, &unblock_profile>("unblock_profile", texts::unblock_profile),
    tool<RemoveLeadArgs, Removed, &remove_lead>("remove_lead", texts::remove_lead),
    tool<RemoveLeadsArgs, RemovedCount, &remove_leads>("remove_leads", texts::remove_leads),
    tool<RemoveLeadsArgs, ArchivedCount, &archive_leads>("archive_leads", texts::archive_leads),
    tool<RemoveLeadsArgs, UnarchivedCount, &unarchive_leads>("unarchive_leads", texts::unarchive_leads),
    tool<ArchivedLeadsArgs, search::Page, &list_archived_leads>("list_archived_leads", texts::list_archived_leads),
    tool<AssignLeadsArgs, AssignedCount, &assign_leads>("assign_leads", texts::assign_leads),
};
// clang-format on
const ToolTable lead_tools{lead_tools_rows};

}  // namespace plovern_lib::mcp
