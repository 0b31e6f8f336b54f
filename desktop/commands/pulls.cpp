// The pull-request screens: finding pull requests and linking them to
// issues, a pull request's files and a repository file at a commit, starting
// and reading diffs, and the member's viewed marks.

#include "desktop/commands/rows.h"
#include "desktop/state/diffs.h"
#include "desktop/state/pulls.h"

namespace plovern_lib::commands {

namespace {

// The picker reads 20 pull requests at a time.
constexpr std::uint32_t pull_page = 20;

Result<plovern_core::pulls::Pulls> search_pulls(AppState& s, remote::pulls::PullFilter filter,
                                                std::optional<std::string> cursor, std::stop_token stop) {
  return state::fetch_pull_page(s, filter, cursor, pull_page, stop);
}

constexpr Command pulls_rows[] = {
    command<&search_pulls>("search_pulls", "filter", "cursor"),
    command<&state::fetch_issue_pulls>("issue_pulls", "key"),
    command<&state::create_pull_link>("link_pull", "key", "pull"),
    command<&state::delete_pull_link>("unlink_pull", "key", "repositoryId", "number"),
    command<&state::request_diff_build>("start_diff", "repositoryId", "number"),
    command<&state::fetch_pull_diffs>("pull_diffs", "repositoryId", "number"),
    command<&state::fetch_diff>("diff", "id"),
    command<&state::fetch_diff_files>("diff_files", "id"),
    command<&state::fetch_diff_views>("diff_views", "id"),
    command<&state::save_diff_views>("mark_diff_views", "id", "paths", "viewed"),
    command<&state::fetch_repository_content>("repository_content", "repositoryId", "path", "commit"),
    command<&state::fetch_pull_files>("pull_files", "repositoryId", "number"),
};

}  // namespace

Table pulls_commands() {
  return pulls_rows;
}

}  // namespace plovern_lib::commands
