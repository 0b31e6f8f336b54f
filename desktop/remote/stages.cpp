#include "desktop/remote/stages.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::LeadMark);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageChange);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::MemberConnection);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::ConnectionReading);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageCount);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageMoveCount);
PLOVERN_JSON_CODEC(plovern_lib::remote::stages::StageCoverage);
}  // namespace plovern_core::json

namespace plovern_lib::remote::stages {

namespace json = plovern_core::json;

namespace {

Result<void> send_mark(const cloud::OrgSession& session, cloud::Method method, const std::string& lead_id,
                       Mark mark, std::stop_token stop) {
  auto path = cloud::PathBuilder()
                  .word("leads")
                  .id(lead_id)
                  .word("marks")
                  .word(json::to_json(mark).get<std::string>())
                  .build();
  if (!path) return std::unexpected(std::string("there is no such lead"));
  return cloud::send_org_request(session, method, *path, json::Json::object(), stop);
}

}  // namespace

Result<void> put_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                           std::stop_token stop) {
  return send_mark(session, cloud::Method::put, lead_id, mark, stop);
}

Result<void> delete_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                              std::stop_token stop) {
  return send_mark(session, cloud::Method::delete_, lead_id, mark, stop);
}

Result<std::vector<ConnectionReading>> read_connection_readings(const json::Json& value) {
  return json::from_value<std::vector<ConnectionReading>>(value);
}

}  // namespace plovern_lib::remote::stages
