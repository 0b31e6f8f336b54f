// The knowledge screen: what the AI engine knows of the user, the links and
// files kept for it and the user's folders it reads; and the log saved to a
// file the user chooses.

#include "desktop/commands/rows.h"
#include "desktop/state/knowledge.h"
#include "desktop/state/logs.h"

namespace plovern_lib::commands {

namespace {
constexpr Command knowledge_rows[] = {
    command<&state::knowledge_view>("knowledge"),
    command<&state::add_knowledge_link>("add_link", "url"),
    command<&state::refresh_knowledge_link>("refresh_link", "id"),
    command<&state::delete_link_and_page>("remove_link", "id"),
    command<&state::delete_knowledge_file>("remove_knowledge_file", "name"),
    command<&state::forget_knowledge_folder>("remove_knowledge_folder", "path"),
    with_dialog<&state::choose_knowledge_files>("choose_knowledge_files"),
    with_dialog<&state::choose_knowledge_folder>("choose_knowledge_folder"),
    with_dialog<&state::export_logs>("export_logs"),
};
}  // namespace

Table knowledge_commands() {
  return knowledge_rows;
}

}  // namespace plovern_lib::commands
