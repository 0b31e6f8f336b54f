/*
 * Reads the arguments of a single-item draft edit from JSON and gives the wording for a position
 * that is out of range. The readers hand the value to the JSON record layer and pass back its
 * Result, through from_value or, for a value that was held aside, from_held_value. The pillar and
 * example setters and removers bind the header's list templates to one element type and one noun,
 * and those templates call no_item_at when they refuse. Nothing here keeps state between calls.
 */
#include "desktop/state/drafting.h"

#include "desktop/state/drafting_codec.h"
#include "json/held_source.h"
#include "json/record.h"

// Pairs with the PLOVERN_JSON_CODEC_DECLARE of the same type: the two list enums are declared in
// drafting.h, the two items in drafting_codec.h.
PLOVERN_JSON_CODEC(plovern_lib::state::drafting::OrgList);
PLOVERN_JSON_CODEC(plovern_lib::state::drafting::MemberList);
PLOVERN_JSON_CODEC(plovern_lib::state::drafting::OrgItem);
PLOVERN_JSON_CODEC(plovern_lib::state::drafting::MemberItem);

namespace plovern_lib::state::drafting {

namespace json = plovern_core::json;

// Has no default case, so a compiler that warns about unhandled enumerators can point out a list
// added without its word. The word is singular and can differ from the JSON name: channels gives
// "channel note".
std::string_view kind_word(OrgList list) {
  switch (list) {
    case OrgList::alternatives: return "alternative";
    case OrgList::differentiators: return "differentiator";
    case OrgList::audiences: return "audience";
    case OrgList::messages: return "message";
    case OrgList::pillars: return "pillar";
    case OrgList::examples: return "example";
    case OrgList::goals: return "goal";
    case OrgList::channels: return "channel note";
  }
  // Reached just by a value outside the enumerators, as from a cast; the refusal still gets a
  // noun.
  return "item";
}

std::string_view kind_word(MemberList list) {
  switch (list) {
    case MemberList::expertise: return "area of expertise";
    case MemberList::facts: return "fact";
    case MemberList::goals: return "goal";
    case MemberList::org_pillars: return "org pillar";
    case MemberList::pillars: return "pillar";
    case MemberList::examples: return "example";
  }
  return "item";
}

std::string no_item_at(std::string_view kind_word, std::uint64_t at, std::size_t length) {
  // An empty list needs its own sentence: length - 1 is unsigned and would wrap to a huge number.
  // With at 5 and length 3 the other branch ends in "the draft has 3 (0 to 2)."
  if (length == 0) return fmt::format("There is no {} at {}: the draft has none.", kind_word, at);
  return fmt::format("There is no {} at {}: the draft has {} (0 to {}).", kind_word, at, length, length - 1);
}

// Looks for no matching id: without `at` the pillar is appended even if one with its id is there,
// unless the caller got the place from place_of first.
Result<void> set_pillar_item(std::vector<pillars::Pillar>& list, pillars::Pillar item,
                             std::optional<std::uint64_t> at) {
  return set_list_item(list, std::move(item), at, "pillar");
}
Result<void> set_example_item(std::vector<examples::Example>& list, examples::Example item,
                              std::optional<std::uint64_t> at) {
  return set_list_item(list, std::move(item), at, "example");
}
Result<void> remove_pillar_at(std::vector<pillars::Pillar>& list, std::uint64_t at) {
  return remove_list_item(list, at, "pillar");
}
Result<void> remove_example_at(std::vector<examples::Example>& list, std::uint64_t at) {
  return remove_list_item(list, at, "example");
}

Result<pillars::Pillar> deserialize_pillar_from_value(const Json& value) {
  return json::from_value<pillars::Pillar>(value);
}
Result<pillars::Pillar> deserialize_pillar_from_held_value(const Json& value) {
  return json::from_held_value<pillars::Pillar>(value);
}
Result<std::optional<pillars::Purpose>> deserialize_purpose_from_value(const Json& value) {
  return json::from_value<std::optional<pillars::Purpose>>(value);
}
Result<pillars::Purpose> deserialize_purpose_from_held_value(const Json& value) {
  return json::from_held_value<pillars::Purpose>(value);
}
Result<std::vector<pillars::Format>> deserialize_formats_from_value(const Json& value) {
  return json::from_value<std::vector<pillars::Format>>(value);
}
Result<std::vector<pillars::Format>> deserialize_formats_from_held_value(const Json& value) {
  return json::from_held_value<std::vector<pillars::Format>>(value);
}
Result<std::optional<std::uint8_t>> deserialize_share_from_value(const Json& value) {
  return json::from_value<std::optional<std::uint8_t>>(value);
}
Result<member::Fact> deserialize_fact_from_value(const Json& value) {
  return json::from_value<member::Fact>(value);
}
Result<member::Aim> deserialize_aim_from_value(const Json& value) {
  return json::from_value<member::Aim>(value);
}
Result<member::Pick> deserialize_pick_from_value(const Json& value) {
  return json::from_value<member::Pick>(value);
}
// Goes through the held reader, and takes an array of fields in order as well as an object.
Result<examples::Example> deserialize_strategy_example_from_map(const Json& value) {
  return json::from_held_value<examples::Example>(value);
}

Result<org::Alternative> decode_alternative(const Json& value) {
  return json::from_value<org::Alternative>(value);
}
Result<org::Differentiator> decode_differentiator(const Json& value) {
  return json::from_value<org::Differentiator>(value);
}
Result<org::Audience> decode_audience(const Json& value) {
  return json::from_value<org::Audience>(value);
}
Result<org::Message> decode_message(const Json& value) {
  return json::from_value<org::Message>(value);
}
Result<std::vector<org::Proof>> decode_proof_list(const Json& value) {
  return json::from_value<std::vector<org::Proof>>(value);
}
Result<std::vector<org::Proof>> decode_held_proof_list(const Json& value) {
  return json::from_held_value<std::vector<org::Proof>>(value);
}
Result<org::Goal> decode_goal(const Json& value) {
  return json::from_value<org::Goal>(value);
}
Result<org::ChannelNote> decode_channel_note(const Json& value) {
  return json::from_value<org::ChannelNote>(value);
}

Result<OrgItem> decode_held_org_item_value(OrgKind kind, const Json& value) {
  OrgItem item;
  item.kind = kind;
  json::HeldSource src(value);
  try {
    // The value arrives without its tag, so the kind is passed separately and decides which type
    // is read into item.value. This calls the codec itself, which reports a bad value by throwing;
    // the catch turns that into the error Result the other readers give.
    json::AdjacentCodec<OrgItem>::read_value(src, kind, item.value);
  } catch (json::ReadError& e) {
    return std::unexpected(std::move(e.message));
  }
  return item;
}

// Takes the tagged whole, with kind and value in either order, or the pair as an array such as
// ["goal", {"what": "demos"}].
Result<OrgItem> read_org_item(const Json& value) {
  return json::from_value<OrgItem>(value);
}
Result<OrgList> read_org_list(const Json& value) {
  return json::from_value<OrgList>(value);
}
Result<MemberItem> read_member_item(const Json& value) {
  return json::from_value<MemberItem>(value);
}
Result<MemberList> read_member_list(const Json& value) {
  return json::from_value<MemberList>(value);
}

}  // namespace plovern_lib::state::drafting
