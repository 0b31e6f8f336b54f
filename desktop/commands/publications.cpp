// The window's publications: a page or one whole, drafted, changed, files
// put in and taken off, scheduled, sent now, taken back, deleted, and a post
// checked against each platform's limits.

#include "desktop/state/publications.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command publication_rows[] = {
    command<&state::list_org_publications>("publications", "status", "span", "from"),
    command<&state::load_publication>("publication", "id"),
    command<&state::send_draft_publication>("draft_publication", "draft"),
    command<&state::change_publication>("update_publication", "id", "change"),
    command<&state::send_delete_publication>("delete_publication", "id"),
    command<&state::send_add_medium>("add_publication_medium", "id", "assetId"),
    command<&state::send_remove_medium>("remove_publication_medium", "id", "mediaId"),
    command<&state::send_schedule>("schedule_publication", "id", "at"),
    command<&state::send_publish_now>("publish_now", "id"),
    command<&state::send_unschedule>("unschedule_publication", "id"),
    command<&state::check_publication_limits>("check_publication", "asked"),
};
}  // namespace

Table publication_commands() {
  return publication_rows;
}

}  // namespace plovern_lib::commands
