#pragma once

// A pull request's change as a member reads it: its changed files now, one
// repository file at a commit, its diffs, the files a diff reads and the
// member's viewed marks, and starting a diff for the differ.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "diffs/diff.h"

namespace plovern_lib {

class AppState;

namespace state {

Result<plovern_core::diffs::PullFiles> fetch_pull_files(AppState& state, std::string_view repository_id,
                                                        std::uint32_t number, std::stop_token stop = {});
Result<plovern_core::diffs::Content> fetch_repository_content(AppState& state, std::string_view repository_id,
                                                              std::string_view path, std::string_view commit,
                                                              std::stop_token stop = {});
Result<plovern_core::diffs::Diffs> fetch_pull_diffs(AppState& state, std::string_view repository_id,
                                                    std::uint32_t number, std::stop_token stop = {});
Result<plovern_core::diffs::Diff> fetch_diff(AppState& state, std::string_view diff_id, std::stop_token stop = {});
Result<plovern_core::diffs::Snapshot> fetch_diff_files(AppState& state, std::string_view diff_id,
                                                       std::stop_token stop = {});
Result<plovern_core::diffs::Viewed> fetch_diff_views(AppState& state, std::string_view diff_id,
                                                     std::stop_token stop = {});
// Tells no one: viewed marks are each member's own.
Result<plovern_core::diffs::Viewed> save_diff_views(AppState& state, std::string_view diff_id,
                                                    const std::vector<std::string>& paths, bool viewed,
                                                    std::stop_token stop = {});
// Tells the window of the diffs, then wakes this application's differ.
Result<plovern_core::diffs::Diff> request_diff_build(AppState& state, std::string_view repository_id,
                                                     std::uint32_t number, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
