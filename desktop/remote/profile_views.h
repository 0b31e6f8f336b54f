#pragma once

// Who among the leads viewed the user's profile, on the server, which finds
// each viewer's lead and records a view read again only once.

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/viewings.h"
#include "desktop/result.h"

namespace plovern_lib::remote::profile_views {

using models::viewings::LeadViews;
using models::viewings::Viewer;

// How many viewers or profiles one request carries at most.
inline constexpr std::size_t per_request = 100;

// POST /profile-views {"viewers": […]}: the leads whose views changed.
Result<std::vector<LeadViews>> post_viewers(const cloud::OrgSession& session, std::span<const Viewer> viewers,
                                            std::stop_token stop = {});
// POST /profile-views/viewers {"profiles": […]}: the leads among them.
Result<std::vector<LeadViews>> post_profiles(const cloud::OrgSession& session,
                                             std::span<const std::string> profiles, std::stop_token stop = {});
// GET /profile-views?since=…: the leads who viewed the profile since then.
Result<std::vector<LeadViews>> fetch_views_since(const cloud::OrgSession& session, std::int64_t since,
                                                 std::stop_token stop = {});

}  // namespace plovern_lib::remote::profile_views
