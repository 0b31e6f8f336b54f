// The strategy tools: the org's strategy and the user's own, as published and
// as drafted, their versions, the brief of a writing task and the check of a
// text against it. Each awaits the strategy operations; none checks a role.
#include "desktop/mcp/strategy.h"

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/drafting_codec.h"
#include "desktop/state/strategy.h"
#include "json/record.h"

namespace plovern_core::json {
// Each line pairs with a PLOVERN_JSON_CODEC_DECLARE in strategy.h, so a record added there needs
// its line here too. Drafted is a template and is therefore listed once for each strategy type it
// carries. Inside this namespace the plain strategy:: means plovern_core::strategy, which is why
// the tools' own records are spelled out from plovern_lib.
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::Drafted<strategy::org::Strategy>);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::Drafted<strategy::member::MemberStrategy>);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::DeletedVersion);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::Checked);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::BriefArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::CheckTextArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::VersionsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::VersionArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::MemberStrategyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::SetOrgItemArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::SetMemberItemArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::RemoveOrgItemArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::strategy::RemoveMemberItemArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using namespace strategy;
using OrgStrategy = remote::OrgStrategy;
using OwnStrategy = remote::OwnStrategy;
using OrgDrafted = Drafted<state::OrgStrategyRecord>;
using OwnDrafted = Drafted<state::OwnStrategyRecord>;
using plovern_core::strategy::brief::Brief;

// Turns a draft operation's result into the tool's answer. S appears only in the return type and
// cannot be deduced, so callers name both types. There are three outcomes: an error is passed on,
// a draft is wrapped, and an empty optional becomes a Drafted without a draft, which is a success
// and not an error.
template <class D, class S>
Result<Drafted<S>> drafted_answer(Result<std::optional<D>> draft) {
  if (!draft) return std::unexpected(std::move(draft.error()));
  return Drafted<S>{std::move(*draft)};
}
// Answers a discard with an empty Drafted, the same shape the draft readers give when nothing is
// drafted. A Result<void> says nothing about the strategy type, so the caller has to name S.
template <class S>
Result<Drafted<S>> discarded_answer(Result<void> cleared) {
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  return Drafted<S>{};
}
// The operation returns no value, so the id in the answer is the caller's own, copied from the
// arguments. It is given back only after the removal succeeded.
Result<DeletedVersion> deleted_answer(Result<void> removed, const std::string& id) {
  if (!removed) return std::unexpected(std::move(removed.error()));
  return DeletedVersion{id};
}

// No draft is a normal answer here: drafted_answer turns the empty optional into {"draft":null},
// and only a failed load becomes an error.
Result<OrgDrafted> get_org_draft(AppState& state, std::stop_token stop) {
  return drafted_answer<remote::OrgDraft, state::OrgStrategyRecord>(state::load_org_strategy_draft(state, stop));
}
// The same path as get_org_draft, but over the user's own draft and with the own-strategy types.
Result<OwnDrafted> get_own_draft(AppState& state, std::stop_token stop) {
  return drafted_answer<remote::OwnDraft, state::OwnStrategyRecord>(state::load_own_strategy_draft(state, stop));
}
// The change record is itself the tool's argument record, so it goes through without unpacking.
// The answer carries the draft as it stands after the update, or none when the update leaves
// nothing that differs from the published strategy.
Result<OrgDrafted> update_org_draft(AppState& state, const state::strategy::StrategyChange& change,
                                    std::stop_token stop) {
  return drafted_answer<remote::OrgDraft, state::OrgStrategyRecord>(state::update_strategy_draft(state, change, stop));
}
// Counterpart of update_org_draft for the user's own strategy, with a change type of its own
// because the two strategies have different fields.
Result<OwnDrafted> update_own_draft(AppState& state, const state::strategy::OwnStrategyChange& change,
                                    std::stop_token stop) {
  return drafted_answer<remote::OwnDraft, state::OwnStrategyRecord>(
      state::update_own_strategy_draft(state, change, stop));
}
// An absent position is passed on as an empty optional and not replaced by 0, since 0 would mean
// the first place in the list. Choosing the place, and refusing one outside the list, is left to
// the state operation.
Result<OrgDrafted> set_org_item(AppState& state, const SetOrgItemArgs& args, std::stop_token stop) {
  return drafted_answer<remote::OrgDraft, state::OrgStrategyRecord>(
      state::set_org_strategy_item(state, args.item, args.at, stop));
}
// Unlike in set_org_item the position is a plain number, because a removal has to say which entry
// goes. The range check belongs to the operation, which knows the draft's length.
Result<OrgDrafted> remove_org_item(AppState& state, const RemoveOrgItemArgs& args, std::stop_token stop) {
  return drafted_answer<remote::OrgDraft, state::OrgStrategyRecord>(
      state::remove_org_strategy_item(state, args.list, args.at, stop));
}
// Takes the same optional position as set_org_item, with the item kinds of a member's strategy.
Result<OwnDrafted> set_own_item(AppState& state, const SetMemberItemArgs& args, std::stop_token stop) {
  return drafted_answer<remote::OwnDraft, state::OwnStrategyRecord>(
      state::set_own_strategy_item(state, args.item, args.at, stop));
}
// The list is a MemberList, so the lists that only the org has cannot be named here; such a call
// already fails while its arguments are read.
Result<OwnDrafted> remove_own_item(AppState& state, const RemoveMemberItemArgs& args, std::stop_token stop) {
  return drafted_answer<remote::OwnDraft, state::OwnStrategyRecord>(
      state::remove_own_strategy_item(state, args.list, args.at, stop));
}
// Clears the draft without loading it first, so discarding when nothing is drafted gives the same
// empty answer as discarding a real draft.
Result<OrgDrafted> discard_org_draft(AppState& state, std::stop_token stop) {
  return discarded_answer<state::OrgStrategyRecord>(state::clear_org_strategy_draft(state, stop));
}
// Discards the user's own draft only; the org's draft and both published strategies are left as
// they are.
Result<OwnDrafted> discard_own_draft(AppState& state, std::stop_token stop) {
  return discarded_answer<state::OwnStrategyRecord>(state::clear_own_strategy_draft(state, stop));
}
// A limit left out or given as null becomes 10. Any number that was given is passed on as it is, 0
// and 1000 included, so bounding the page size is the operation's part. An empty cursor asks for
// the first page.
Result<remote::OrgHistory> org_versions(AppState& state, const VersionsArgs& args, std::stop_token stop) {
  return state::list_org_strategy_versions(state, args.cursor, args.limit.value_or(default_versions_limit), stop);
}
// Uses the same arguments and the same default of 10 as org_versions, so the two version lists
// page alike.
Result<remote::OwnHistory> own_versions(AppState& state, const VersionsArgs& args, std::stop_token stop) {
  return state::list_own_strategy_versions(state, args.cursor, args.limit.value_or(default_versions_limit), stop);
}
// The id serves twice: it names the version to remove and is then echoed in the answer. A refusal,
// for instance for the version now published, comes back as the operation's error.
Result<DeletedVersion> delete_org_version(AppState& state, const VersionArgs& args, std::stop_token stop) {
  return deleted_answer(state::remove_org_strategy_version(state, args.version_id, stop), args.version_id);
}
// As delete_org_version, for the versions of the user's own strategy.
Result<DeletedVersion> delete_own_version(AppState& state, const VersionArgs& args, std::stop_token stop) {
  return deleted_answer(state::remove_own_strategy_version(state, args.version_id, stop), args.version_id);
}
// Any id, the user's own included, reads that member's strategy.
Result<OwnStrategy> read_member_strategy(AppState& state, const MemberStrategyArgs& args, std::stop_token stop) {
  // Both an absent memberId and a null one arrive as an empty optional and lead to the user's own
  // strategy. Both branches return the same OwnStrategy type, so the caller cannot tell from the
  // shape which was read.
  if (args.member_id) return state::member_strategy(state, *args.member_id, stop);
  return state::load_own_strategy(state, stop);
}
// One operation loads the org's strategy and the user's own and makes the brief for the task; its
// result is returned unchanged.
Result<Brief> read_brief(AppState& state, const BriefArgs& args, std::stop_token stop) {
  return state::load_both_strategies(state, args.task, stop);
}
Result<Checked> check_brief_text(AppState& state, const CheckTextArgs& args, std::stop_token stop) {
  // The task decides which brief the text is held against. An empty list of findings is a success
  // and is answered as such; an error means that the check itself could not be made.
  auto findings = state::check_text_against_brief(state, args.text, args.task, stop);
  if (!findings) return std::unexpected(std::move(findings.error()));
  return Checked{std::move(*findings)};
}

