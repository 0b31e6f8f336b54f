// What "@" offers in the message box: the window's search over what a chat
// message can reference.

#include "desktop/commands/rows.h"
#include "desktop/state/references.h"

namespace plovern_lib::commands {

namespace {
constexpr Command rows[] = {
    command<&state::search_references>("search_references", "query", "kind", "from"),
};
}  // namespace

Table references_commands() {
  return rows;
}

}  // namespace plovern_lib::commands
