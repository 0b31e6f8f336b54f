/*
 * Turns calls about diffs into org requests in two stages. The path functions build a path or give
 * none, and request_diff and request_diff_views send to it and return the raw CloudError. A caller
 * can then act on the error's kind before take_diff_answer or take_list_answer reduces it to a
 * sentence. request_diff_snapshot runs both stages itself.
 */
#include "desktop/remote/diffs.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/worded.h"

namespace plovern_lib::remote::diffs {

using cloud::CloudError;
using cloud::PathBuilder;
using plovern_core::json::Json;

namespace {

// Returns the builder unfinished so that each caller adds its last word. A refused repository id
// shows only at build(): number 7 of "r1" with "diffs" gives "/repositories/r1/pulls/7/diffs", an
// unusable id gives none.
PathBuilder pull(std::string_view repository_id, std::uint32_t number) {
  PathBuilder path;
  path.word("repositories").id(repository_id).word("pulls").word(std::to_string(number));
  return path;
}

}  // namespace

std::expected<Diff, CloudError> request_diff(const cloud::OrgSession& session, cloud::Method method,
                                             std::string_view path, std::optional<Json> body,
                                             std::stop_token stop) {
  return cloud::request_org_json<Diff>(session, method, path, std::move(body), stop);
}

std::expected<Viewed, CloudError> request_diff_views(const cloud::OrgSession& session, cloud::Method method,
                                                     std::string_view path, std::optional<Json> body,
                                                     std::stop_token stop) {
  return cloud::request_org_json<Viewed>(session, method, path, std::move(body), stop);
}

Result<std::optional<Snapshot>> request_diff_snapshot(const cloud::OrgSession& session, std::string_view id,
                                                      std::stop_token stop) {
  auto path = PathBuilder().word("diffs").id(id).word("files").build();
  // An id that can't be in a path can't name a diff either, so it answers as a 404 does, without a
  // request.
  if (!path) return std::optional<Snapshot>{};
  auto outcome = cloud::request_org_json<Snapshot>(session, cloud::Method::get, *path, std::nullopt, stop);
  // Must come before take_answer, whose error is only a sentence: after it, a missing diff could
  // no longer be told from other failures.
  if (!outcome && outcome.error().kind == cloud::CloudErrorKind::not_found) return std::optional<Snapshot>{};
  auto snapshot = take_answer(session, std::move(outcome));
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  return std::optional<Snapshot>(std::move(*snapshot));
}

Result<Diff> take_diff_answer(const cloud::OrgSession& session, std::expected<Diff, CloudError> outcome) {
  return take_answer(session, std::move(outcome));
}

Result<Viewed> take_list_answer(const cloud::OrgSession& session, std::expected<Viewed, CloudError> outcome) {
  return take_answer(session, std::move(outcome));
}

std::optional<std::string> diff_path(std::string_view id) {
  return PathBuilder().word("diffs").id(id).build();
}

std::optional<std::string> diff_views_path(std::string_view id) {
  return PathBuilder().word("diffs").id(id).word("views").build();
}

std::optional<std::string> pull_diffs_path(std::string_view repository_id, std::uint32_t number) {
  return pull(repository_id, number).word("diffs").build();
}

std::optional<std::string> pull_files_path(std::string_view repository_id, std::uint32_t number) {
  return pull(repository_id, number).word("files").build();
}

// The file's path travels as a query value because it may contain slashes, which would split it
// into several segments. Only the repository id can be refused as a segment.
std::optional<std::string> repository_content_path(std::string_view repository_id, std::string_view path,
                                                   std::string_view commit) {
  return PathBuilder()
      .word("repositories")
      .id(repository_id)
      .word("contents")
      .query("path", std::string(path))
      .query("ref", std::string(commit))
      .build();
}

// One flag covers the whole list, so marking some files and unmarking others takes two bodies.
Json views_body(const std::vector<std::string>& paths, bool viewed) {
  Json body = Json::object();
  body["paths"] = paths;
  body["viewed"] = viewed;
  return body;
}

}  // namespace plovern_lib::remote::diffs