using state::strategy::OwnStrategyChange;
using state::strategy::StrategyChange;
namespace t = strategy::texts;

}  // namespace

// clang-format off
const Tool strategy_tools_rows[] = {
    tool<OrgStrategy, &state::load_org_strategy>("get_org_strategy", t::get_org_strategy),
    tool<OrgDrafted, &get_org_draft>("get_org_strategy_draft", t::get_org_strategy_draft),
    tool<StrategyChange, OrgDrafted, &update_org_draft>("update_org_strategy_draft", t::update_org_strategy_draft),
    tool<SetOrgItemArgs, OrgDrafted, &set_org_item>("set_org_strategy_item", t::set_org_strategy_item),
    tool<RemoveOrgItemArgs, OrgDrafted, &remove_org_item>("remove_org_strategy_item", t::remove_org_strategy_item),
    tool<OrgDrafted, &discard_org_draft>("discard_org_strategy_draft", t::discard_org_strategy_draft),
    tool<OrgStrategy, &state::publish_org_strategy_draft>("publish_org_strategy", t::publish_org_strategy),
    tool<VersionsArgs, remote::OrgHistory, &org_versions>("get_org_strategy_versions", t::get_org_strategy_versions),
    tool<VersionArgs, DeletedVersion, &delete_org_version>("delete_org_strategy_version", t::delete_org_strategy_version),
    tool<MemberStrategyArgs, OwnStrategy, &read_member_strategy>("get_member_strategy", t::get_member_strategy),
    tool<OwnDrafted, &get_own_draft>("get_member_strategy_draft", t::get_member_strategy_draft),
    tool<OwnStrategyChange, OwnDrafted, &update_own_draft>("update_member_strategy_draft", t::update_member_strategy_draft),
    tool<SetMemberItemArgs, OwnDrafted, &set_own_item>("set_member_strategy_item", t::set_member_strategy_item),
    tool<RemoveMemberItemArgs, OwnDrafted, &remove_own_item>("remove_member_strategy_item", t::remove_member_strategy_item),
    tool<OwnDrafted, &discard_own_draft>("discard_member_strategy_draft", t::discard_member_strategy_draft),
    tool<OwnStrategy, &state::publish_own_strategy_draft>("publish_member_strategy", t::publish_member_strategy),
    tool<VersionsArgs, remote::OwnHistory, &own_versions>("get_member_strategy_versions", t::get_member_strategy_versions),
    tool<VersionArgs, DeletedVersion, &delete_own_version>("delete_member_strategy_version", t::delete_member_strategy_version),
    tool<BriefArgs, Brief, &read_brief>("get_brief", t::get_brief),
    tool<CheckTextArgs, Checked, &check_brief_text>("check_text", t::check_text),
};
// clang-format on
const ToolTable strategy_tools{strategy_tools_rows};

}  // namespace plovern_lib::mcp
