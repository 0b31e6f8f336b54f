/*
 * Defines the vocabulary and the list operations behind one-item edits. A kind enum and a variant
 * make up an item to set, while a list enum names where to remove from; the description
 * specialisations at the end give their JSON words. To set an item that has an identity, a caller
 * asks place_of for its position and passes the answer to set_list_item, which checks the range
 * and then replaces or appends. Refusals travel back as text in the Result, and a refused edit
 * leaves the list untouched.
 */
#pragma once

// What a single-item edit of a strategy draft names: one item by its kind
// (OrgItem, MemberItem) or one list to take an item from (OrgList,
// MemberList), read from a tool's arguments; the readers of the items'
// values; and where an item goes in a draft's list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "desktop/result.h"
#include "json/describe.h"
#include "strategy/member.h"
#include "strategy/org.h"

namespace plovern_lib::state::drafting {

namespace org = plovern_core::strategy::org;
namespace member = plovern_core::strategy::member;
namespace pillars = plovern_core::strategy::pillars;
namespace examples = plovern_core::strategy::examples;
using plovern_core::json::Json;

// The order matters: OrgItem::Carried holds one type per enumerator at the same position, eleven
// in each, so change the two together.
enum class OrgKind {
  one_liner,
  category,
  value_proposition,
  alternative,
  differentiator,
  audience,
  message,
  pillar,
  example,
  goal,
  channel
};

// Three kinds (one_liner, category, value_proposition) share the variant's single std::string, so
// the active alternative alone doesn't tell them apart. Nothing in the struct keeps `kind` and
// `value` in agreement; set them together.
struct OrgItem {
  using Value = std::variant<std::string, org::Alternative, org::Differentiator, org::Audience, org::Message,
                             pillars::Pillar, examples::Example, org::Goal, org::ChannelNote>;
  using Carried = std::tuple<std::string, std::string, std::string, org::Alternative, org::Differentiator,
                             org::Audience, org::Message, pillars::Pillar, examples::Example, org::Goal,
                             org::ChannelNote>;
  static constexpr std::string_view schema_name = "OrgItem";
  // Serves as the schema's description, which the schema test compares in full, line breaks and
  // ellipsis included.
  static constexpr std::string_view doc =
      "One item of the org's strategy to set, by its kind. In JSON, its kind and its value:\n"
      "\n"
      "```json\n"
      "{ \"kind\": \"category\", \"value\": \"AI hiring agent\" }\n"
      "{ \"kind\": \"audience\", \"value\": { \"id\": \"recruiters\", \"name\": \"In-house tech recruiters\", "
      "\u2026 } }\n"
      "{ \"kind\": \"goal\", \"value\": { \"what\": \"demo requests\", \"measure\": \"40 a quarter\" } }\n"
      "```";
  // The defaults agree: one_liner carries text, and a default variant holds its first alternative,
  // an empty string.
  OrgKind kind = OrgKind::one_liner;
  Value value;
  // Compares the kind as well, so one_liner "x" and category "x" differ although their variants
  // are equal.
  bool operator==(const OrgItem&) const = default;
};

// Eight lists for eleven kinds: the one-liner, category and value proposition are single texts,
// cleared by setting an empty one and not by removal.
enum class OrgList { alternatives, differentiators, audiences, messages, pillars, examples, goals, channels };

// Lines up by position with MemberItem::Carried, eight entries each. role and instructions are
// single texts without a MemberList entry; expertise is text as well but belongs to a list.
enum class MemberKind { role, instructions, expertise, fact, goal, org_pillar, pillar, example };

struct MemberItem {
  using Value = std::variant<std::string, member::Fact, member::Aim, member::Pick, pillars::Pillar,
                             examples::Example>;
  using Carried = std::tuple<std::string, std::string, std::string, member::Fact, member::Aim, member::Pick,
                             pillars::Pillar, examples::Example>;
  static constexpr std::string_view schema_name = "MemberItem";
  static constexpr std::string_view doc =
      "One item of a member's own strategy to set, by its kind. In JSON, its kind and its value:\n"
      "\n"
      "```json\n"
      "{ \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }\n"
      "{ \"kind\": \"expertise\", \"value\": \"payroll law in the Gulf\" }\n"
      "{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }\n"
      "```";
  MemberKind kind = MemberKind::role;
  Value value;
  bool operator==(const MemberItem&) const = default;
};

enum class MemberList { expertise, facts, goals, org_pillars, pillars, examples };

// The plain name of one item of a list, as a refusal names it.
std::string_view kind_word(OrgList list);
std::string_view kind_word(MemberList list);

// ---------------------------------------------------------------- placement

// "There is no {kind} at {at}: the draft has ...".
std::string no_item_at(std::string_view kind_word, std::uint64_t at, std::size_t length);

// With `at`, replaces the item there (refused past the end, the list left as
// it was); without, appends.
template <class T>
Result<void> set_list_item(std::vector<T>& list, T item, std::optional<std::uint64_t> at,
                           std::string_view kind_word) {
  // Appending has no range to check and works on an empty list, where any `at`, even 0, is
  // refused.
  if (!at) {
    list.push_back(std::move(item));
    return {};
  }
  // A place equal to the size is refused too: in a list of 2, places 0 and 1 can be replaced, and
  // an append is asked for by leaving `at` out. The comparison comes before the cast to size_t, so
  // a huge position is refused and not narrowed into a valid one.
  if (*at >= list.size()) return std::unexpected(no_item_at(kind_word, *at, list.size()));
  list[static_cast<std::size_t>(*at)] = std::move(item);
  return {};
}

// Removes the item at `at`; later items move one place up.
template <class T>
Result<void> remove_list_item(std::vector<T>& list, std::uint64_t at, std::string_view kind_word) {
  // On an empty list this refuses every position, since an unsigned `at` is at least 0. It has to
  // come first: erasing at end() or beyond is undefined behaviour.
  if (at >= list.size()) return std::unexpected(no_item_at(kind_word, at, list.size()));
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return {};
}

// The place to set an item that has an identity at: `at` when given, else
// that of the first item with the same identity, else none (append).
template <class T, class Identity>
std::optional<std::uint64_t> place_of(const std::vector<T>& list, const T& item, std::optional<std::uint64_t> at,
                                      Identity identity) {
  // An explicit place wins over a matching identity and isn't range-checked here; set_list_item
  // does that. Setting "a" at 1 in [a, b] thus gives [a, a].
  if (at) return at;
  // The first match decides: for "a" in [a, b, a] the answer is 0, and the later copy stays.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (identity(list[i]) == identity(item)) return i;
  return std::nullopt;
}

Result<void> set_pillar_item(std::vector<pillars::Pillar>& list, pillars::Pillar item,
                             std::optional<std::uint64_t> at);
Result<void> set_example_item(std::vector<examples::Example>& list, examples::Example item,
                              std::optional<std::uint64_t> at);
Result<void> remove_pillar_at(std::vector<pillars::Pillar>& list, std::uint64_t at);
Result<void> remove_example_at(std::vector<examples::Example>& list, std::uint64_t at);

// ---------------------------------------------------------------- readers
// Each takes a tool argument's JSON value and answers the record or the JSON
// reader's message. A held value is one an item kept aside because it gave
// `value` before `kind`.

Result<pillars::Pillar> deserialize_pillar_from_value(const Json& value);
Result<pillars::Pillar> deserialize_pillar_from_held_value(const Json& value);
// Null answers an empty optional here, while the held reader below wants a purpose and refuses
// null.
Result<std::optional<pillars::Purpose>> deserialize_purpose_from_value(const Json& value);
Result<pillars::Purpose> deserialize_purpose_from_held_value(const Json& value);
Result<std::vector<pillars::Format>> deserialize_formats_from_value(const Json& value);
Result<std::vector<pillars::Format>> deserialize_formats_from_held_value(const Json& value);
// Reads a u8: 255 is accepted, 256 refused, and null answers an empty optional.
Result<std::optional<std::uint8_t>> deserialize_share_from_value(const Json& value);
Result<member::Fact> deserialize_fact_from_value(const Json& value);
Result<member::Aim> deserialize_aim_from_value(const Json& value);
Result<member::Pick> deserialize_pick_from_value(const Json& value);
Result<examples::Example> deserialize_strategy_example_from_map(const Json& value);

Result<org::Alternative> decode_alternative(const Json& value);
Result<org::Differentiator> decode_differentiator(const Json& value);
Result<org::Audience> decode_audience(const Json& value);
Result<org::Message> decode_message(const Json& value);
Result<std::vector<org::Proof>> decode_proof_list(const Json& value);
Result<std::vector<org::Proof>> decode_held_proof_list(const Json& value);
Result<org::Goal> decode_goal(const Json& value);
Result<org::ChannelNote> decode_channel_note(const Json& value);
// The item of that kind from its held value.
Result<OrgItem> decode_held_org_item_value(OrgKind kind, const Json& value);

Result<OrgItem> read_org_item(const Json& value);
Result<OrgList> read_org_list(const Json& value);
Result<MemberItem> read_member_item(const Json& value);
Result<MemberList> read_member_list(const Json& value);

}  // namespace plovern_lib::state::drafting

