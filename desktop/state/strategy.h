#pragma once

// The organisation's strategy and the signed-in member's own: what is
// published, the one draft of each, publishing, the versions, and the check
// of a text against both. Each operation comes in twins (org, own); every
// write tells the change notifier of the strategy after the server took it.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/strategy.h"
#include "desktop/result.h"
#include "strategy/brief.h"
#include "strategy/lint.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

using OrgStrategyRecord = plovern_core::strategy::org::Strategy;
using OwnStrategyRecord = plovern_core::strategy::member::MemberStrategy;

// A member's published strategy; an id the org does not have answers "No
// member of this org has that id.".
Result<remote::OwnStrategy> member_strategy(AppState& state, std::string_view member_id,
                                            std::stop_token stop = {});

// What is published; a strategy never published is the empty one, version null.
Result<remote::OrgStrategy> load_org_strategy(AppState& state, std::stop_token stop = {});
Result<remote::OwnStrategy> load_own_strategy(AppState& state, std::stop_token stop = {});
// The draft, or none when nothing is drafted.
Result<std::optional<remote::OrgDraft>> load_org_strategy_draft(AppState& state, std::stop_token stop = {});
Result<std::optional<remote::OwnDraft>> load_own_strategy_draft(AppState& state, std::stop_token stop = {});
// Replaces the draft whole; none when the server answers that it now equals
// what is published.
Result<std::optional<remote::OrgDraft>> store_org_strategy_draft(AppState& state, const OrgStrategyRecord& strategy,
                                                                  std::stop_token stop = {});
Result<std::optional<remote::OwnDraft>> store_own_strategy_draft(AppState& state, const OwnStrategyRecord& strategy,
                                                                  std::stop_token stop = {});
// Discards the draft; nothing drafted counts as done.
Result<void> clear_org_strategy_draft(AppState& state, std::stop_token stop = {});
Result<void> clear_own_strategy_draft(AppState& state, std::stop_token stop = {});
// Publishes the strategy given as the next version.
Result<remote::OrgStrategy> store_org_strategy(AppState& state, const OrgStrategyRecord& strategy,
                                               std::stop_token stop = {});
Result<remote::OwnStrategy> store_own_strategy(AppState& state, const OwnStrategyRecord& strategy,
                                               std::stop_token stop = {});
// Publishes the draft as read (the server drops the draft).
Result<remote::OrgStrategy> publish_org_strategy_draft(AppState& state, std::stop_token stop = {});
Result<remote::OwnStrategy> publish_own_strategy_draft(AppState& state, std::stop_token stop = {});

// A page of published versions, the latest first; `limit` is held to 1..50.
Result<remote::OrgHistory> list_org_strategy_versions(AppState& state, const std::optional<std::string>& from,
                                                      std::uint32_t limit, std::stop_token stop = {});
Result<remote::OwnHistory> list_own_strategy_versions(AppState& state, const std::optional<std::string>& from,
                                                      std::uint32_t limit, std::stop_token stop = {});
// Removes one version for good.
Result<void> remove_org_strategy_version(AppState& state, std::string_view id, std::stop_token stop = {});
Result<void> remove_own_strategy_version(AppState& state, std::string_view id, std::stop_token stop = {});

// The brief of a writing task, from both published strategies read at once.
Result<plovern_core::strategy::brief::Brief> load_both_strategies(AppState& state,
                                                                  plovern_core::strategy::brief::Task task,
                                                                  std::stop_token stop = {});
// What of the text breaks the task's brief, in the lint's order.
Result<std::vector<plovern_core::strategy::lint::Finding>> check_text_against_brief(
    AppState& state, std::string_view text, plovern_core::strategy::brief::Task task,
    std::stop_token stop = {});

}  // namespace plovern_lib::state
