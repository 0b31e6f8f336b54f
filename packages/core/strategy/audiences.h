/*
 * Holds whom an organisation writes for and what it says, as plain values: audiences on one side,
 * and on the other a messaging house whose messages carry their own proof. The lower half
 * describes the JSON form of each struct, inner records before those that nest them, and
 * audiences.cpp compiles the codecs. Limits such as `up to 5` stand in the descriptions' texts;
 * the vectors themselves hold any number.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::strategy::org {

// One kind of reader. Ids are not checked for uniqueness, nor is there a
// rule of one primary audience.
struct Audience {
  std::string id;
  std::string name;
  std::vector<std::string> roles;
  std::vector<std::string> goals;
  std::vector<std::string> pains;
  std::vector<std::string> objections;
  bool primary = false;
  // Compares member by member, and the lists in order: the same roles listed in another order make
  // a different audience.
  bool operator==(const Audience&) const = default;
};

// A fact a writer may state; `source` and `asOf` are free texts here.
struct Proof {
  std::string claim;
  // Optional, unlike `claim`, so that having no evidence stays distinct from an empty text.
  std::optional<std::string> evidence;
  std::optional<std::string> source;
  std::optional<std::string> as_of;
  bool operator==(const Proof&) const = default;
};

// Owns its proof by value. A fact behind two messages is therefore stored twice, and a change to
// one copy leaves the other as it was.
struct Message {
  std::string text;
  std::vector<Proof> proof;
  bool operator==(const Message&) const = default;
};

// A default-constructed value has no proposition and no messages. make_brief copies the whole of
// it into the brief, whatever the task.
struct Messaging {
  std::optional<std::string> value_proposition;
  std::vector<Message> messages;
  bool operator==(const Messaging&) const = default;
};

}  // namespace plovern_core::strategy::org

namespace plovern_core::json {
namespace org_ = strategy::org;

// The alias above belongs to plovern_core::json, which is why audiences.cpp can name these types
// through org_ inside that namespace.
template <>
inline constexpr auto description<org_::Audience> = record<org_::Audience>(
    "plovern_core::strategy::org::Audience", closed,
    "One kind of reader. In JSON:\n"
    "\n"
    "```json\n"
    "{ \"id\": \"founders\", \"name\": \"Founder-CEO of a 20-person startup\", \"roles\": [\"CEO\", "
    "\"COO\"],\n"
    "  \"goals\": [\"payroll off their plate\"], \"pains\": [\"fines\"],\n"
    "  \"objections\": [\"switching mid-year\"], \"primary\": true }\n"
    "```",
    field("id", &org_::Audience::id, defaulted, "Unique in its strategy, for pillars to name it by."),
    field("name", &org_::Audience::name, defaulted),
    field("roles", &org_::Audience::roles, defaulted, "Up to 5 each."),
    field("goals", &org_::Audience::goals, defaulted), field("pains", &org_::Audience::pains, defaulted),
    field("objections", &org_::Audience::objections, defaulted),
    field("primary", &org_::Audience::primary, defaulted,
          "Whether it is the audience the org writes for first."));
PLOVERN_JSON_CODEC_DECLARE(org_::Audience);

// The JSON key `asOf` maps to the member as_of; the other keys keep their members' names.
template <>
inline constexpr auto description<org_::Proof> = record<org_::Proof>(
    "plovern_core::strategy::org::Proof", closed,
    "A fact about the org a writer may state: the only kind it may (`noInventedFacts`). In JSON:\n"
    "\n"
    "```json\n"
    "{ \"claim\": \"1,200 companies run payroll on Salvane\", \"evidence\": \"billing, October 2026\",\n"
    "  \"source\": \"https://salvane.example/customers\", \"asOf\": \"2026-10\" }\n"
    "```",
    field("claim", &org_::Proof::claim, defaulted),
    field("evidence", &org_::Proof::evidence, defaulted, "What shows it: a number, a customer, a study."),
    field("source", &org_::Proof::source, defaulted,
          "Where it is shown: a URL, or a library asset as `asset:<id>`."),
    field("asOf", &org_::Proof::as_of, defaulted, "The month it was true in, `YYYY-MM`."));
PLOVERN_JSON_CODEC_DECLARE(org_::Proof);

template <>
inline constexpr auto description<org_::Message> = record<org_::Message>(
    "plovern_core::strategy::org::Message", closed, "A key message and its proof points, up to 5.",
    field("text", &org_::Message::text, defaulted), field("proof", &org_::Message::proof, defaulted));
PLOVERN_JSON_CODEC_DECLARE(org_::Message);

template <>
inline constexpr auto description<org_::Messaging> = record<org_::Messaging>(
    "plovern_core::strategy::org::Messaging", closed,
    "What the org says (the messaging house): its value proposition, and its key messages, each\n"
    "with the proof that lets it be said.",
    field("valueProposition", &org_::Messaging::value_proposition, defaulted),
    field("messages", &org_::Messaging::messages, defaulted, "Up to 5."));
PLOVERN_JSON_CODEC_DECLARE(org_::Messaging);

}  // namespace plovern_core::json
