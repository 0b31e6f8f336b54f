// The tools of the organisation's posting channels and their owners. Their
// operations are not in this build yet, so each row is a placeholder that keeps
// the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool channel_tools_rows[] = {
    planned("list_channels"),
    planned("set_channel_owner"),
};
// clang-format on
const ToolTable channel_tools{channel_tools_rows};

}  // namespace plovern_lib::mcp
