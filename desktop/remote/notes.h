#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/notes.h"
#include "desktop/result.h"

namespace plovern_lib::remote {

// GET /leads/{leadId}/notes: the lead's notes in the server's order. A 404
// is a failure like any other.
Result<std::vector<models::notes::Note>> fetch_lead_notes(const cloud::OrgSession& session,
                                                          std::string_view lead_id,
                                                          std::stop_token stop = {});

}  // namespace plovern_lib::remote
