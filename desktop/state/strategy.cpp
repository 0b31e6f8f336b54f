#include "desktop/state/strategy.h"

#include <algorithm>

#include "desktop/state/app_state.h"
#include "desktop/state/strategy_sides.h"
#include "desktop/tasks/joins.h"

namespace plovern_lib::state {

namespace brief = plovern_core::strategy::brief;
namespace lint = plovern_core::strategy::lint;

Result<remote::OwnStrategy> member_strategy(AppState& state, std::string_view member_id,
                                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_member_strategy(*session, member_id, stop);
}

Result<remote::OrgStrategy> load_org_strategy(AppState& state, std::stop_token stop) {
  return sides::load_published<sides::Org>(state, stop);
}
Result<remote::OwnStrategy> load_own_strategy(AppState& state, std::stop_token stop) {
  return sides::load_published<sides::Own>(state, stop);
}

Result<std::optional<remote::OrgDraft>> load_org_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::load_draft<sides::Org>(state, stop);
}
Result<std::optional<remote::OwnDraft>> load_own_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::load_draft<sides::Own>(state, stop);
}

Result<std::optional<remote::OrgDraft>> store_org_strategy_draft(AppState& state, const OrgStrategyRecord& strategy,
                                                                  std::stop_token stop) {
  return sides::store_draft<sides::Org>(state, strategy, stop);
}
Result<std::optional<remote::OwnDraft>> store_own_strategy_draft(AppState& state, const OwnStrategyRecord& strategy,
                                                                  std::stop_token stop) {
  return sides::store_draft<sides::Own>(state, strategy, stop);
}

Result<void> clear_org_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::clear_draft<sides::Org>(state, stop);
}
Result<void> clear_own_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::clear_draft<sides::Own>(state, stop);
}

Result<remote::OrgStrategy> store_org_strategy(AppState& state, const OrgStrategyRecord& strategy,
                                               std::stop_token stop) {
  return sides::store_published<sides::Org>(state, strategy, stop);
}
Result<remote::OwnStrategy> store_own_strategy(AppState& state, const OwnStrategyRecord& strategy,
                                               std::stop_token stop) {
  return sides::store_published<sides::Own>(state, strategy, stop);
}

Result<remote::OrgStrategy> publish_org_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::publish<sides::Org>(state, stop);
}
Result<remote::OwnStrategy> publish_own_strategy_draft(AppState& state, std::stop_token stop) {
  return sides::publish<sides::Own>(state, stop);
}

Result<remote::OrgHistory> list_org_strategy_versions(AppState& state, const std::optional<std::string>& from,
                                                      std::uint32_t limit, std::stop_token stop) {
  return sides::list_versions<sides::Org>(state, from, limit, stop);
}
Result<remote::OwnHistory> list_own_strategy_versions(AppState& state, const std::optional<std::string>& from,
                                                      std::uint32_t limit, std::stop_token stop) {
  return sides::list_versions<sides::Own>(state, from, limit, stop);
}

Result<void> remove_org_strategy_version(AppState& state, std::string_view id, std::stop_token stop) {
  return sides::remove_version<sides::Org>(state, id, stop);
}
Result<void> remove_own_strategy_version(AppState& state, std::string_view id, std::stop_token stop) {
  return sides::remove_version<sides::Own>(state, id, stop);
}

Result<brief::Brief> load_both_strategies(AppState& state, brief::Task task, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Both reads run to their end, whichever fails first.
  auto [org, own] = tasks::wait_all([&] { return remote::fetch_org_strategy(*session, stop); },
                                    [&] { return remote::fetch_own_strategy(*session, stop); });
  if (!org) return std::unexpected(std::move(org.error()));
  if (!own) return std::unexpected(std::move(own.error()));
  return brief::make_brief(org->strategy, own->strategy, task);
}

Result<std::vector<lint::Finding>> check_text_against_brief(AppState& state, std::string_view text,
                                                            brief::Task task, std::stop_token stop) {
  auto made = load_both_strategies(state, task, stop);
  if (!made) return std::unexpected(std::move(made.error()));
  return lint::lint_text(text, *made);
}

}  // namespace plovern_lib::state
