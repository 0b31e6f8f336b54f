// The tools of the companies the organisation follows and of the leads who
// work at them.
#include "desktop/mcp/companies.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/companies.h"
#include "json/record.h"

namespace plovern_core::json {
// These eight are the records companies.h describes and declares codecs for. A record added there
// needs its line here too. NewCompany is not among them, as it belongs to the state layer.
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::CompaniesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::FindCompanyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::CompanyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::AssignCompanyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::CompanyLeadsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::LinkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::LeadArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::companies::CompanyItem);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::companies::Company;
using models::companies::CompanyLeads;
using models::companies::CompanyPage;
using state::companies::NewCompany;

// Wraps an operation's value in the tool's answer record.
template <class T, class V>
Result<T> company_answer(Result<V> value) {
  // The check comes before the value is read, since reading the value of a failed result is
  // undefined. The error passes on unchanged, so the caller sees the operation's own message and
  // no half-filled answer.
  if (!value) return std::unexpected(std::move(value.error()));
  // Brace initialisation puts the value in the record's first member, so a count of 500 from
  // linking is answered as {"linked":500}. T is named at each call because it cannot be deduced,
  // while V follows from the argument.
  return T{std::move(*value)};
}

// Like the other handlers here, it is a template argument of its row in the table below, so its
// parameter and result types must match the two types named in that row.
Result<CompanyPage> list_companies_tool(AppState& state, const companies::CompaniesArgs& args,
                                        std::stop_token stop) {
  // The limit goes through page_limit first, so a number out of range is brought into it instead
  // of refused: none gives 50, 0 gives 1 and 1000 gives 100. The filter and the cursor are handed
  // on as they came.
  return state::fetch_company_page(state, args.filter, args.cursor, page_limit(args.limit), stop);
}
Result<Company> get_company_tool(AppState& state, const companies::CompanyArgs& args, std::stop_token stop) {
  // An id the server does not know comes back as an error here, unlike in find_company_tool, where
  // finding nothing is a normal answer.
  return state::fetch_company(state, args.id, stop);
}
Result<companies::FoundCompany> find_company_tool(AppState& state, const companies::FindCompanyArgs& args,
                                                  std::stop_token stop) {
  return company_answer<companies::FoundCompany>(state::find_followed_company(state, args.page, stop));
}
Result<state::Followed> follow_company_tool(AppState& state, const NewCompany& args, std::stop_token stop) {
  // The arguments are the operation's own input record, handed over whole, and its result already
  // has the answer's shape, with `added` beside the company, so nothing is wrapped.
  return state::create_followed_company(state, args, stop);
}
Result<Company> look_up_company_tool(AppState& state, const companies::CompanyArgs& args,
                                     std::stop_token stop) {
  // The operation reads the company and then the org's Apify token, and ends with an error when
  // there is no token. Handing on `stop` matters most here, as the tool's text promises a wait of
  // up to a few minutes.
  return state::look_up_company_now(state, args.id, stop);
}
Result<companies::CompanyItem> get_company_item_tool(AppState& state, const companies::CompanyArgs& args,
                                                     std::stop_token stop) {
  // A company with no item yet gives a JSON null, which is a value and not an error, so the answer
  // is {"item":null}.
  return company_answer<companies::CompanyItem>(state::fetch_company_item(state, args.id, stop));
}
Result<Company> assign_company_tool(AppState& state, const companies::AssignCompanyArgs& args,
                                    std::stop_token stop) {
  // `assignee_id` is empty both when the caller gave null and when the key was left out, and
  // either way null is sent. A call with just an id therefore takes the company from whoever had
  // it.
  return state::save_company_assignee(state, args.id, args.assignee_id, stop);
}
Result<Removed> remove_company_tool(AppState& state, const companies::CompanyArgs& args,
                                    std::stop_token stop) {
  // The wrapped value is a flag: a company the server does not know gives {"removed":false} and
  // not an error, so removing the same one twice does no harm.
  return company_answer<Removed>(state::delete_company(state, args.id, stop));
}
Result<CompanyLeads> list_company_leads_tool(AppState& state, const companies::CompanyLeadsArgs& args,
                                             std::stop_token stop) {
  // The same limits as for companies hold here: 101 asks for 100, and a null limit asks for 50.
  return state::fetch_company_leads(state, args.id, args.cursor, page_limit(args.limit), stop);
}
Result<companies::Linked> link_leads_to_company_tool(AppState& state, const companies::LinkArgs& args,
                                                     std::stop_token stop) {
  // The list goes out as given, so a lead named twice is sent twice, and the count answered is the
  // server's, not the length of the list. More than 500 leads are refused before anything is sent.
  // Success announces a change of leads and then of companies, as the counts shown with companies
  // depend on the links.
  return company_answer<companies::Linked>(
      state::link_company_leads(state, args.company_id, args.leads, stop));
}
Result<companies::Unlinked> unlink_leads_from_company_tool(AppState& state, const companies::LinkArgs& args,
                                                           std::stop_token stop) {
  // Takes the same record as linking and has the same cap of 500. An empty list is not refused: it
  // is sent, and the server's count is the answer.
  return company_answer<companies::Unlinked>(
      state::unlink_company_leads(state, args.company_id, args.leads, stop));
}
Result<companies::CompanyList> list_lead_companies_tool(AppState& state, const companies::LeadArgs& args,
                                                        std::stop_token stop) {
  // The operation returns the bare list, and the wrapper gives it its `companies` key, so a lead
  // linked nowhere is answered with an empty list under that key.
  return company_answer<companies::CompanyList>(state::fetch_lead_companies(state, args.lead_id, stop));
}

}  // namespace

