// The knowledge screen: what the AI engine knows of the user, the links and
// files kept for it and the user's folders it reads. The three commands
// that open a dialog first stay in later.cpp until the shells' dialogs take
// several files, a folder and a save path.

#include "desktop/commands/rows.h"
#include "desktop/state/knowledge.h"

namespace plovern_lib::commands {

namespace {
constexpr Command knowledge_rows[] = {
    command<&state::knowledge_view>("knowledge"),
    command<&state::add_knowledge_link>("add_link", "url"),
    command<&state::refresh_knowledge_link>("refresh_link", "id"),
    command<&state::delete_link_and_page>("remove_link", "id"),
    command<&state::delete_knowledge_file>("remove_knowledge_file", "name"),
    command<&state::forget_knowledge_folder>("remove_knowledge_folder", "path"),
};
}  // namespace

Table knowledge_commands() {
  return knowledge_rows;
}

}  // namespace plovern_lib::commands
