#pragma once

// One company's requests (its changes answer the changed company) and the
// filter a page of companies is chosen by.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/models/companies.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::remote::companies {

using models::companies::Company;

struct CompanyFilter {
  std::optional<std::string> search;
  std::optional<std::string> assignee;
  bool operator==(const CompanyFilter&) const = default;
};

// `area_path` begins with "/" and holds its ids encoded already.
std::expected<Company, cloud::CloudError> request_company(std::optional<plovern_core::json::Json> body,
                                                          cloud::Method method,
                                                          const cloud::OrgSession& session,
                                                          std::string_view area_path,
                                                          std::stop_token stop = {});
// A PUT: the company as changed, or none when the server has no such company.
Result<std::optional<Company>> put_company_change(plovern_core::json::Json body,
                                                  const cloud::OrgSession& session,
                                                  std::string_view area_path, std::stop_token stop = {});

}  // namespace plovern_lib::remote::companies

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::companies::CompanyFilter> = [] {
  using T = plovern_lib::remote::companies::CompanyFilter;
  return record<T>(
      "plovern_lib::remote::companies::CompanyFilter", closed.no_array_form(),
      "Which companies a page lists. In JSON: `{ \"search\": \"acme cloud\", \"assignee\": \"me\" }`.",
      field("search", &T::search, optional,
            "Words each company holds in its name, tagline, industries, headquarters, website or page."),
      field("assignee", &T::assignee, optional,
            "Whose: \"me\" for the user's own, \"none\" for no one's, or a member's user id (from\n"
            "list_org_members); anyone's when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::companies::CompanyFilter);
}  // namespace plovern_core::json
