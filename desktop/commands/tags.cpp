// The org's activity tags and what each importance level means.

#include "desktop/state/tags.h"

#include "desktop/commands/rows.h"
#include "desktop/state/settings.h"

namespace plovern_lib::commands {

namespace {
// After the function, the first text is the name the page calls and the rest are its argument
// keys, so changing one breaks each caller that still sends the old text.
constexpr Command tag_rows[] = {
    command<&state::tags>("tags"),
    command<&state::create_tag>("add_tag", "name", "description"),
    command<&state::save_tag_change>("update_tag", "id", "name", "description"),
    command<&state::delete_tag>("remove_tag", "id"),
    command<&state::save_priority_tags>("set_priority_tags", "ids"),
    command<&state::importance_levels>("importance_levels"),
    command<&state::set_importance_levels>("set_importance_levels", "levels"),
};
}  // namespace

Table tag_commands() {
  // The rows have static storage, so they outlast the call.
  return tag_rows;
}

}  // namespace plovern_lib::commands
