// The tools of the page the extension's panel sends. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool page_tools_rows[] = {
    planned("read_page"),
    planned("read_page_text"),
    planned("list_page_links"),
    planned("grep_page"),
    planned("read_page_html"),
};
// clang-format on
const ToolTable page_tools{page_tools_rows};

}  // namespace plovern_lib::mcp