// clang-format off
const Tool company_tools_rows[] = {
    tool<companies::CompaniesArgs, CompanyPage, &list_companies_tool>("list_companies", R"(A page of the companies the org follows, the latest added first: each its LinkedIn page, what HarvestAPI told of it (name, tagline, description, website, logo, industries, specialities, employee count and declared range, followers, founding year, headquarters, type, phone; `lookedUpAt` null while it is still being looked up), the member assigned it (`assigneeId`, a user id from list_org_members), its company tags (`tagIds`, from list_subject_tags) and how many of the org's leads work there (`leadCount`). Keep to `filter`: `search` words, and `assignee` ("me", "none", or a user id). Page with `cursor` set to the previous page's `next` (null after the last page).)"),
    tool<companies::CompanyArgs, Company, &get_company_tool>("get_company", "One company the org follows, by its id."),
    tool<companies::FindCompanyArgs, companies::FoundCompany, &find_company_tool>("find_company", "The company the org follows at a LinkedIn company page (or any of its subpages: its people, its posts), in any form; `company` null when it follows none there."),
    tool<NewCompany, state::Followed, &follow_company_tool>("follow_company", "Follows a company from its LinkedIn page (`page`, any of its pages, in any form), assigned to the user, with the `name` and `logoUrl` the page shows if known. It is looked up on HarvestAPI in the background, billed to the org's Apify account (about $0.004): its details land within a minute (get_company; `lookedUpAt` set). One followed already is answered as it is (`added` false). Link the leads who work there with link_leads_to_company. Only when the user asks."),
    tool<companies::CompanyArgs, Company, &look_up_company_tool>("look_up_company", "Looks a company up on HarvestAPI again, now, waiting for it (up to a few minutes), billed to the org's Apify account (about $0.004): for one whose look-up failed (`lookedUpAt` still null a while after it was followed) or that changed on LinkedIn. Returns the company as it stands after. Only when the user asks."),
    tool<companies::CompanyArgs, companies::CompanyItem, &get_company_item_tool>("get_company_item", "The item HarvestAPI returned at a company's last look-up, whole, as received (`item`; null before its first): its locations, funding rounds, logos and anything get_company leaves out."),
    tool<companies::AssignCompanyArgs, Company, &assign_company_tool>("assign_company", "Assigns a company to a member (`assigneeId`, a user id from list_org_members), or to no one (null). Returns the company."),
    tool<companies::CompanyArgs, Removed, &remove_company_tool>("remove_company", "Stops following a company: it, its tags and its links to its leads go; the leads stay leads. Only when the user asks to remove it."),
    tool<companies::CompanyLeadsArgs, CompanyLeads, &list_company_leads_tool>("list_company_leads", "A page of the leads who work at a company (on the list or archived), in the order they were linked, each as list_leads gives it. Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<companies::LinkArgs, companies::Linked, &link_leads_to_company_tool>("link_leads_to_company", "Links leads to a company they work at (a lead may work at several): each lead by its id or its LinkedIn profile, which must be one of the org's leads already (add_leads first). Returns how many were linked anew."),
    tool<companies::LinkArgs, companies::Unlinked, &unlink_leads_from_company_tool>("unlink_leads_from_company", "Unlinks leads from a company (they no longer work there), each by its id or its LinkedIn profile; they stay leads. Returns how many were linked."),
    tool<companies::LeadArgs, companies::CompanyList, &list_lead_companies_tool>("list_lead_companies", "The companies a lead works at, in the order they were linked."),
};
// clang-format on
const ToolTable company_tools{company_tools_rows};

}  // namespace plovern_lib::mcp
