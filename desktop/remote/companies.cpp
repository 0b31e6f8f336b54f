#include "desktop/remote/companies.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::CompanyFilter);
}  // namespace plovern_core::json

namespace plovern_lib::remote::companies {

std::expected<Company, cloud::CloudError> request_company(std::optional<plovern_core::json::Json> body,
                                                          cloud::Method method,
                                                          const cloud::OrgSession& session,
                                                          std::string_view area_path, std::stop_token stop) {
  return cloud::request_org_json<Company>(session, method, area_path, std::move(body), stop);
}

Result<std::optional<Company>> put_company_change(plovern_core::json::Json body,
                                                  const cloud::OrgSession& session,
                                                  std::string_view area_path, std::stop_token stop) {
  return cloud::put_org_json_or_none<Company>(session, area_path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::companies
