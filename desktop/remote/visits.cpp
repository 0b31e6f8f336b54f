#include "desktop/remote/visits.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::visits {

namespace json = plovern_core::json;

Result<std::vector<SentVisit>> read_sent_visits(const json::Json& value) {
  return json::from_value<std::vector<SentVisit>>(value);
}

std::expected<MemberVisits, cloud::CloudError> fetch_member_visits(const cloud::OrgSession& session,
                                                                   std::string_view path,
                                                                   std::stop_token stop) {
  return cloud::request_org_json<MemberVisits>(session, cloud::Method::get, path, std::nullopt, stop);
}

}  // namespace plovern_lib::remote::visits
