#pragma once

// The organisation's stage rule with its preview, the members' marks on
// leads, one lead's stage, connection readings and the member's warm leads to
// connect with. The server decides every stage; nothing here is kept.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/leads/search.h"
#include "desktop/remote/stages.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

using plovern_core::ids::LeadId;
using plovern_core::stages::mark::Mark;
using plovern_core::stages::rule::StageRule;

// Leads one mark call names at most (and at least one).
inline constexpr std::size_t max_marked_leads = 100;
// Readings one request carries at most.
inline constexpr std::size_t readings_chunk = 100;

// The org settings' rule; settings that name none give StageRule::DEFAULT.
Result<StageRule> load_stage_rule(AppState& state, std::stop_token stop = {});
// PUT /settings with {"stageRule": rule}; tells settings, then leads.
Result<void> save_stage_rule(AppState& state, const StageRule& rule, std::stop_token stop = {});
// What the rule would do, against the saved one; changes nothing.
Result<remote::stages::StagePreview> fetch_stage_preview(AppState& state, const StageRule& rule,
                                                         std::stop_token stop = {});

// One request per lead, all through the fan-out; once any went out the
// leads snapshot is dropped and leads told, whatever the outcome, and then
// the first failure in the ids' order answers.
Result<void> mark_leads(AppState& state, const std::vector<LeadId>& lead_ids, Mark mark,
                        std::stop_token stop = {});
Result<void> clear_marks_of_leads(AppState& state, const std::vector<LeadId>& lead_ids, Mark mark,
                                  std::stop_token stop = {});

// The signed-in member's warm leads in run order, 50 a page from `cursor`.
Result<search::Page> list_warm_leads_to_connect(AppState& state, const std::optional<std::string>& cursor,
                                                std::stop_token stop = {});

Result<remote::stages::LeadStage> fetch_lead_stage(AppState& state, const LeadId& lead_id,
                                                   std::stop_token stop = {});

// The readings 100 a request, one request after the other: how many were of
// the org's leads. A failing chunk answers its sentence and tells nothing,
// but drops the leads snapshot once a request went out.
Result<std::uint64_t> send_connection_readings(AppState& state,
                                               const std::vector<remote::stages::ConnectionReading>& readings,
                                               std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
