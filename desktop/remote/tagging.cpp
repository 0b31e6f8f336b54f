#include "desktop/remote/tagging.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::tagging {

std::expected<models::tagging::SubjectTag, cloud::CloudError> send_subject_tag_request(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body, std::stop_token stop) {
  return cloud::request_org_json<models::tagging::SubjectTag>(session, method, area_path, std::move(body),
                                                              stop);
}

std::expected<models::leads::Lead, cloud::CloudError> request_lead(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body, std::stop_token stop) {
  return cloud::request_org_json<models::leads::Lead>(session, method, area_path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::tagging
