#pragma once

// Requests answered by one lead tag or company tag, or by one lead. Their
// callers clear the session on a 401 and word a 404 themselves.

#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/models/leads.h"
#include "desktop/models/tagging.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::remote::tagging {

std::expected<models::tagging::SubjectTag, cloud::CloudError> send_subject_tag_request(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// The lead a request under the organisation answers; a path that does not
// build (an unusable id) sends nothing and is NotFound "no such lead".
std::expected<models::leads::Lead, cloud::CloudError> request_lead(
    const cloud::OrgSession& session, cloud::Method method, const cloud::PathBuilder& path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// GET /lead-tags or /company-tags, in the server's order.
Result<std::vector<models::tagging::SubjectTag>> fetch_subject_tags(const cloud::OrgSession& session,
                                                                    plovern_core::tagging::Subject subject,
                                                                    std::stop_token stop = {});
// POST /leads/tags or /companies/tags with the change's body ({"ids", and
// "set" or "add" and "remove"}, each a list of tag ids).
Result<models::tagging::Retagged> send_retag(const cloud::OrgSession& session,
                                             plovern_core::tagging::Subject subject,
                                             plovern_core::json::Json body, std::stop_token stop = {});

}  // namespace plovern_lib::remote::tagging
