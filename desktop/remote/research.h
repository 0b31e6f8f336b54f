#pragma once

#include <stop_token>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::remote {

// POST /researches with the research's record, for the usage figures; the
// answer's body, or none, is not read. A 401 forgets the session.
Result<void> send_research_record(const cloud::OrgSession& session, plovern_core::json::Json record,
                                  std::stop_token stop = {});

}  // namespace plovern_lib::remote
