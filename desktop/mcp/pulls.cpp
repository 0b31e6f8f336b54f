// The tools of pull requests and ordered diffs. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool pulls_tools_rows[] = {
    planned("search_pull_requests"),
    planned("list_issue_pull_requests"),
    planned("link_pull_request"),
    planned("unlink_pull_request"),
    planned("start_pull_request_diff"),
    planned("list_pull_request_diffs"),
    planned("read_diff"),
    planned("read_diff_files"),
    planned("list_viewed_diff_files"),
    planned("mark_diff_files_viewed"),
    planned("read_repository_file"),
    planned("read_diff_progress"),
    planned("list_pull_request_files"),
};
// clang-format on
const ToolTable pulls_tools{pulls_tools_rows};

}  // namespace plovern_lib::mcp
