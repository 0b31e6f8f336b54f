// The one list of the window commands' area tables. A new area adds its file
// beside these and one line here.

#include <array>

#include "desktop/commands/table.h"

namespace plovern_lib::commands {

Table at_once_commands();
Table account_commands();
Table monitor_commands();
Table feed_commands();
Table review_commands();
Table knowledge_commands();
Table later_commands();

std::span<const Table> area_tables() {
  static const std::array<Table, 7> tables = {
      at_once_commands(), account_commands(), monitor_commands(),
      feed_commands(),    review_commands(),  knowledge_commands(), later_commands(),
  };
  return tables;
}

}  // namespace plovern_lib::commands
