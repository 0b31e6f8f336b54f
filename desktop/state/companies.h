#pragma once

// The operations on the companies the organisation follows: following one
// from any of its LinkedIn pages (its details then looked up on HarvestAPI in
// the background), looking one up again now, a page of them, one of them,
// its raw look-up item, its assignee, the end of following it, and its links
// to leads. The window's commands and the agents' tools await these same
// operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/topics.h"
#include "desktop/models/companies.h"
#include "desktop/remote/companies.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib {
class AppState;
namespace state {

namespace companies {
// A company page as the window, the agent or the extension follows it. The
// name and logo are passed on as given.
struct NewCompany {
  std::string page;
  std::optional<std::string> name;
  std::optional<std::string> logo_url;
  bool operator==(const NewCompany&) const = default;
};
}  // namespace companies

using models::companies::Company;
using models::companies::CompanyLeads;
using models::companies::CompanyPage;
using remote::companies::CompanyFilter;
using remote::companies::Followed;

// The most lead references one link or unlink takes.
inline constexpr std::size_t max_linked_leads = 500;

// What a look-up uses of the application state: its own shares of them, so
// that a look-up in the background outlives the call that started it.
struct LookUpServices {
  std::shared_ptr<cloud::CloudClient> cloud;
  cloud::ChangeNotifier notify_changed;
  // Apify's API root.
  std::string apify_base;
};
LookUpServices look_up_services(AppState& state);

// The canonical page of a company page in any form; none for anything else,
// a company page without a name included.
std::optional<std::string> company_page(std::string_view text);
// "not a LinkedIn company page: " and the text as given.
std::string not_a_company_page(std::string_view text);

Result<CompanyPage> fetch_company_page(AppState& state, const CompanyFilter& filter,
                                       std::optional<std::string> from, std::uint32_t limit,
                                       std::stop_token stop = {});
Result<Company> fetch_company(AppState& state, std::string_view id, std::stop_token stop = {});
// Answers at once; a company not looked up yet starts its look-up as a pool
// task nobody waits for, which only logs "company-look-up-failed".
Result<Followed> create_followed_company(AppState& state, const companies::NewCompany& company,
                                         std::stop_token stop = {});
// Runs HarvestAPI's company actor now and waits for it (minutes), saves
// what it found, and answers the company as saved.
Result<Company> look_up_company_now(AppState& state, std::string_view id, std::stop_token stop = {});
Result<Company> look_up_company_with(const LookUpServices& services, std::string_view id,
                                     std::stop_token stop = {});
// The item as the server keeps it, null before the first look-up.
Result<plovern_core::json::Json> fetch_company_item(AppState& state, std::string_view id,
                                                    std::stop_token stop = {});
Result<Company> save_company_assignee(AppState& state, std::string_view id,
                                      std::optional<std::string> assignee, std::stop_token stop = {});
// False when the server had no such company.
Result<bool> delete_company(AppState& state, std::string_view id, std::stop_token stop = {});
Result<std::uint64_t> link_company_leads(AppState& state, std::string_view id,
                                         const std::vector<std::string>& leads, std::stop_token stop = {});
Result<std::uint64_t> unlink_company_leads(AppState& state, std::string_view id,
                                           const std::vector<std::string>& leads, std::stop_token stop = {});
Result<CompanyLeads> fetch_company_leads(AppState& state, std::string_view id,
                                         std::optional<std::string> from, std::uint32_t limit,
                                         std::stop_token stop = {});
Result<std::vector<Company>> fetch_lead_companies(AppState& state, std::string_view lead_id,
                                                  std::stop_token stop = {});
// The company followed at a page in any form; none when none is.
Result<std::optional<Company>> find_followed_company(AppState& state, std::string_view page,
                                                     std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::companies::NewCompany> = [] {
  using T = plovern_lib::state::companies::NewCompany;
  return record<T>(
      "plovern_lib::state::companies::NewCompany", closed,
      "A company page as the window, the agent or the extension follows it: its page (any of them,\n"
      "in any form), and what that page showed of it.",
      field("page", &T::page, required,
            "Its LinkedIn page, or any of its subpages (its people, its posts), in any form:\n"
            "\"www.linkedin.com/company/tamrick\"."),
      field("name", &T::name, defaulted, null_as_default,
            "Its name, as the page shows it, until HarvestAPI tells."),
      field("logoUrl", &T::logo_url, defaulted, null_as_default, "Its logo, as the page shows it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::companies::NewCompany);
}  // namespace plovern_core::json
