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
};
// clang-format on
}  // namespace

Table later_commands() {
  return later_rows;
}

}  // namespace plovern_lib::commands
