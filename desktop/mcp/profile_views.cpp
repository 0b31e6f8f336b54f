// The tools of the profile views the extension records and of who viewed the
// user's profile. Their operations are not in this build yet, so each row is a
// placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool profile_view_tools_rows[] = {
    planned("record_profile_views"),
    planned("profile_viewers"),
    planned("list_profile_views"),
};
// clang-format on
const ToolTable profile_view_tools{profile_view_tools_rows};

}  // namespace plovern_lib::mcp
