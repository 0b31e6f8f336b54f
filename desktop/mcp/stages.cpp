// The stage tools: one lead's stage, connection readings, marks, the warm
// leads to connect with, and the org's stage rule with its preview.
#include "desktop/mcp/stages.h"

#include <fmt/format.h>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/stages_texts.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/stages.h"
#include "json/record.h"

namespace plovern_core::json {
// These lines pair with the PLOVERN_JSON_CODEC_DECLARE lines in stages.h; a new argument record
// needs one in each place.
PLOVERN_JSON_CODEC(plovern_lib::mcp::stages::StageRuleArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::stages::LeadsToConnectArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::stages::LeadMarksArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::stages::LeadStageArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::stages::ReadingsArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using namespace stages;
using remote::stages::LeadStage;
using remote::stages::RecordedReadings;
using remote::stages::StagePreview;
using StageRule = plovern_core::stages::rule::StageRule;

// Readings one call brings at most.
constexpr std::size_t max_readings = 500;

// Turns an outcome that carries no value into an answer: an error is moved through unchanged, and
// success becomes Done with `message`. The tools that change marks or the rule end here.
Result<Done> done(Result<void> outcome, const char* message) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Done{message};
}

Result<LeadStage> get_lead_stage(AppState& state, const LeadStageArgs& args, std::stop_token stop) {
  return state::fetch_lead_stage(state, args.lead_id, stop);
}
// Counts the readings before the state is called, so 500 go on and 501 are refused with nothing
// sent. An empty list is not refused at this point. The number that comes back is wrapped in a
// record, giving an answer such as {"recorded":1}.
Result<RecordedReadings> record_connections(AppState& state, const ReadingsArgs& args, std::stop_token stop) {
  if (args.readings.size() > max_readings)
    return std::unexpected(fmt::format("send at most {} readings at once", max_readings));
  auto recorded = state::send_connection_readings(state, args.readings, stop);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return RecordedReadings{*recorded};
}
// Checks no count itself: the refusal of an empty list comes back as the error of the state call
// and passes through done().
Result<Done> set_lead_marks(AppState& state, const LeadMarksArgs& args, std::stop_token stop) {
  return done(state::mark_leads(state, args.lead_ids, args.mark, stop), "Marked.");
}
// Takes the same record as set_lead_marks, so `mark` names the mark to take back.
Result<Done> clear_lead_marks(AppState& state, const LeadMarksArgs& args, std::stop_token stop) {
  return done(state::clear_marks_of_leads(state, args.lead_ids, args.mark, stop), "Taken back.");
}
// An absent cursor is handed on as it is and means the first page.
Result<search::Page> list_leads_to_connect(AppState& state, const LeadsToConnectArgs& args, std::stop_token stop) {
  return state::list_warm_leads_to_connect(state, args.cursor, stop);
}
// Shares its argument record with set_stage_rule, so a rule that was previewed can be saved with
// the very same arguments.
Result<StagePreview> preview_stage_rule(AppState& state, const StageRuleArgs& args, std::stop_token stop) {
  return state::fetch_stage_preview(state, args.stage_rule, stop);
}
// Passes the whole rule on; there is no merging here with the settings saved before.
Result<Done> set_stage_rule(AppState& state, const StageRuleArgs& args, std::stop_token stop) {
  return done(state::save_stage_rule(state, args.stage_rule, stop), "Saved.");
}

}  // namespace

// clang-format off
const Tool stage_tools_rows[] = {
    tool<LeadStageArgs, LeadStage, &get_lead_stage>("get_lead_stage", texts::get_lead_stage),
    tool<ReadingsArgs, RecordedReadings, &record_connections>("record_connections", texts::record_connections),
    tool<LeadMarksArgs, Done, &set_lead_marks>("set_lead_marks", texts::set_lead_marks),
    tool<LeadMarksArgs, Done, &clear_lead_marks>("clear_lead_marks", texts::clear_lead_marks),
    tool<LeadsToConnectArgs, search::Page, &list_leads_to_connect>("list_leads_to_connect", texts::list_leads_to_connect),
    tool<StageRule, &state::load_stage_rule>("get_stage_rule", texts::get_stage_rule),
    tool<StageRuleArgs, StagePreview, &preview_stage_rule>("preview_stage_rule", texts::preview_stage_rule),
    tool<StageRuleArgs, Done, &set_stage_rule>("set_stage_rule", texts::set_stage_rule),
};
// clang-format on
const ToolTable stage_tools{stage_tools_rows};

}  // namespace plovern_lib::mcp
