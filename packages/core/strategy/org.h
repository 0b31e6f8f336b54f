/*
 * Gathers the org's strategy into one value and maps it to JSON. `Strategy` holds its parts by
 * value, most of them records from the neighbouring headers, so copying or comparing it takes in
 * the whole tree. Reading goes down the same tree: the description of `Strategy` names the keys,
 * each part is read through its own description, and one refused part refuses the whole. A part
 * missing from the JSON keeps its empty default. The types described here also need their codec
 * lines in org.cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "strategy/audiences.h"
#include "strategy/examples.h"
#include "strategy/pillars.h"
#include "strategy/positioning.h"
#include "strategy/style.h"
#include "strategy/voice.h"

namespace plovern_core::strategy::org {

// `["x"]` reads as a goal with `what` set to `x`; the measure stays unset and is written back as
// `null`.
struct Goal {
  std::string what;
  std::optional<std::string> measure;
  bool operator==(const Goal&) const = default;
};

// `channel` is a Publora id ("linkedin-…") or a platform's name.
struct ChannelNote {
  std::string channel;
  std::optional<std::string> cadence;
  std::optional<std::string> notes;
  bool operator==(const ChannelNote&) const = default;
};

// The org's strategy, filled a part at a time: every part may be empty.
struct Strategy {
  // Held by value, not as an optional, so it has no absent state: a missing key and `{}` both give
  // the empty record, while `null` is refused. The same holds for `messaging`, `voice` and
  // `style`.
  Positioning positioning;
  std::vector<Audience> audiences;
  Messaging messaging;
  std::vector<pillars::Pillar> pillars;
  voice::Voice voice;
  style::Style style;
  std::vector<examples::Example> examples;
  std::vector<Goal> goals;
  std::vector<ChannelNote> channels;
  // Plain ids in the order given; nothing here looks them up.
  std::vector<std::string> design_system;
  bool operator==(const Strategy&) const = default;
};

}  // namespace plovern_core::strategy::org

namespace plovern_core::json {
namespace org_ = strategy::org;

// positioning.h defines the alias `org_` too. C++ allows the repeat as long as both name the same
// namespace.
template <>
inline constexpr auto description<org_::Goal> = record<org_::Goal>(
    "plovern_core::strategy::org::Goal", closed,
    "What posting is for, and how it is measured. In JSON:\n"
    "`{ \"what\": \"demo requests from LinkedIn\", \"measure\": \"40 a quarter\" }`.",
    field("what", &org_::Goal::what, defaulted), field("measure", &org_::Goal::measure, defaulted));
PLOVERN_JSON_CODEC_DECLARE(org_::Goal);

template <>
inline constexpr auto description<org_::ChannelNote> = record<org_::ChannelNote>(
    "plovern_core::strategy::org::ChannelNote", closed,
    "How often, and how, to post on a channel, by its Publora id or its platform. In JSON:\n"
    "`{ \"channel\": \"linkedin-8f3k2m9q1z\", \"cadence\": \"3 a week\", \"notes\": \"Documents do best.\" "
    "}`.",
    field("channel", &org_::ChannelNote::channel, defaulted),
    field("cadence", &org_::ChannelNote::cadence, defaulted),
    field("notes", &org_::ChannelNote::notes, defaulted));
PLOVERN_JSON_CODEC_DECLARE(org_::ChannelNote);

// The example in this text is read back by records_test.cpp, so it must stay valid JSON that fits
// the fields below. Their order is the order keys are written in and the positions of the array
// form, ten in all.
template <>
inline constexpr auto description<org_::Strategy> = record<org_::Strategy>(
    "plovern_core::strategy::org::Strategy", closed,
    "The org's strategy. Every part may be empty, and every field left out of the JSON: an org\n"
    "fills its strategy a part at a time. In JSON, one with its positioning and tone only:\n"
    "\n"
    "```json\n"
    "{ \"positioning\": { \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf.\",\n"
    "                   \"category\": \"payroll software\" },\n"
    "  \"voice\": { \"tone\": { \"serious\": 1, \"formal\": 0 } } }\n"
    "```",
    field("positioning", &org_::Strategy::positioning, defaulted),
    field("audiences", &org_::Strategy::audiences, defaulted, "Who reads the org, up to 4."),
    field("messaging", &org_::Strategy::messaging, defaulted),
    field("pillars", &org_::Strategy::pillars, defaulted, "What it posts about, up to 5."),
    field("voice", &org_::Strategy::voice, defaulted,
          "How it sounds on its own channels, and on a member's where they left a part empty."),
    field("style", &org_::Strategy::style, defaulted),
    field("examples", &org_::Strategy::examples, defaulted, "Posts that get it right, and wrong, up to 10."),
    field("goals", &org_::Strategy::goals, defaulted, "What posting is for, up to 5."),
    field("channels", &org_::Strategy::channels, defaulted, "How often, and how, on each channel, up to 10."),
    field("designSystem", &org_::Strategy::design_system, defaulted,
          "The library's `design-system` assets (docs/content.md, \u00a74.3) that visuals follow, by id."));
PLOVERN_JSON_CODEC_DECLARE(org_::Strategy);

}  // namespace plovern_core::json
