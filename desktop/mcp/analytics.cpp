// The analytics tools: usage, coverage, engagement and costs, each awaiting
// the report operation the window's view of the same name awaits.
#include "desktop/state/analytics.h"

#include "desktop/mcp/analytics_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "json/record.h"

namespace plovern_lib::mcp {

// How many days back a report looks; the tools keep it within 1 to 365.
struct UsageArgs {
  std::uint32_t days = 0;
  bool operator==(const UsageArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::UsageArgs> = [] {
  using T = plovern_lib::mcp::UsageArgs;
  return record<T>("plovern_lib::mcp::UsageArgs", closed, "",
                   field("days", &T::days, required,
                         "How many days back, today included: 30 for the last month. At most 365."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::UsageArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::UsageArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

// The operations keep `days` within 1 to 365 themselves; these pass it on.
Result<state::Usage> get_usage(AppState& state, const UsageArgs& args, std::stop_token stop) {
  return state::usage(state, args.days, stop);
}
Result<coverage::BudgetCoverage> get_coverage(AppState& state, const UsageArgs& args, std::stop_token stop) {
  return state::coverage(state, args.days, stop);
}
Result<state::Analytics> get_analytics(AppState& state, const UsageArgs& args, std::stop_token stop) {
  return state::analytics(state, args.days, stop);
}

}  // namespace

// clang-format off
const Tool analytics_tools_rows[] = {
    tool<UsageArgs, state::Usage, &get_usage>("get_usage", analytics_texts::get_usage),
    tool<UsageArgs, coverage::BudgetCoverage, &get_coverage>("get_coverage", analytics_texts::get_coverage),
    tool<UsageArgs, state::Analytics, &get_analytics>("get_analytics", analytics_texts::get_analytics),
    tool<analytics::costs::Costs, &state::costs>("get_costs", analytics_texts::get_costs),
};
// clang-format on
const ToolTable analytics_tools{analytics_tools_rows};

}  // namespace plovern_lib::mcp
