#include "desktop/remote/leads.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Leads);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Candidate);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Candidates);
}  // namespace plovern_core::json

namespace plovern_lib::remote::leads {

Result<std::vector<Lead>> fetch_all_leads(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<Leads>(session, "/leads/all", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->leads);
}

Result<std::vector<Candidate>> fetch_run_candidates(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<Candidates>(session, "/runs/candidates", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->leads);
}

}  // namespace plovern_lib::remote::leads
