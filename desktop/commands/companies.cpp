// The companies the organisation follows: a page of them, one, following a
// page, looking one up again now, its raw item, its assignee, the end of
// following it, and its links to leads.

#include "desktop/state/companies.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {

// The window's page size, of companies and of a company's leads.
constexpr std::uint32_t company_page_size = 50;

Result<state::CompanyPage> company_page_of(AppState& state, state::CompanyFilter filter,
                                           std::optional<std::string> from, std::stop_token stop) {
  return state::fetch_company_page(state, filter, std::move(from), company_page_size, stop);
}
Result<state::CompanyLeads> company_leads_of(AppState& state, std::string_view id,
                                             std::optional<std::string> from, std::stop_token stop) {
  return state::fetch_company_leads(state, id, std::move(from), company_page_size, stop);
}

constexpr Command company_rows[] = {
    command<&company_page_of>("companies", "filter", "from"),
    command<&state::fetch_company>("company", "id"),
    command<&state::create_followed_company>("follow_company", "company"),
    command<&state::look_up_company_now>("look_up_company", "id"),
    command<&state::fetch_company_item>("company_item", "id"),
    command<&state::save_company_assignee>("assign_company", "id", "assigneeId"),
    command<&state::delete_company>("remove_company", "id"),
    command<&company_leads_of>("company_leads", "id", "from"),
    command<&state::link_company_leads>("link_leads", "id", "leads"),
    command<&state::unlink_company_leads>("unlink_leads", "id", "leads"),
    command<&state::fetch_lead_companies>("lead_companies", "id"),
};

}  // namespace

Table company_commands() {
  return company_rows;
}

}  // namespace plovern_lib::commands
