#include "desktop/remote/visits.h"

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::visits::SentVisit);
PLOVERN_JSON_CODEC(plovern_lib::remote::visits::Recorded);
}  // namespace plovern_core::json

namespace plovern_lib::remote::visits {

namespace json = plovern_core::json;

Result<std::uint64_t> send_visits(const cloud::OrgSession& session, std::span<const SentVisit> visits,
                                  std::stop_token stop) {
  json::Json batch = json::Json::array();
  for (const auto& visit : visits) batch.push_back(json::to_json(visit));
  json::Json body = json::Json::object();
  body["visits"] = std::move(batch);
  auto recorded = cloud::post_org_json<Recorded>(session, "/visits", std::move(body), stop);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return recorded->recorded;
}

Result<std::vector<SentVisit>> read_sent_visits(const json::Json& value) {
  return json::from_value<std::vector<SentVisit>>(value);
}

std::expected<MemberVisits, cloud::CloudError> fetch_member_visits(const cloud::OrgSession& session,
                                                                   std::optional<std::string_view> member,
                                                                   std::stop_token stop) {
  cloud::PathBuilder path;
  if (member)
    path.word("members").id(*member).word("visits");
  else
    path.word("me").word("visits");
  auto built = path.build();
  if (!built) return std::unexpected(cloud::CloudError::not_found("there is no such member"));
  return cloud::request_org_json<MemberVisits>(session, cloud::Method::get, *built, std::nullopt, stop);
}

}  // namespace plovern_lib::remote::visits
