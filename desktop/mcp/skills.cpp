// The tools of skills. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool skills_tools_rows[] = {
    planned("list_skills"),
    planned("use_skill"),
    planned("read_skill_file"),
    planned("create_skill"),
    planned("update_skill"),
    planned("import_skill"),
    planned("set_skill_enabled"),
    planned("remove_skill"),
};
// clang-format on
const ToolTable skills_tools{skills_tools_rows};

}  // namespace plovern_lib::mcp
