/*
 * Gives the stage tools typed arguments in place of raw JSON. Each struct is what a handler in
 * stages.cpp receives, and its description maps the JSON keys to the members, `leadIds` to
 * `lead_ids` for one, along with the words that explain them. The descriptions specialize a
 * template of plovern_core::json, so they stand in that namespace after the structs, each followed
 * by its codec declaration. A new member is reached by callers only once it has a field in the
 * description.
 */
#pragma once

// The argument records of the stage tools and the answer of
// record_connections. Every argument record refuses keys it does not declare.

#include <optional>
#include <string>
#include <vector>

#include "desktop/remote/stages.h"
#include "ids/ids.h"
#include "json/describe.h"
#include "stages/mark.h"
#include "stages/rule.h"

namespace plovern_lib::mcp::stages {

struct StageRuleArgs {
  plovern_core::stages::rule::StageRule stage_rule;
  bool operator==(const StageRuleArgs&) const = default;
};

struct LeadsToConnectArgs {
  // Empty when the key is left out or given as null; both ask for the first page.
  std::optional<std::string> cursor;
  bool operator==(const LeadsToConnectArgs&) const = default;
};

struct LeadMarksArgs {
  std::vector<plovern_core::ids::LeadId> lead_ids;
  // This initial value does not make the key optional: the description below has `mark` as
  // required.
  plovern_core::stages::mark::Mark mark = plovern_core::stages::mark::Mark::messaged;
  bool operator==(const LeadMarksArgs&) const = default;
};

struct LeadStageArgs {
  plovern_core::ids::LeadId lead_id;
  bool operator==(const LeadStageArgs&) const = default;
};

struct ReadingsArgs {
  std::vector<remote::stages::ConnectionReading> readings;
  bool operator==(const ReadingsArgs&) const = default;
};

}  // namespace plovern_lib::mcp::stages

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::mcp::stages::StageRuleArgs> = [] {
  using T = plovern_lib::mcp::stages::StageRuleArgs;
  return record<T>("plovern_lib::mcp::stages::StageRuleArgs", closed, "",
      field("stageRule", &T::stage_rule, required, "All six stage settings at once, as get_stage_rule returns them."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::stages::StageRuleArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::stages::LeadsToConnectArgs> = [] {
  using T = plovern_lib::mcp::stages::LeadsToConnectArgs;
  return record<T>("plovern_lib::mcp::stages::LeadsToConnectArgs", closed, "",
      field("cursor", &T::cursor, optional,
            "Where the page starts: the `next` of the page before; the first page when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::stages::LeadsToConnectArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::stages::LeadMarksArgs> = [] {
  using T = plovern_lib::mcp::stages::LeadMarksArgs;
  // The bound of 1 to 100 is only told to the agent here. The vector takes any length, and an
  // empty list is turned down later, with an error sentence rather than a protocol error.
  return record<T>("plovern_lib::mcp::stages::LeadMarksArgs", closed, "",
      field("leadIds", &T::lead_ids, required, "The leads' ids, from list_leads: 1 to 100 at once."),
      field("mark", &T::mark, required,
            "`messaged` (the user sent the leads the first message) or `converted` (the leads became\n"
            "customers)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::stages::LeadMarksArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::stages::LeadStageArgs> = [] {
  using T = plovern_lib::mcp::stages::LeadStageArgs;
  return record<T>("plovern_lib::mcp::stages::LeadStageArgs", closed, "",
      field("leadId", &T::lead_id, required, "The lead's id, from list_leads."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::stages::LeadStageArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::stages::ReadingsArgs> = [] {
  using T = plovern_lib::mcp::stages::ReadingsArgs;
  // The 500 repeats max_readings in stages.cpp, whose check does the refusing; change the two
  // together.
  return record<T>("plovern_lib::mcp::stages::ReadingsArgs", closed, "",
      field("readings", &T::readings, required, "The readings to record, at most 500 at once."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::stages::ReadingsArgs);
// clang-format on
}  // namespace plovern_core::json
