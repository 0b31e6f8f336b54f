// The stage rule with its preview, the marks on leads, the warm leads to
// connect with, one lead's stage and connection readings.

#include "desktop/commands/rows.h"
#include "desktop/state/stages.h"

namespace plovern_lib::commands {

namespace {

constexpr Command stages_rows[] = {
    command<&state::load_stage_rule>("read_stage_rule"),
    command<&state::fetch_stage_preview>("preview_stage_rule", "stageRule"),
    command<&state::save_stage_rule>("set_stage_rule", "stageRule"),
    command<&state::mark_leads>("set_lead_marks", "leadIds", "mark"),
    command<&state::clear_marks_of_leads>("clear_lead_marks", "leadIds", "mark"),
    command<&state::list_warm_leads_to_connect>("list_leads_to_connect", "cursor"),
    command<&state::fetch_lead_stage>("read_lead_stage", "leadId"),
    command<&state::send_connection_readings>("record_connections", "readings"),
};

}  // namespace

Table stage_commands() {
  return stages_rows;
}

}  // namespace plovern_lib::commands
