// The activity feed: a page at a time, and its counts by importance.

#include "desktop/commands/rows.h"
#include "desktop/state/review.h"

namespace plovern_lib::commands {

namespace {
constexpr Command feed_rows[] = {
    command<&state::window_feed>("feed", "query"),
    command<&state::count_feed>("count_feed", "kind", "leadIds"),
};
}  // namespace

Table feed_commands() {
  return feed_rows;
}

}  // namespace plovern_lib::commands
