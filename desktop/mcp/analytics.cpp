// The analytics tools: usage, coverage, engagement and costs. Their operations
// are not in this build yet, so each row is a placeholder that keeps the name
// listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool analytics_tools_rows[] = {
    planned("get_usage"),
    planned("get_coverage"),
    planned("get_analytics"),
    planned("get_costs"),
};
// clang-format on
const ToolTable analytics_tools{analytics_tools_rows};

}  // namespace plovern_lib::mcp
