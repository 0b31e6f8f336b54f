// The tools of GitHub repositories, layers, the token and queries. Their operations are not in this build
// yet, so each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool github_tools_rows[] = {
    planned("list_repositories"),
    planned("query_github"),
    planned("add_repository"),
    planned("update_repository"),
    planned("remove_repository"),
    planned("list_repository_layers"),
    planned("add_repository_layer"),
    planned("update_repository_layer"),
    planned("edit_repository_layer"),
    planned("remove_repository_layer"),
    planned("set_github_token"),
};
// clang-format on
const ToolTable github_tools{github_tools_rows};

}  // namespace plovern_lib::mcp
