// The tools of Publora keys and accounts. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool publora_tools_rows[] = {
    planned("list_publora_keys"),
    planned("add_publora_key"),
    planned("update_publora_key"),
    planned("remove_publora_key"),
    planned("sync_publora_key"),
    planned("list_publora_accounts"),
    planned("set_publora_account_owner"),
};
// clang-format on
const ToolTable publora_tools{publora_tools_rows};

}  // namespace plovern_lib::mcp
