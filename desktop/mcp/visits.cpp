// The visit tools: the extension's page loads recorded, and the member's
// profile views counted against their LinkedIn plan, which an agent may set.
#include "desktop/mcp/visits.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/visits.h"
#include "json/record.h"

namespace plovern_core::json {
// The header declares these codecs next to the records' descriptions; their definitions stand here
// once, so other files can include the header without repeating them.
PLOVERN_JSON_CODEC(plovern_lib::mcp::VisitsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::MemberArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::LinkedinPlanArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RecordedVisits);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using plovern_core::visits::MemberVisits;

// Checks the size, then leaves the sending to the state. An empty list is not refused: it answers
// 0 recorded.
Result<RecordedVisits> record_visits(AppState& state, const VisitsArgs& args, std::stop_token stop) {
  // The bound itself passes and one more is refused: 500 visits go on, 501 end here. The check
  // stands before the send, so a list that is too long is refused whole, with none of its visits
  // recorded.
  if (args.visits.size() > visits_per_call)
    return std::unexpected(fmt::format("send at most {} visits at once", visits_per_call));
  // The value is how many visits were new, not how many were sent. On failure the state's own
  // sentence is passed on as it came.
  auto recorded = state::send_visits(state, args.visits, stop);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return RecordedVisits{*recorded};
}
// Only unpacks the member's id for the state's read. The row of count_visits needs no such step,
// as that read takes no arguments and stands in the table itself. Who may ask is not checked here:
// a refusal comes back as the read's error.
Result<MemberVisits> count_member_visits(AppState& state, const MemberArgs& args, std::stop_token stop) {
  return state::fetch_member_visit_counts(state, args.member_id, stop);
}
// Hands the plan on as it came, an empty one included, since that is how a plan is forgotten. The
// answer is a fixed sentence, so what the save returns is used only to see whether it failed.
Result<Done> set_linkedin_plan(AppState& state, const LinkedinPlanArgs& args, std::stop_token stop) {
  auto saved = state::save_linkedin_plan(state, args.plan, stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return Done{"Saved."};
}

}  // namespace

// clang-format off
const Tool visit_tools_rows[] = {
    tool<VisitsArgs, RecordedVisits, &record_visits>("record_visits", "Records the LinkedIn pages the user's account viewed, as the Chrome extension saw each load: its address, `source` (`plovern` for a page the extension opened for Plovern, with its `origin`, `panel`, `window` or `agent`; `own` for the user's browsing), when it loaded, and an id the extension made, so a visit sent twice is recorded once. The user's own profile, pages off LinkedIn, and their own browsing while they don't count it, are left out. Returns how many were new. For the Chrome extension."),
    tool<MemberVisits, &state::fetch_my_visit_counts>("count_visits", "How many LinkedIn profiles the user's account viewed in the last day, week and month (`profiles`: from `plovern`, the pages Plovern opened, and `own`, their browsing), against the limits of their LinkedIn plan (`plan`, null for none picked, which counts as `free`; `limits`, fixed by plan: free 60, 300, 1,000; premium 200, 1,000, 3,400; sales-navigator 400, 2,000, 6,800), with each period's `levels` (`calm`, `near` from 80%, `over` from 100%) and the `worst`; `byKind`, every kind of page (profiles, posts, companies, people searches, the feed, messages, other) by source; and `days`, the last 30 days' profiles in the user's time zone. LinkedIn warns accounts that view too many profiles: check this before suggesting the user open more."),
    tool<MemberArgs, MemberVisits, &count_member_visits>("count_member_visits", "The same counts as count_visits, for another member of the org (by `memberId`, as list_org_members gives it): counts only, never the pages they viewed. Only an org's admins can."),
    tool<LinkedinPlanArgs, Done, &set_linkedin_plan>("set_linkedin_plan", "Sets the user's LinkedIn subscription (`free`, `premium` or `sales-navigator`), which sets the limits their profile views are weighed against; null forgets it, which weighs them as `free`, the safest. Only when the user says which plan they are on."),
};
// clang-format on
const ToolTable visit_tools{visit_tools_rows};

}  // namespace plovern_lib::mcp
