/*
 * Posts a record to /researches and reduces the outcome to success or an error; an answer with no
 * content counts as success as well.
 */
#include "desktop/remote/research.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote {

Result<void> send_research_record(const cloud::OrgSession& session, plovern_core::json::Json record,
                                  std::stop_token stop) {
  auto sent = cloud::post_org_json_or_no_content<plovern_core::json::Json>(session, "/researches",
                                                                          std::move(record), stop);
  if (!sent) return std::unexpected(std::move(sent.error()));
  return {};
}

}  // namespace plovern_lib::remote
