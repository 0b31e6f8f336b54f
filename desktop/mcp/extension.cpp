// The tools of the Chrome extension and of profile research. Their operations
// are not in this build yet, so each row is a placeholder that keeps the name
// listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool extension_tools_rows[] = {
    planned("research_profile"),
    planned("download_chrome_extension"),
    runs_signed_out(planned("check_extension")),
};
// clang-format on
const ToolTable extension_tools{extension_tools_rows};

}  // namespace plovern_lib::mcp
