// The activity feed: a page at a time, and its counts by importance.

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command rows[] = {
    // The feed's reads and records come with the review feed.
    not_built("feed", "query"),
    not_built("count_feed", "kind", "leadIds"),
};
}  // namespace

Table feed_commands() {
  return rows;
}

}  // namespace plovern_lib::commands
