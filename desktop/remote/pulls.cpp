/*
 * Links pull requests to issues and lists them a page at a time, and builds the paths for both the
 * links of an issue and a single link. Failures come back as CloudError rather than as a sentence,
 * so the caller can still tell their kinds apart.
 */
#include "desktop/remote/pulls.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

// These stand outside the namespace with full names, and pair with the two declare lines in the
// header.
PLOVERN_JSON_CODEC(plovern_lib::remote::pulls::PullNamed);
PLOVERN_JSON_CODEC(plovern_lib::remote::pulls::PullFilter);

namespace plovern_lib::remote::pulls {

namespace json = plovern_core::json;
using cloud::CloudError;
using cloud::PathBuilder;

std::expected<plovern_core::pulls::Linked, CloudError> create_pull_link(const cloud::OrgSession& session,
                                                                       std::string_view issue_key,
                                                                       const PullNamed& pull, std::stop_token stop) {
  auto path = issue_pulls_path(issue_key);
  // An issue key that cannot be a path segment gets the same kind of error as a 404, so callers
  // need only one branch for a missing issue.
  if (!path) return std::unexpected(CloudError::not_found("no such issue"));
  // Absent fields are omitted from the body: a pull named by url alone sends
  // `{"url":"acme/app#118"}`.
  return cloud::request_org_json<plovern_core::pulls::Linked>(session, cloud::Method::post, *path,
                                                              json::to_json(pull), stop);
}

std::expected<plovern_core::pulls::Pulls, CloudError> fetch_pull_page(const cloud::OrgSession& session,
                                                                     const PullFilter& filter,
                                                                     const std::optional<std::string>& cursor,
                                                                     std::uint32_t limit, std::stop_token stop) {
  // The query calls the id `repository`, though the record's JSON key is `repositoryId`. `limit`
  // is always sent; a search for "hiring" with a limit of 20 gives
  // "/pulls?search=hiring&limit=20".
  const auto path = cloud::build_query_string("/pulls", {{"search", filter.search},
                                                          {"repository", filter.repository_id},
                                                          {"cursor", cursor},
                                                          {"limit", std::to_string(limit)}});
  return cloud::request_org_json<plovern_core::pulls::Pulls>(session, cloud::Method::get, path, std::nullopt, stop);
}

std::optional<std::string> issue_pulls_path(std::string_view issue_key) {
  return PathBuilder().word("issues").id(issue_key).word("pulls").build();
}

// The number is plain digits and needs no escaping, so only the two ids can make the result none.
std::optional<std::string> pull_link_path(std::string_view issue_key, std::string_view repository_id,
                                          std::uint32_t number) {
  return PathBuilder()
      .word("issues")
      .id(issue_key)
      .word("pulls")
      .id(repository_id)
      .word(std::to_string(number))
      .build();
}

}  // namespace plovern_lib::remote::pulls
