#pragma once

// What the writer reads of one lead besides its notes: the lead's latest
// activities and what came of earlier proposals to it.

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/activities.h"
#include "desktop/models/past.h"
#include "desktop/result.h"

namespace plovern_lib::remote {

// GET /feed?leads=&limit= and GET /leads/{id}/past?except=&limit= (limits
// clamped to 1..100); an answer that does not read is the unexpected-shape
// failure. An id that cannot be a path segment is "there is no such lead",
// with nothing sent.
Result<std::vector<models::activities::Activity>> fetch_lead_feed(const cloud::OrgSession& session,
                                                                  std::string_view lead_id, std::uint32_t limit,
                                                                  std::stop_token stop = {});
Result<std::vector<models::past::Past>> fetch_lead_past(const cloud::OrgSession& session, std::string_view lead_id,
                                                        std::string_view except, std::uint32_t limit,
                                                        std::stop_token stop = {});

}  // namespace plovern_lib::remote
