#pragma once

// What the extension and agents tell of LinkedIn around the user's comments,
// sent to the server: each answer names the activities the server changed
// ({"activities": [...]}), read by the caller.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/cloud/client.h"
#include "desktop/models/responses.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::remote::engaged {

// POST /engaged/comments {"commentUrns": urns as given}.
Result<plovern_core::json::Json> send_comment_urns(const cloud::OrgSession& session,
                                                   const std::vector<std::string>& urns,
                                                   std::stop_token stop = {});
// POST /engaged {kind, linkedinId, made}, `made` as write_by_hand writes it.
Result<plovern_core::json::Json> send_engaged(const cloud::OrgSession& session,
                                              plovern_core::activities::Kind kind,
                                              std::string_view linkedin_id, plovern_core::json::Json made,
                                              std::stop_token stop = {});
// POST /responses/shown {"replies": replies}.
Result<plovern_core::json::Json> send_shown_replies(const cloud::OrgSession& session,
                                                    plovern_core::json::Json replies,
                                                    std::stop_token stop = {});
// POST /responses with the notification as written.
Result<plovern_core::json::Json> send_response(const cloud::OrgSession& session,
                                               plovern_core::json::Json body, std::stop_token stop = {});
// GET /activities/{id}/responses.
Result<models::responses::Responses> fetch_responses(const cloud::OrgSession& session,
                                                     std::string_view activity_id, std::stop_token stop = {});

}  // namespace plovern_lib::remote::engaged
