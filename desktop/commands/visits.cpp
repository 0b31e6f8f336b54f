// The visits view: the member's LinkedIn profile views against their plan's
// limits, another member's for an admin, and the plan.

#include "desktop/commands/rows.h"
#include "desktop/state/visits.h"

namespace plovern_lib::commands {

namespace {
constexpr Command visit_rows[] = {
    command<&state::fetch_my_visit_counts>("count_visits"),
    command<&state::fetch_member_visit_counts>("count_member_visits", "memberId"),
    command<&state::save_linkedin_plan>("set_linkedin_plan", "plan"),
};
}  // namespace

Table visit_commands() {
  return visit_rows;
}

}  // namespace plovern_lib::commands
