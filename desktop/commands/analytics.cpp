// The window's four analytics views: costs, engagement, coverage and usage.

#include "desktop/state/analytics.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command analytics_rows[] = {
    command<&state::usage>("usage", "days"),
    command<&state::coverage>("coverage", "days"),
    command<&state::analytics>("analytics", "days"),
    command<&state::costs>("costs"),
};
}  // namespace

Table analytics_commands() {
  return analytics_rows;
}

}  // namespace plovern_lib::commands
