// The Strategy page: the org's strategy and the member's own, as published,
// drafted and by version, another member's, the brief of a writing task and
// the check of a text against it.

#include "desktop/commands/rows.h"
#include "desktop/state/strategy.h"

namespace plovern_lib::commands {

namespace {

// The page asks for versions twenty at a time.
constexpr std::uint32_t strategy_page_size = 20;

Result<remote::OrgHistory> org_strategy_page(AppState& state, std::optional<std::string> from,
                                             std::stop_token stop) {
  return state::list_org_strategy_versions(state, from, strategy_page_size, stop);
}
Result<remote::OwnHistory> own_strategy_page(AppState& state, std::optional<std::string> from,
                                             std::stop_token stop) {
  return state::list_own_strategy_versions(state, from, strategy_page_size, stop);
}

constexpr Command strategy_rows[] = {
    command<&state::load_org_strategy>("strategy"),
    command<&state::store_org_strategy>("save_strategy", "strategy"),
    command<&org_strategy_page>("strategy_versions", "from"),
    command<&state::remove_org_strategy_version>("delete_strategy_version", "id"),
    command<&state::load_org_strategy_draft>("strategy_draft"),
    command<&state::store_org_strategy_draft>("save_strategy_draft", "strategy"),
    command<&state::clear_org_strategy_draft>("discard_strategy_draft"),
    command<&state::load_own_strategy>("own_strategy"),
    command<&state::store_own_strategy>("save_own_strategy", "strategy"),
    command<&own_strategy_page>("own_strategy_versions", "from"),
    command<&state::remove_own_strategy_version>("delete_own_strategy_version", "id"),
    command<&state::load_own_strategy_draft>("own_strategy_draft"),
    command<&state::store_own_strategy_draft>("save_own_strategy_draft", "strategy"),
    command<&state::clear_own_strategy_draft>("discard_own_strategy_draft"),
    command<&state::member_strategy>("member_strategy", "memberId"),
    command<&state::load_both_strategies>("brief", "task"),
    command<&state::check_text_against_brief>("check_text", "text", "task"),
};

}  // namespace

Table strategy_commands() {
  return strategy_rows;
}

}  // namespace plovern_lib::commands
