/*
 * Defines the plain structs that carry a strategy tool's arguments in and its answer out, and for
 * each a compile-time description of its JSON form. A call's JSON is read into an argument struct,
 * the handler passes its fields to the state operations, and the answer struct is written back as
 * JSON. The same descriptions yield the tools' schemas, so a changed key, text or required mark
 * changes both what is accepted and what is advertised. JSON keys are spelled apart from the
 * members, as with versionId for version_id. Each codec declared here needs its matching
 * definition in strategy.cpp.
 */
#pragma once

// The argument and answer records of the strategy tools. Every argument
// record refuses keys it does not name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mcp/strategy_texts.h"
#include "desktop/state/drafting.h"
#include "json/describe.h"
#include "strategy/brief.h"
#include "strategy/lint.h"
#include "strategy/versions.h"

namespace plovern_lib::mcp::strategy {

// What a tool that reads or changes a draft answers: the draft, or none.
template <class S>
struct Drafted {
  // Empty means that there is no draft, and is written as "draft":null.
  std::optional<plovern_core::strategy::versions::Draft<S>> draft;
  bool operator==(const Drafted&) const = default;
};

// Answers both delete tools, the org's and the member's, so the two share one output schema.
struct DeletedVersion {
  std::string deleted;
  bool operator==(const DeletedVersion&) const = default;
};

// Wrapped in a record because a tool's output schema is an object, not a bare array.
struct Checked {
  // Empty when the text breaks nothing; the key is still written, as "findings":[].
  std::vector<plovern_core::strategy::lint::Finding> findings;
  bool operator==(const Checked&) const = default;
};

struct BriefArgs {
  // The initial value only gives the struct a defined state. The key is required, so a call
  // without a task is refused and does not fall back to org_post.
  plovern_core::strategy::brief::Task task = plovern_core::strategy::brief::Task::org_post;
  bool operator==(const BriefArgs&) const = default;
};

// Both keys are required; the initial task is no default for callers, as in BriefArgs.
struct CheckTextArgs {
  std::string text;
  plovern_core::strategy::brief::Task task = plovern_core::strategy::brief::Task::org_post;
  bool operator==(const CheckTextArgs&) const = default;
};

// Both fields may be left out or null, so {} asks for the first page of the default size.
struct VersionsArgs {
  std::optional<std::string> cursor;
  // Unsigned, so -1 fails while the arguments are read, whereas 0 is a readable value and reaches
  // the operation.
  std::optional<std::uint32_t> limit;
  bool operator==(const VersionsArgs&) const = default;
};
// A page of versions an agent asks for without saying how many.
inline constexpr std::uint32_t default_versions_limit = 10;

// Shared by the org's and the member's delete tool, which differ only in whose versions the id is
// looked up in.
struct VersionArgs {
  std::string version_id;
  bool operator==(const VersionArgs&) const = default;
};

struct MemberStrategyArgs {
  // Empty stands for the user's own strategy.
  std::optional<std::string> member_id;
  bool operator==(const MemberStrategyArgs&) const = default;
};

// The item carries its kind along with its value, so one tool serves every org field that can be
// set item by item.
struct SetOrgItemArgs {
  state::drafting::OrgItem item;
  // Counts from 0. Empty leaves the place to the operation, which is different from 0, the first
  // entry.
  std::optional<std::uint64_t> at;
  bool operator==(const SetOrgItemArgs&) const = default;
};

// Differs from SetOrgItemArgs only in the item type, which keeps org kinds out of a member's
// strategy.
struct SetMemberItemArgs {
  state::drafting::MemberItem item;
  std::optional<std::uint64_t> at;
  bool operator==(const SetMemberItemArgs&) const = default;
};

// The initial values would point at the first alternative, but both keys are required, so no call
// removes anything by leaving a key out.
struct RemoveOrgItemArgs {
  state::drafting::OrgList list = state::drafting::OrgList::alternatives;
  std::uint64_t at = 0;
  bool operator==(const RemoveOrgItemArgs&) const = default;
};

struct RemoveMemberItemArgs {
  state::drafting::MemberList list = state::drafting::MemberList::expertise;
  // Not optional, unlike the position when setting an item: a removal needs an exact place.
  std::uint64_t at = 0;
  bool operator==(const RemoveMemberItemArgs&) const = default;
};

}  // namespace plovern_lib::mcp::strategy

namespace plovern_core::json {
namespace strategy_tools_ = plovern_lib::mcp::strategy;

// A partial specialization, so one description covers Drafted for every S. The record name does
// not mention S either; the schemas differ only through the draft type they refer to.
template <class S>
inline constexpr auto description<strategy_tools_::Drafted<S>> = record<strategy_tools_::Drafted<S>>(
    "plovern_lib::mcp::strategy::Drafted", closed, strategy_tools_::texts::drafted,
    field("draft", &strategy_tools_::Drafted<S>::draft, optional, strategy_tools_::texts::drafted_draft));
// Codecs are declared per concrete type, unlike the description above, so a third strategy type
// would need a line here and one in strategy.cpp.
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::Drafted<strategy::org::Strategy>);
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::Drafted<strategy::member::MemberStrategy>);

