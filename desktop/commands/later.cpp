// The rows of the parts not built yet, by the subsystem that will hold each
// body. Each answers that its part is not built; an area that lands takes
// its names out of here into its own file and adds that file to all.cpp.

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
// clang-format off
constexpr Command later_rows[] = {
    // Claude Code agent and chats
    // Command dispatch
    // General commands
    // Commands for strategy, skills and metrics
    // Commands for content, publications, references and assets
    not_built("assets", "filter", "from"),
    not_built("asset", "id"),
    not_built("asset_link", "id"),
    not_built("update_asset", "id", "change"),
    not_built("remove_asset", "id"),
    not_built("download_asset", "id"),
    not_built("refs", "filter", "from"),
    not_built("add_refs", "refs"),
    not_built("add_file_ref"),
    not_built("update_ref", "id", "change"),
    not_built("read_ref", "id", "from"),
    not_built("set_ref_note", "id", "note"),
    not_built("tag_ref", "id", "tagIds"),
    not_built("remove_ref", "id"),
};
// clang-format on
}  // namespace

Table later_commands() {
  return later_rows;
}

}  // namespace plovern_lib::commands