namespace plovern_core::json {
namespace drafting_ = plovern_lib::state::drafting;

// A refusal's "expected one of" and the schema's oneOf follow this order. The words are matched
// exactly, so "Category" is refused; with object_form set, {"category": null} reads the same as
// "category". Each text becomes the schema description of its kind.
template <>
inline constexpr auto description<drafting_::OrgKind> = enumeration<drafting_::OrgKind>(
    "plovern_lib::state::drafting::OrgKind", EnumFlags{.object_form = true}, {},
    value(drafting_::OrgKind::one_liner, "one-liner",
          "The positioning's one line: what the org does, for whom. Empty clears it."),
    value(drafting_::OrgKind::category, "category",
          "The positioning's category, as buyers name it. Empty clears it."),
    value(drafting_::OrgKind::value_proposition, "value-proposition",
          "The messaging's value proposition. Empty clears it."),
    value(drafting_::OrgKind::alternative, "alternative", "What customers would use instead, and why."),
    value(drafting_::OrgKind::differentiator, "differentiator", "What only the org does, and what it gives."),
    value(drafting_::OrgKind::audience, "audience",
          "One kind of reader; one with the id of one there replaces it."),
    value(drafting_::OrgKind::message, "message", "A key message with its proof."),
    value(drafting_::OrgKind::pillar, "pillar",
          "What the org posts about; one with the id of one there replaces it."),
    value(drafting_::OrgKind::example, "example", "A post that gets it right, or wrong, and why."),
    value(drafting_::OrgKind::goal, "goal", "What posting is for."),
    value(drafting_::OrgKind::channel, "channel", "How often, and how, on one channel."));

// The JSON words use hyphens where the enumerators use underscores: "org-pillar" is read and
// "org_pillar" refused. The goal text spells out the four words Aim accepts, so it has to change
// with them.
template <>
inline constexpr auto description<drafting_::MemberKind> = enumeration<drafting_::MemberKind>(
    "plovern_lib::state::drafting::MemberKind", EnumFlags{.object_form = true}, {},
    value(drafting_::MemberKind::role, "role",
          "Their role, as they would put it under their name. Empty clears it."),
    value(drafting_::MemberKind::instructions, "instructions",
          "Anything else to keep in mind writing for them. Empty clears it."),
    value(drafting_::MemberKind::expertise, "expertise",
          "One thing they know best; one already there stays where it is."),
    value(drafting_::MemberKind::fact, "fact", "A fact about them that may be stated, and where it comes from."),
    value(drafting_::MemberKind::goal, "goal",
          "Why they post: \"thought-leadership\", \"hiring\", \"sales\" or \"community\"; one already there\n"
          "stays where it is."),
    value(drafting_::MemberKind::org_pillar, "org-pillar",
          "One of the org's pillars they speak to, by its id, with their share of it; one with the id\n"
          "of one there replaces it."),
    value(drafting_::MemberKind::pillar, "pillar",
          "A pillar of their own; one with the id of one there replaces it."),
    value(drafting_::MemberKind::example, "example", "A post of theirs that gets it right, or wrong, and why."));

// Plural words, unlike the kinds: "channel" sets a note and "channels" names the list to remove
// one from. The values have no text of their own, and the schema is a flat enum in this order.
template <>
inline constexpr auto description<drafting_::OrgList> = enumeration<drafting_::OrgList>(
    "plovern_lib::state::drafting::OrgList", EnumFlags{.own_name = true, .object_form = true},
    "A list of the org's strategy's items, to remove one from.",
    value(drafting_::OrgList::alternatives, "alternatives"),
    value(drafting_::OrgList::differentiators, "differentiators"),
    value(drafting_::OrgList::audiences, "audiences"), value(drafting_::OrgList::messages, "messages"),
    value(drafting_::OrgList::pillars, "pillars"), value(drafting_::OrgList::examples, "examples"),
    value(drafting_::OrgList::goals, "goals"), value(drafting_::OrgList::channels, "channels"));
// The list enums' codecs are declared here and the items' in drafting_codec.h, so code that needs
// just the lists can do without json/adjacent.h.
PLOVERN_JSON_CODEC_DECLARE(drafting_::OrgList);

template <>
inline constexpr auto description<drafting_::MemberList> = enumeration<drafting_::MemberList>(
    "plovern_lib::state::drafting::MemberList", EnumFlags{.own_name = true, .object_form = true},
    "A list of a member's own strategy's items, to remove one from.",
    value(drafting_::MemberList::expertise, "expertise"), value(drafting_::MemberList::facts, "facts"),
    value(drafting_::MemberList::goals, "goals"), value(drafting_::MemberList::org_pillars, "org-pillars"),
    value(drafting_::MemberList::pillars, "pillars"), value(drafting_::MemberList::examples, "examples"));
PLOVERN_JSON_CODEC_DECLARE(drafting_::MemberList);

}  // namespace plovern_core::json
