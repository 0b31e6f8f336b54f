#pragma once

// A pull request's diffs on the cloud server: reading one, starting one, the
// files it reads and the files a member marked viewed. The differ shares
// take_diff_answer for the answers of its own requests.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/result.h"
#include "diffs/diff.h"
#include "json/json.h"

namespace plovern_lib::remote::diffs {

using plovern_core::diffs::Diff;
using plovern_core::diffs::Snapshot;
using plovern_core::diffs::Viewed;

std::expected<Diff, cloud::CloudError> request_diff(const cloud::OrgSession& session, cloud::Method method,
                                                    std::string_view path,
                                                    std::optional<plovern_core::json::Json> body = std::nullopt,
                                                    std::stop_token stop = {});
std::expected<Viewed, cloud::CloudError> request_diff_views(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});
// GET /diffs/{id}/files: the snapshot, none for a 404 (the session stays),
// or the error's sentence (a 401 forgets the session first).
Result<std::optional<Snapshot>> request_diff_snapshot(const cloud::OrgSession& session, std::string_view id,
                                                      std::stop_token stop = {});
// The diff, or the error's sentence (a 401 forgets the session first).
Result<Diff> take_diff_answer(const cloud::OrgSession& session, std::expected<Diff, cloud::CloudError> outcome);
Result<Viewed> take_list_answer(const cloud::OrgSession& session, std::expected<Viewed, cloud::CloudError> outcome);

// The paths of the area; none for an id that cannot be a path segment.
std::optional<std::string> diff_path(std::string_view id);
std::optional<std::string> diff_views_path(std::string_view id);
std::optional<std::string> pull_diffs_path(std::string_view repository_id, std::uint32_t number);
std::optional<std::string> pull_files_path(std::string_view repository_id, std::uint32_t number);
// "/repositories/{id}/contents?path=…&ref=…", both values always written.
std::optional<std::string> repository_content_path(std::string_view repository_id, std::string_view path,
                                                   std::string_view commit);

// {"paths": [...], "viewed": bool}, the paths as given.
plovern_core::json::Json views_body(const std::vector<std::string>& paths, bool viewed);

}  // namespace plovern_lib::remote::diffs
