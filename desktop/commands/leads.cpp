// The Leads screen: the lead query and its counts, the whole and the archived
// list, one lead's activities and profile, and adding, giving, archiving,
// unarchiving and removing leads.

#include "desktop/commands/rows.h"
#include "desktop/state/leads.h"

namespace plovern_lib::commands {

namespace {

// The window's page sizes.
constexpr std::uint32_t archived_page = 50;
constexpr std::uint32_t activities_page = 20;

Result<search::Page> archived_leads(AppState& state, std::optional<std::string> search,
                                    std::optional<std::string> from, std::stop_token stop) {
  return state::fetch_archived_leads(state, search, from, archived_page, stop);
}
Result<state::CardPage> lead_activities(AppState& state, std::string_view id, std::optional<std::string> from,
                                        std::stop_token stop) {
  return state::fetch_lead_activities(state, id, from, activities_page, stop);
}
// The window pastes text alone, never details.
Result<state::Added> add_leads(AppState& state, std::string_view text, std::stop_token stop) {
  return state::post_new_leads(state, text, {}, stop);
}

constexpr Command lead_rows[] = {
    command<&state::list_leads>("list_leads", "query"),
    command<&state::count_leads>("count_leads", "query"),
    command<&state::all_leads>("leads"),
    command<&archived_leads>("archived_leads", "search", "from"),
    command<&lead_activities>("lead_activities", "id", "from"),
    command<&state::fetch_lead_profile>("lead_profile", "id"),
    command<&add_leads>("add_leads", "text"),
    command<&state::give_leads_to_member>("assign_leads", "ids", "owner"),
    command<&state::send_archive_leads>("archive_leads", "ids"),
    command<&state::send_unarchive_leads>("unarchive_leads", "ids"),
    command<&state::send_remove_leads>("remove_leads", "ids"),
    command<&state::remove_one_lead>("remove_lead", "id"),
};

}  // namespace

Table lead_commands() {
  return lead_rows;
}

}  // namespace plovern_lib::commands
