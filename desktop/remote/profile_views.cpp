/*
 * Sends viewers or profile addresses, or asks for a period, and gives back the leads from the
 * answer. The three calls differ in path and body but read the same Viewers record, which leads_of
 * unwraps.
 */
#include "desktop/remote/profile_views.h"

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::profile_views {

namespace {

namespace json = plovern_core::json;
using models::viewings::Viewers;

// Takes the answer by value so that either the error or the list can be moved out of it.
Result<std::vector<LeadViews>> leads_of(Result<Viewers> answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->leads);
}

}  // namespace

// The span is sent whole, without a check against per_request, so the caller splits it: 250
// viewers go as 100, 100 and 50.
Result<std::vector<LeadViews>> post_viewers(const cloud::OrgSession& session, std::span<const Viewer> viewers,
                                            std::stop_token stop) {
  // Starting from an explicit array makes an empty span go out as [] and not as null.
  json::Json list = json::Json::array();
  for (const auto& viewer : viewers) list.push_back(json::to_json(viewer));
  json::Json body = json::Json::object();
  body["viewers"] = std::move(list);
  return leads_of(cloud::post_org_json<Viewers>(session, "/profile-views", std::move(body), stop));
}

Result<std::vector<LeadViews>> post_profiles(const cloud::OrgSession& session,
                                             std::span<const std::string> profiles, std::stop_token stop) {
  json::Json body = json::Json::object();
  // The span is copied into a vector first, from which the JSON array is built.
  body["profiles"] = json::Json(std::vector<std::string>(profiles.begin(), profiles.end()));
  return leads_of(cloud::post_org_json<Viewers>(session, "/profile-views/viewers", std::move(body), stop));
}

Result<std::vector<LeadViews>> fetch_views_since(const cloud::OrgSession& session, std::int64_t since,
                                                 std::stop_token stop) {
  const auto path = cloud::build_query_string("/profile-views", {{"since", std::to_string(since)}});
  return leads_of(cloud::get_org_json<Viewers>(session, path, stop));
}

}  // namespace plovern_lib::remote::profile_views