template <>
inline constexpr auto description<strategy_tools_::DeletedVersion> = [] {
  using T = strategy_tools_::DeletedVersion;
  // Marked required because a successful delete has an id to report in every case.
  return record<T>("plovern_lib::mcp::strategy::DeletedVersion", closed, strategy_tools_::texts::deleted_version,
                   field("deleted", &T::deleted, required, strategy_tools_::texts::deleted));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::DeletedVersion);

template <>
inline constexpr auto description<strategy_tools_::Checked> = [] {
  using T = strategy_tools_::Checked;
  return record<T>("plovern_lib::mcp::strategy::Checked", closed, strategy_tools_::texts::checked,
                   field("findings", &T::findings, required, strategy_tools_::texts::findings));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::Checked);

template <>
inline constexpr auto description<strategy_tools_::BriefArgs> = [] {
  using T = strategy_tools_::BriefArgs;
  return record<T>("plovern_lib::mcp::strategy::BriefArgs", closed, "",
                   field("task", &T::task, required, strategy_tools_::texts::brief_task));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::BriefArgs);

template <>
inline constexpr auto description<strategy_tools_::CheckTextArgs> = [] {
  using T = strategy_tools_::CheckTextArgs;
  return record<T>("plovern_lib::mcp::strategy::CheckTextArgs", closed, "",
                   field("text", &T::text, required, strategy_tools_::texts::check_text_text),
                   field("task", &T::task, required, strategy_tools_::texts::check_text_task));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::CheckTextArgs);

template <>
inline constexpr auto description<strategy_tools_::VersionsArgs> = [] {
  using T = strategy_tools_::VersionsArgs;
  // With both fields optional the schema has no "required" list, and null is allowed for each.
  return record<T>("plovern_lib::mcp::strategy::VersionsArgs", closed, "",
                   field("cursor", &T::cursor, optional, strategy_tools_::texts::cursor),
                   field("limit", &T::limit, optional, strategy_tools_::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::VersionsArgs);

template <>
inline constexpr auto description<strategy_tools_::VersionArgs> = [] {
  using T = strategy_tools_::VersionArgs;
  // The key versionId is what callers send, so it has to stay even if the member is renamed.
  return record<T>("plovern_lib::mcp::strategy::VersionArgs", closed, "",
                   field("versionId", &T::version_id, required, strategy_tools_::texts::version_id));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::VersionArgs);

template <>
inline constexpr auto description<strategy_tools_::MemberStrategyArgs> = [] {
  using T = strategy_tools_::MemberStrategyArgs;
  return record<T>("plovern_lib::mcp::strategy::MemberStrategyArgs", closed, "",
                   field("memberId", &T::member_id, optional, strategy_tools_::texts::member_id));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::MemberStrategyArgs);

template <>
inline constexpr auto description<strategy_tools_::SetOrgItemArgs> = [] {
  using T = strategy_tools_::SetOrgItemArgs;
  // The usize mark makes the schema say "uint" for the position although the struct holds a fixed
  // 64-bit integer.
  return record<T>("plovern_lib::mcp::strategy::SetOrgItemArgs", closed, "",
                   field("item", &T::item, required, strategy_tools_::texts::org_item),
                   field("at", &T::at, optional, usize, strategy_tools_::texts::org_at));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::SetOrgItemArgs);

template <>
inline constexpr auto description<strategy_tools_::SetMemberItemArgs> = [] {
  using T = strategy_tools_::SetMemberItemArgs;
  return record<T>("plovern_lib::mcp::strategy::SetMemberItemArgs", closed, "",
                   field("item", &T::item, required, strategy_tools_::texts::member_item),
                   field("at", &T::at, optional, usize, strategy_tools_::texts::member_at));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::SetMemberItemArgs);

template <>
inline constexpr auto description<strategy_tools_::RemoveOrgItemArgs> = [] {
  using T = strategy_tools_::RemoveOrgItemArgs;
  // Here the position is required, so its schema type is a plain integer without null.
  return record<T>("plovern_lib::mcp::strategy::RemoveOrgItemArgs", closed, "",
                   field("list", &T::list, required, strategy_tools_::texts::org_list),
                   field("at", &T::at, required, usize, strategy_tools_::texts::remove_at));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::RemoveOrgItemArgs);

template <>
inline constexpr auto description<strategy_tools_::RemoveMemberItemArgs> = [] {
  using T = strategy_tools_::RemoveMemberItemArgs;
  return record<T>("plovern_lib::mcp::strategy::RemoveMemberItemArgs", closed, "",
                   field("list", &T::list, required, strategy_tools_::texts::member_list),
                   field("at", &T::at, required, usize, strategy_tools_::texts::remove_at));
}();
PLOVERN_JSON_CODEC_DECLARE(strategy_tools_::RemoveMemberItemArgs);

}  // namespace plovern_core::json
