#pragma once

// The companies' cloud calls: following a page, a page of companies, one
// company, its raw look-up item, its changes (each answers the changed
// company), removing it, and its links to leads. Ids reach paths only
// through the path builder: an id it refuses sends nothing and answers as
// the server's "no such company" would.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/models/companies.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::remote::companies {

using models::companies::Company;
using models::companies::CompanyLeads;
using models::companies::CompanyPage;

struct CompanyFilter {
  std::optional<std::string> search;
  std::optional<std::string> assignee;
  bool operator==(const CompanyFilter&) const = default;
};

// What following answered.
struct Followed {
  Company company;
  bool added = false;
  bool operator==(const Followed&) const = default;
};

// The server's answer to a find: the company followed at a page, or none.
struct FoundCompany {
  std::optional<Company> company;
  bool operator==(const FoundCompany&) const = default;
};

// The server's answers to a link and an unlink of leads.
struct Linked {
  std::uint64_t linked = 0;
  bool operator==(const Linked&) const = default;
};
struct Unlinked {
  std::uint64_t unlinked = 0;
  bool operator==(const Unlinked&) const = default;
};

// A lead's companies, in the order it was linked to them.
struct CompanyList {
  std::vector<Company> companies;
  bool operator==(const CompanyList&) const = default;
};

inline constexpr std::string_view no_such_company = "no such company";

// One company request; an unusable path is NotFound with "no such company",
// nothing sent.
std::expected<Company, cloud::CloudError> request_company(std::optional<plovern_core::json::Json> body,
                                                          cloud::Method method,
                                                          const cloud::OrgSession& session,
                                                          const cloud::PathBuilder& path,
                                                          std::stop_token stop = {});
// A PUT: the company as changed, or none when the server has no such company
// (or the path cannot be built).
Result<std::optional<Company>> put_company_change(plovern_core::json::Json body,
                                                  const cloud::OrgSession& session,
                                                  const cloud::PathBuilder& path, std::stop_token stop = {});

// POST /companies {"page", "name", "logoUrl"}.
Result<Followed> post_followed_company(const cloud::OrgSession& session, const std::string& page,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& logo_url, std::stop_token stop = {});
// GET /companies?search&assignee&from&limit (limit clamped to 1..100).
Result<CompanyPage> fetch_company_page(const cloud::OrgSession& session, const CompanyFilter& filter,
                                       const std::optional<std::string>& from, std::uint32_t limit,
                                       std::stop_token stop = {});
// GET /companies/{id}; none for no such company.
Result<std::optional<Company>> get_company_by_id(const cloud::OrgSession& session, std::string_view id,
                                                 std::stop_token stop = {});
// GET /companies/{id}/raw: the item as stored, null included; none for no
// such company.
Result<std::optional<plovern_core::json::Json>> fetch_company_raw(const cloud::OrgSession& session,
                                                                  std::string_view id,
                                                                  std::stop_token stop = {});
// PUT /companies/{id}/assignee {"assigneeId"}.
Result<std::optional<Company>> put_company_assignee(const cloud::OrgSession& session, std::string_view id,
                                                    const std::optional<std::string>& assignee,
                                                    std::stop_token stop = {});
// PUT /companies/{id}/details {"details", "raw", "costUsd"}.
Result<std::optional<Company>> put_company_details(const cloud::OrgSession& session, std::string_view id,
                                                   plovern_core::json::Json saved, std::stop_token stop = {});
// DELETE /companies/{id}: false when the server had no such company.
Result<bool> delete_company_path(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop = {});
// POST /companies/{id}/leads (or /leads/remove) {"leads"}: the count the
// server answers; none for no such company.
Result<std::optional<std::uint64_t>> post_company_leads(const cloud::OrgSession& session, std::string_view id,
                                                        const std::vector<std::string>& leads, bool unlink,
                                                        std::stop_token stop = {});
// GET /companies/{id}/leads?from&limit (limit clamped); none for no such company.
Result<std::optional<CompanyLeads>> fetch_company_leads_page(const cloud::OrgSession& session,
                                                             std::string_view id,
                                                             const std::optional<std::string>& from,
                                                             std::uint32_t limit, std::stop_token stop = {});
// GET /leads/{id}/companies.
Result<std::vector<Company>> fetch_companies_of_lead(const cloud::OrgSession& session,
                                                     std::string_view lead_id, std::stop_token stop = {});
// GET /companies/find?profile={canonical page}.
Result<std::optional<Company>> fetch_company_at(const cloud::OrgSession& session, const std::string& page,
                                                std::stop_token stop = {});

}  // namespace plovern_lib::remote::companies

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::companies::CompanyFilter> = [] {
  using T = plovern_lib::remote::companies::CompanyFilter;
  return record<T>(
      "plovern_lib::remote::companies::CompanyFilter", closed,
      "Which companies a page lists. In JSON: `{ \"search\": \"acme cloud\", \"assignee\": \"me\" }`.",
      field("search", &T::search, optional, omit_when_absent,
            "Words each company holds in its name, tagline, industries, headquarters, website or page."),
      field("assignee", &T::assignee, optional, omit_when_absent,
            "Whose: \"me\" for the user's own, \"none\" for no one's, or a member's user id (from\n"
            "list_org_members); anyone's when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::CompanyFilter);
template <>
inline constexpr auto description<plovern_lib::remote::companies::Followed> = [] {
  using T = plovern_lib::remote::companies::Followed;
  return record<T>("plovern_lib::remote::companies::Followed", open,
                   "What following answered: the company, and whether it is new (`false`: followed already).",
                   field("company", &T::company, required), field("added", &T::added, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::Followed);
template <>
inline constexpr auto description<plovern_lib::remote::companies::FoundCompany> = [] {
  using T = plovern_lib::remote::companies::FoundCompany;
  return record<T>("plovern_lib::remote::companies::FoundCompany", open,
                   "A company found at a page, or null.", field("company", &T::company, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::FoundCompany);
template <>
inline constexpr auto description<plovern_lib::remote::companies::Linked> = [] {
  using T = plovern_lib::remote::companies::Linked;
  return record<T>(
      "plovern_lib::remote::companies::Linked", open, "",
      field("linked", &T::linked, required,
            "How many leads were linked anew: one linked already, or no lead of the org's, is not."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::Linked);
template <>
inline constexpr auto description<plovern_lib::remote::companies::Unlinked> = [] {
  using T = plovern_lib::remote::companies::Unlinked;
  return record<T>("plovern_lib::remote::companies::Unlinked", open, "",
                   field("unlinked", &T::unlinked, required, "How many of the leads named were linked."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::Unlinked);
template <>
inline constexpr auto description<plovern_lib::remote::companies::CompanyList> = [] {
  using T = plovern_lib::remote::companies::CompanyList;
  return record<T>("plovern_lib::remote::companies::CompanyList", open, "The companies a lead works at.",
                   field("companies", &T::companies, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::CompanyList);
}  // namespace plovern_core::json
