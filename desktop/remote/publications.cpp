/*
 * Builds the paths of publications and their media, sends requests through the shared cloud
 * helpers and reads the answers as typed records. Most functions make one request and leave its
 * failures to the helper they call. read_for_check instead gathers several GETs, runs them
 * together and assembles the answers. A path is built before its request is sent, so an id that
 * cannot be a path segment ends the call early.
 */
#include "desktop/remote/publications.h"

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::publications {

namespace {

using cloud::CloudError;
using cloud::Method;
using plovern_core::assets::Asset;

// One read of the check: the path it went to, and how a 404 is worded.
struct CheckRead {
  std::string area_path;
  // A view, not a copy: the text must outlive the read. Both sentences used here are constants, so
  // they do.
  std::string_view missing;
};

}  // namespace

Result<std::optional<Publication>> fetch_publication(const cloud::OrgSession& session, std::string_view id,
                                                     std::stop_token stop) {
  auto path = publication_path(id);
  // This is a success holding nothing, not an error, so a caller has to test both the result and
  // the optional inside it.
  if (!path) return std::optional<Publication>{};
  return cloud::get_org_json_or_none<Publication>(session, *path, stop);
}

Result<Publication> post_publication_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop) {
  return cloud::post_org_json<Publication>(session, area_path, std::move(body), stop);
}

std::expected<Publication, CloudError> request_publication(const cloud::OrgSession& session, Method method,
                                                           std::string_view area_path,
                                                           std::optional<plovern_core::json::Json> body,
                                                           std::stop_token stop) {
  return cloud::request_org_json<Publication>(session, method, area_path, std::move(body), stop);
}

// The id is escaped as one segment: "p/1" gives "/publications/p%2F1".
std::optional<std::string> publication_path(std::string_view id, std::string_view under) {
  auto path = cloud::PathBuilder().word("publications").id(id);
  if (!under.empty()) path.word(under);
  return path.build();
}

// Either id can make the result none. "p/1" with "m 1" gives "/publications/p%2F1/media/m%201".
std::optional<std::string> medium_path(std::string_view id, std::string_view media_id) {
  return cloud::PathBuilder().word("publications").id(id).word("media").id(media_id).build();
}

// `reads`, `requests` and the outcomes share one index: the publication, when named, is 0 and the
// assets follow. With a publication and two assets the indexes are 0, 1 and 2; with two assets
// alone they are 0 and 1.
Result<CheckReads> read_for_check(const cloud::OrgSession& session,
                                  const std::optional<std::string>& publication_id,
                                  const std::optional<std::vector<std::string>>& asset_ids,
                                  std::stop_token stop) {
  CheckReads got;
  std::vector<CheckRead> reads;
  if (publication_id) {
    auto path = publication_path(*publication_id);
    if (!path) return std::unexpected(std::string(no_publication));
    reads.push_back({std::move(*path), no_publication});
  }
  // No list and an empty list both add no reads.
  for (const auto& id : asset_ids.value_or(std::vector<std::string>{})) {
    auto path = cloud::PathBuilder().word("assets").id(id).build();
    if (!path) return std::unexpected(std::string(no_asset));
    reads.push_back({std::move(*path), no_asset});
  }
  // Nothing was asked for, so the empty answer succeeds without touching the connection.
  if (reads.empty()) return got;

  std::vector<cloud::CloudRequest> requests;
  requests.reserve(reads.size());
  for (const auto& read : reads) {
    auto path = cloud::org_path(session.org, read.area_path);
    if (!path) return std::unexpected(cloud::detail::unusable_org().text);
    requests.push_back(cloud::CloudRequest{
        .body = std::nullopt, .method = Method::get, .path = std::move(*path), .token = session.token});
  }
  auto& conn = session.client->connection();
  const auto start = conn.now();
  auto answers = cloud::fan_out(conn, requests, {.join = cloud::Join::first_failure}, stop);
  // The index picks the wording of a 404, so it must be the failed read's own. Other errors go
  // through the sign-out check, with the token that was sent.
  auto failed = [&](std::size_t at, CloudError error) -> Result<CheckReads> {
    if (error.kind == cloud::CloudErrorKind::not_found)
      return std::unexpected(std::string(reads[at].missing));
    return cloud::forget_session_if_signed_out(
        *session.client, session.token,
        std::expected<CheckReads, CloudError>(std::unexpected(std::move(error))));
  };
  // Must come before the loop below: the reads stopped after a failure may hold errors of their
  // own, and going by position could report one of those instead of the cause.
  if (answers.first_failure)
    return failed(*answers.first_failure, answers.outcomes[*answers.first_failure].error());

  std::size_t at = 0;
  if (publication_id) {
    auto& outcome = answers.outcomes[at];
    if (!outcome) return failed(at, outcome.error());
    auto read = cloud::read_answer<Publication>(conn, Method::get, requests[at].path, start, *outcome);
    if (!read) return failed(at, read.error());
    got.publication = std::move(*read);
    // Moves past the publication, so that the loop starts at the first asset.
    ++at;
  }
  // Walks by index, not by arrival, which keeps the assets in the order of the caller's list.
  for (; at < reads.size(); ++at) {
    auto& outcome = answers.outcomes[at];
    if (!outcome) return failed(at, outcome.error());
    auto read = cloud::read_answer<Asset>(conn, Method::get, requests[at].path, start, *outcome);
    if (!read) return failed(at, read.error());
    got.assets.push_back(std::move(*read));
  }
  return got;
}

}  // namespace plovern_lib::remote::publications
