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
#include "desktop/state/drafting.h"
#include "json/describe.h"
#include "strategy/brief.h"
#include "strategy/lint.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state::strategy {

namespace org = plovern_core::strategy::org;
namespace member = plovern_core::strategy::member;

// Whole parts of the org's strategy to replace; a part without a value stays.
struct StrategyChange {
  std::optional<org::Positioning> positioning;
  std::optional<std::vector<org::Audience>> audiences;
  std::optional<org::Messaging> messaging;
  std::optional<std::vector<plovern_core::strategy::pillars::Pillar>> pillars;
  std::optional<plovern_core::strategy::voice::Voice> voice;
  std::optional<plovern_core::strategy::style::Style> style;
  std::optional<std::vector<plovern_core::strategy::examples::Example>> examples;
  std::optional<std::vector<org::Goal>> goals;
  std::optional<std::vector<org::ChannelNote>> channels;
  std::optional<std::vector<std::string>> design_system;
  bool operator==(const StrategyChange&) const = default;
};

// Whole parts of the member's own strategy; an empty role or instructions
// (once trimmed) clears it.
struct OwnStrategyChange {
  std::optional<std::string> role;
  std::optional<std::vector<std::string>> expertise;
  std::optional<std::vector<member::Fact>> facts;
  std::optional<std::vector<member::Aim>> goals;
  std::optional<std::vector<member::Pick>> org_pillars;
  std::optional<std::vector<plovern_core::strategy::pillars::Pillar>> pillars;
  std::optional<plovern_core::strategy::voice::Voice> voice;
  std::optional<plovern_core::strategy::style::Style> style;
  std::optional<std::vector<plovern_core::strategy::examples::Example>> examples;
  std::optional<std::string> instructions;
  bool operator==(const OwnStrategyChange&) const = default;
};

}  // namespace plovern_lib::state::strategy

namespace plovern_core::json {

template <>
inline constexpr auto description<plovern_lib::state::strategy::StrategyChange> = [] {
  using T = plovern_lib::state::strategy::StrategyChange;
  return record<T>(
      "plovern_lib::state::strategy::StrategyChange", closed,
      "A change to the org's strategy, part by part: each part given replaces the one it had, each\n"
      "left out stays. In JSON, a new tone and nothing else:\n"
      "`{ \"voice\": { \"traits\": [ \u2026 ], \"tone\": { \"serious\": 1 }, \"situations\": [] } }`.",
      field("positioning", &T::positioning, defaulted), field("audiences", &T::audiences, defaulted),
      field("messaging", &T::messaging, defaulted), field("pillars", &T::pillars, defaulted),
      field("voice", &T::voice, defaulted), field("style", &T::style, defaulted),
      field("examples", &T::examples, defaulted), field("goals", &T::goals, defaulted),
      field("channels", &T::channels, defaulted), field("designSystem", &T::design_system, defaulted));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::strategy::StrategyChange);

template <>
inline constexpr auto description<plovern_lib::state::strategy::OwnStrategyChange> = [] {
  using T = plovern_lib::state::strategy::OwnStrategyChange;
  return record<T>(
      "plovern_lib::state::strategy::OwnStrategyChange", closed,
      "A change to the member's own strategy, part by part, as [`StrategyChange`]; an empty `role`\n"
      "or `instructions` clears it.",
      field("role", &T::role, defaulted), field("expertise", &T::expertise, defaulted),
      field("facts", &T::facts, defaulted), field("goals", &T::goals, defaulted),
      field("orgPillars", &T::org_pillars, defaulted), field("pillars", &T::pillars, defaulted),
      field("voice", &T::voice, defaulted), field("style", &T::style, defaulted),
      field("examples", &T::examples, defaulted), field("instructions", &T::instructions, defaulted));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::strategy::OwnStrategyChange);

}  // namespace plovern_core::json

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

// ---------------------------------------------------------------- draft edits
// Each reads the draft (or, with nothing drafted, what is published), changes
// it in memory and stores it whole as the draft, holding the draft from the
// read to the store; a refused change stores nothing. None of them publishes.

// The strategy an edit starts from: the draft's, else the published one.
Result<OrgStrategyRecord> load_org_draft_or_strategy(AppState& state, std::stop_token stop = {});
Result<OwnStrategyRecord> load_own_draft_or_strategy(AppState& state, std::stop_token stop = {});

Result<std::optional<remote::OrgDraft>> update_strategy_draft(AppState& state, strategy::StrategyChange change,
                                                               std::stop_token stop = {});
Result<std::optional<remote::OwnDraft>> update_own_strategy_draft(AppState& state,
                                                                   strategy::OwnStrategyChange change,
                                                                   std::stop_token stop = {});

Result<std::optional<remote::OrgDraft>> set_org_strategy_item(AppState& state, drafting::OrgItem item,
                                                               std::optional<std::uint64_t> at,
                                                               std::stop_token stop = {});
Result<std::optional<remote::OrgDraft>> remove_org_strategy_item(AppState& state, drafting::OrgList list,
                                                                  std::uint64_t at, std::stop_token stop = {});
Result<std::optional<remote::OwnDraft>> set_own_strategy_item(AppState& state, drafting::MemberItem item,
                                                               std::optional<std::uint64_t> at,
                                                               std::stop_token stop = {});
Result<std::optional<remote::OwnDraft>> remove_own_strategy_item(AppState& state, drafting::MemberList list,
                                                                  std::uint64_t at, std::stop_token stop = {});

}  // namespace plovern_lib::state
