// How the organisation's content did, read from Publora through the server
// at each call: a period's insights, a channel's totals, a publication's
// figures per channel.

#include "desktop/state/metrics.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command metrics_rows[] = {
    command<&state::load_publication_metrics>("publication_metrics", "id"),
    command<&state::load_channel_stats>("channel_stats", "channel"),
    command<&state::load_content_insights>("content_insights", "span"),
};
}  // namespace

Table metrics_commands() {
  return metrics_rows;
}

}  // namespace plovern_lib::commands
