/*
 * Carries out the operations on followed companies, mostly as a thin layer between callers and the
 * remote calls. An operation that asks the server first reads the organisation session, and hands
 * a failure back as the error text. Where a remote call can also succeed with nothing inside, that
 * empty answer becomes the one "no such company" error. Changes notify the window only after the
 * server has accepted them. A look-up is the long path: company, Apify token, actor run, dataset,
 * save, notice, with nothing saved if an earlier step fails.
 */
#include "desktop/state/companies.h"

#include <algorithm>
#include <limits>

#include "desktop/apify/apify.h"
#include "desktop/companies/details.h"
#include "desktop/log/log.h"
#include "desktop/monitor/handle.h"
#include "desktop/remote/settings.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"
#include "linkedin/address.h"

PLOVERN_JSON_CODEC(plovern_lib::state::companies::NewCompany);

namespace plovern_lib::state {

namespace {

using plovern_core::json::Json;
using remote::companies::no_such_company;

// Written with a slash here; in the request path it appears as "harvestapi~linkedin-company", the
// form the tests expect.
constexpr std::string_view company_actor = "harvestapi/linkedin-company";
// Goes to the Apify client, and from there into the run's own timeout parameter (180). It also
// bounds the polling: with holds of 60 s the tests count four polls at most.
constexpr std::chrono::seconds look_up_timeout{180};
constexpr double look_up_cap_usd = 0.02;
constexpr double cost_per_item_usd = 0.004;
// Only its length matters, in company_page: a canonical page no longer than this has no name after
// it.
constexpr std::string_view company_prefix = "https://www.linkedin.com/company/";

// Returns a bare std::unexpected so that it converts to whichever Result the calling operation
// answers.
std::unexpected<std::string> no_company() {
  return std::unexpected(std::string(no_such_company));
}

std::string harvest_failed(const apify::ApifyError& error) {
  return "HarvestAPI failed: " + apify::describe_apify_error(error);
}

// The estimate for the items read, or what Apify reported when that is more.
double look_up_cost(std::size_t items, std::optional<double> reported) {
  // Held to the 32-bit maximum, a range in which a double represents every whole number exactly.
  const auto counted = std::min<std::uint64_t>(items, std::numeric_limits<std::uint32_t>::max());
  const double estimate = cost_per_item_usd * static_cast<double>(counted);
  // With one item, a reported 0.001 gives 0.004 and a reported 0.01 gives 0.01. Two items with
  // 0.001 reported give 0.008.
  return reported ? std::max(*reported, estimate) : estimate;
}

// Sends a link or an unlink; the leads snapshot goes, then the window is
// told of the leads and of the companies.
Result<std::uint64_t> company_links_changed(AppState& state, std::string_view id,
                                            const std::vector<std::string>& leads, bool unlink,
                                            std::stop_token stop) {
  // Checked before the session is read, so 501 leads are refused without a request, while exactly
  // 500 go through.
  if (leads.size() > max_linked_leads)
    return std::unexpected(fmt::format("at most {} leads at a time: send the rest after", max_linked_leads));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto count = remote::companies::post_company_leads(*session, id, leads, unlink, stop);
  if (!count) return std::unexpected(std::move(count.error()));
  // Tests whether there is a count, not its value: a count of 0 is a success and still sends the
  // notices below.
  if (!*count) return no_company();
  leads_changed(state, {Topic::leads});
  state.notify_changed({Topic::companies});
  return **count;
}

}  // namespace

// Everything a look-up needs is taken here, while the state is at hand, so the background task
// keeps no reference to it.
LookUpServices look_up_services(AppState& state) {
  // The monitor may be absent. Then, or when its base is empty, the default Apify root is used;
  // the tests set this base to reach their own server.
  std::string base = state.monitor ? state.monitor->timing.apify_base : std::string();
  return {state.cloud, state.notify_changed, base.empty() ? apify::apify_base_url() : std::move(base)};
}

std::optional<std::string> company_page(std::string_view text) {
  auto page = plovern_core::linkedin::canonical_company_url(text);
  // A page without the company's name names no company. One object answered
  // on every road: the page is never moved out to a second one.
  if (page && page->size() <= company_prefix.size()) page.reset();
  return page;
}

std::string not_a_company_page(std::string_view text) {
  return "not a LinkedIn company page: " + std::string(text);
}

Result<CompanyPage> fetch_company_page(AppState& state, const CompanyFilter& filter,
                                       std::optional<std::string> from, std::uint32_t limit,
                                       std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::companies::fetch_company_page(*session, filter, from, limit, stop);
}

Result<Company> fetch_company(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The answer has two layers: the outer one fails when the request does, the inner one is empty
  // when there is no such company. Both must be checked before the double dereference.
  auto company = remote::companies::get_company_by_id(*session, id, stop);
  if (!company) return std::unexpected(std::move(company.error()));
  if (!*company) return no_company();
  return std::move(**company);
}

Result<Followed> create_followed_company(AppState& state, const companies::NewCompany& company,
                                         std::stop_token stop) {
  // Comes before the session, so text that is no company page gets the same answer signed in or
  // out, and nothing is sent.
  auto page = company_page(company.page);
  if (!page) return std::unexpected(not_a_company_page(company.page));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto followed =
      remote::companies::post_followed_company(*session, *page, company.name, company.logo_url, stop);
  if (!followed) return followed;
  // Sent even when the company was followed already. A look-up that succeeds later sends a second
  // notice of its own.
  state.notify_changed({Topic::companies});
  // Only the missing look-up time decides, not whether the company was newly added. Following it
  // twice before a look-up is saved therefore starts two look-ups.
  if (!followed->company.looked_up_at) {
    // The services and the id are captured by value because the task can outlive this call. Its
    // stop token is its own parameter and hides the caller's, so stopping the caller does not stop
    // the look-up.
    tasks::submit([services = look_up_services(state), id = followed->company.id](std::stop_token stop) {
      auto looked_up = look_up_company_with(services, id, stop);
      if (!looked_up) logs::warn("company-look-up-failed", looked_up.error(), Json{{"company", id}});
    });
  }
  return followed;
}

Result<Company> look_up_company_now(AppState& state, std::string_view id, std::stop_token stop) {
  return look_up_company_with(look_up_services(state), id, stop);
}

Result<Company> look_up_company_with(const LookUpServices& services, std::string_view id,
                                     std::stop_token stop) {
  auto session = cloud::require_org_session(services.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto company = remote::companies::get_company_by_id(*session, id, stop);
  if (!company) return std::unexpected(std::move(company.error()));
  if (!*company) return no_company();
  // Asked for after the company is known to exist and before any Apify request, so neither an
  // unknown id nor a missing token starts a paid run.
  auto token = remote::fetch_apify_token(*session, stop);
  if (!token) return std::unexpected(std::move(token.error()));
  if (!*token) return std::unexpected(std::string("add your Apify API token in Settings first"));

  const apify::ApifyClient client(services.apify_base, std::move(**token), look_up_timeout);
  // A reference into `company`, used again in the error for an empty dataset: `company` must stay
  // unmoved until then.
  const std::string& page = (*company)->linkedin_url;
  // The 1 limits the run to one item, matching the single page in the input; the cap limits its
  // charge.
  auto started = apify::start_actor_run(client, company_actor, Json{{"companies", Json::array({page})}}, 1,
                                        look_up_cap_usd, stop);
  if (!started) return std::unexpected(harvest_failed(started.error()));
  auto run = apify::wait_for_actor_run(client, std::move(*started), stop);
  if (!run) return std::unexpected(harvest_failed(run.error()));
  // A run that ended in another way fails here, even if it left items in its dataset.
  if (run->status != "SUCCEEDED")
    return std::unexpected(harvest_failed({apify::ApifyError::Ended{run->status}}));
  auto items = apify::fetch_dataset_items(client, run->default_dataset_id, stop);
  if (!items) return std::unexpected(harvest_failed(items.error()));
  const double cost = look_up_cost(items->size(), run->usage_total_usd);
  if (items->empty()) return std::unexpected("HarvestAPI found no company at " + page);

  Json saved = Json::object();
  // The details must be read before the next line moves the item away. The full qualification is
  // needed because a plain `companies::` in this namespace finds state::companies.
  saved["details"] = plovern_core::json::to_json(plovern_lib::companies::details_from_item(items->front()));
  saved["raw"] = std::move(items->front());
  saved["costUsd"] = cost;
  // Minutes may have passed since the company was read, so it can be gone by now; that is the
  // empty answer checked below.
  auto changed = remote::companies::put_company_details(*session, id, std::move(saved), stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (!*changed) return no_company();
  services.notify_changed({Topic::companies});
  return std::move(**changed);
}

Result<Json> fetch_company_item(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto item = remote::companies::fetch_company_raw(*session, id, stop);
  if (!item) return std::unexpected(std::move(item.error()));
  // Tests for a missing company, not for a null item: a company not looked up yet answers JSON
  // null as a success.
  if (!*item) return no_company();
  return std::move(**item);
}

Result<Company> save_company_assignee(AppState& state, std::string_view id,
                                      std::optional<std::string> assignee, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto company = remote::companies::put_company_assignee(*session, id, assignee, stop);
  if (!company) return std::unexpected(std::move(company.error()));
  if (!*company) return no_company();
  state.notify_changed({Topic::companies});
  return std::move(**company);
}

Result<bool> delete_company(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = remote::companies::delete_company_path(*session, id, stop);
  // A failure and a false both go back unchanged and without notices; here a missing company is a
  // plain false, not an error.
  if (!removed || !*removed) return removed;
  leads_changed(state, {Topic::leads});
  state.notify_changed({Topic::companies});
  return true;
}

Result<std::uint64_t> link_company_leads(AppState& state, std::string_view id,
                                         const std::vector<std::string>& leads, std::stop_token stop) {
  return company_links_changed(state, id, leads, false, stop);
}

Result<std::uint64_t> unlink_company_leads(AppState& state, std::string_view id,
                                           const std::vector<std::string>& leads, std::stop_token stop) {
  return company_links_changed(state, id, leads, true, stop);
}

Result<CompanyLeads> fetch_company_leads(AppState& state, std::string_view id,
                                         std::optional<std::string> from, std::uint32_t limit,
                                         std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto page = remote::companies::fetch_company_leads_page(*session, id, from, limit, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  if (!*page) return no_company();
  return std::move(**page);
}

Result<std::vector<Company>> fetch_lead_companies(AppState& state, std::string_view lead_id,
                                                  std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::companies::fetch_companies_of_lead(*session, lead_id, stop);
}

Result<std::optional<Company>> find_followed_company(AppState& state, std::string_view page,
                                                     std::stop_token stop) {
  auto canonical = company_page(page);
  if (!canonical) return std::unexpected(not_a_company_page(page));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // No company followed at the page is a success holding none, unlike the operations by id, which
  // answer an error.
  return remote::companies::fetch_company_at(*session, *canonical, stop);
}

}  // namespace plovern_lib::state
