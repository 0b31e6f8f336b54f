/*
 * Holds what a member says about themselves and their posts, and maps it to JSON. It has two
 * halves: plain structs compared member by member, and a `description` for each that ties its
 * fields to JSON keys. The records do no work of their own; the JSON layer reads and writes them
 * through the descriptions. Every record here is `closed` and every field `defaulted`, so an
 * unknown key is refused and a missing one leaves its field empty. A type added here needs its
 * codec line in member.cpp as well as the declaration below it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "strategy/examples.h"
#include "strategy/pillars.h"
#include "strategy/style.h"
#include "strategy/voice.h"

namespace plovern_core::strategy::member {

struct Fact {
  std::string text;
  std::optional<std::string> source;
  bool operator==(const Fact&) const = default;
};

enum class Aim { thought_leadership, hiring, sales, community };

// An org pillar a member speaks to, by its id; the id is not resolved here.
struct Pick {
  std::string id;
  // Unset and 0 are different values: unset means no share was given. The type alone bounds it, so
  // 255 reads and 256 is refused; nothing here holds it to 100.
  std::optional<std::uint8_t> share;
  bool operator==(const Pick&) const = default;
};

// A member's own strategy, filled a part at a time like the org's.
struct MemberStrategy {
  std::optional<std::string> role;
  std::vector<std::string> expertise;
  std::vector<Fact> facts;
  // A list, not a set: `["sales","sales"]` reads as two aims, in that order.
  std::vector<Aim> goals;
  std::vector<Pick> org_pillars;
  std::vector<pillars::Pillar> pillars;
  voice::Voice voice;
  style::Style style;
  std::vector<examples::Example> examples;
  std::optional<std::string> instructions;
  bool operator==(const MemberStrategy&) const = default;
};

}  // namespace plovern_core::strategy::member

namespace plovern_core::json {
namespace member_ = strategy::member;

// The strings are the JSON form and are matched exactly, so `Sales` is refused. Changing one makes
// JSON written with the old string unreadable; renaming an enumerator does not.
template <>
inline constexpr auto description<member_::Aim> = enumeration<member_::Aim>(
    "plovern_core::strategy::member::Aim", value(member_::Aim::thought_leadership, "thought-leadership"),
    value(member_::Aim::hiring, "hiring"), value(member_::Aim::sales, "sales"),
    value(member_::Aim::community, "community"));
PLOVERN_JSON_CODEC_DECLARE(member_::Aim);

template <>
inline constexpr auto description<member_::Fact> = record<member_::Fact>(
    "plovern_core::strategy::member::Fact", closed,
    "A fact about a member, and where it comes from in their knowledge. In JSON:\n"
    "`{ \"text\": \"Twelve years running payroll at Orvel Audit\", \"source\": \"files/cv.pdf\" }`.",
    field("text", &member_::Fact::text, defaulted), field("source", &member_::Fact::source, defaulted));
PLOVERN_JSON_CODEC_DECLARE(member_::Fact);

template <>
inline constexpr auto description<member_::Pick> = record<member_::Pick>(
    "plovern_core::strategy::member::Pick", closed,
    "One of the org's pillars a member speaks to, by its id, with their share of it, in %. In\n"
    "JSON: `{ \"id\": \"fear\", \"share\": 50 }`.",
    field("id", &member_::Pick::id, defaulted), field("share", &member_::Pick::share, defaulted));
PLOVERN_JSON_CODEC_DECLARE(member_::Pick);

// The order of the fields counts: keys are written in it, and a JSON array fills the fields by
// position, so `["Head of Payroll"]` sets `role` alone. A field put in the middle shifts what such
// arrays mean. The "up to" limits are text for readers: 21 facts still read.
template <>
inline constexpr auto description<member_::MemberStrategy> = record<member_::MemberStrategy>(
    "plovern_core::strategy::member::MemberStrategy", closed,
    "A member's own strategy. In JSON:\n"
    "\n"
    "```json\n"
    "{ \"role\": \"Head of Payroll Compliance\", \"expertise\": [\"Egyptian labour law\"],\n"
    "  \"goals\": [\"thought-leadership\"], \"orgPillars\": [{ \"id\": \"fear\", \"share\": 70 }],\n"
    "  \"voice\": { \"tone\": { \"serious\": -1 } }, \"instructions\": \"Write as me, in first person.\" }\n"
    "```",
    field("role", &member_::MemberStrategy::role, defaulted, "\"Head of Payroll Compliance\"."),
    field("expertise", &member_::MemberStrategy::expertise, defaulted, "What they know best, up to 5."),
    field("facts", &member_::MemberStrategy::facts, defaulted,
          "What may be said about them, up to 20: their side of `noInventedFacts`."),
    field("goals", &member_::MemberStrategy::goals, defaulted, "Why they post."),
    field("orgPillars", &member_::MemberStrategy::org_pillars, defaulted,
          "The org's pillars they speak to, each with their own share if they gave one."),
    field("pillars", &member_::MemberStrategy::pillars, defaulted, "Their own pillars, up to 3."),
    field("voice", &member_::MemberStrategy::voice, defaulted),
    field("style", &member_::MemberStrategy::style, defaulted),
    field("examples", &member_::MemberStrategy::examples, defaulted, "Up to 10."),
    field("instructions", &member_::MemberStrategy::instructions, defaulted,
          "Anything else, in free text, as the instructions they kept before (`member_settings`)."));
PLOVERN_JSON_CODEC_DECLARE(member_::MemberStrategy);

}  // namespace plovern_core::json
