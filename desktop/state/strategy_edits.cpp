// The edits of the two drafts: whole parts, and one item at a time.

#include "desktop/state/strategy.h"
#include "desktop/state/strategy_sides.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::strategy::StrategyChange);
PLOVERN_JSON_CODEC(plovern_lib::state::strategy::OwnStrategyChange);

namespace plovern_lib::state {

namespace {

using namespace drafting;
using strategy::OwnStrategyChange;
using strategy::StrategyChange;

// Trimmed of white space; nothing left clears the field.
void set_text(std::optional<std::string>& field, std::string_view text) {
  // Only the ends are trimmed: "  Head of sales " is stored as "Head of sales". A blank text
  // becomes no value, so an empty string is never stored by this path.
  const auto cut = plovern_core::unicode::trim(text);
  if (cut.empty())
    field.reset();
  else
    field = std::string(cut);
}

// No value leaves the part as it is, while a given one takes its place entirely, so an empty list
// clears the part. The value is moved out, so the same change cannot be applied a second time.
template <class T>
void replace(T& part, std::optional<T>& given) {
  if (given) part = std::move(*given);
}

// Tells what makes two items the same for place_of. With by_id, items with equal ids match even if
// their other fields differ, which is how an edited item finds its earlier self.
const auto by_id = [](const auto& item) -> const std::string& { return item.id; };
// For items without an id, such as an area of expertise or an aim, the value is its own identity.
// It returns a reference to its argument, so the result must not be kept longer than the item.
const auto itself = [](const auto& item) -> const auto& { return item; };

// Sets an item that has an identity: in place of the first with the same
// one when no place is given.
template <class T, class Identity>
Result<void> set_identified(std::vector<T>& list, T item, std::optional<std::uint64_t> at, std::string_view word,
                            Identity identity) {
  // The place must be found before the item is moved, because place_of still reads its identity.
  const auto place = place_of(list, item, at, identity);
  return set_list_item(list, std::move(item), place, word);
}

// Applies one item to the org's record. The kind picks both the field and the type taken from the
// value, so the two must agree: std::get throws std::bad_variant_access when they do not. The
// value is moved out in the list cases, so the item is spent afterwards.
Result<void> set_org_item(OrgStrategyRecord& s, OrgItem& item, std::optional<std::uint64_t> at) {
  auto& v = item.value;
  switch (item.kind) {
    // The three text kinds are single fields, so they ignore the place and cannot fail; a blank
    // text clears them.
    case OrgKind::one_liner: set_text(s.positioning.one_liner, std::get<std::string>(v)); return {};
    case OrgKind::category: set_text(s.positioning.category, std::get<std::string>(v)); return {};
    case OrgKind::value_proposition: set_text(s.messaging.value_proposition, std::get<std::string>(v)); return {};
    // Alternatives have no identity here, so the given place goes on untouched and no search for
    // an equal item is made. The same holds for differentiators, messages, goals and channel
    // notes.
    case OrgKind::alternative:
      return set_list_item(s.positioning.alternatives, std::get<org::Alternative>(std::move(v)), at, "alternative");
    case OrgKind::differentiator:
      return set_list_item(s.positioning.differentiators, std::get<org::Differentiator>(std::move(v)), at,
                           "differentiator");
    case OrgKind::audience:
      // Matching by id makes saving an audience again an edit: if the one with that id is at index
      // 1 and no place is given, index 1 is replaced and the list keeps its length.
      return set_identified(s.audiences, std::get<org::Audience>(std::move(v)), at, "audience", by_id);
    case OrgKind::message:
      return set_list_item(s.messaging.messages, std::get<org::Message>(std::move(v)), at, "message");
    // Finds the place by id as set_identified does, but ends in set_pillar_item, so the steps are
    // written out. Here too the search has to precede the move.
    case OrgKind::pillar: {
      auto pillar = std::get<pillars::Pillar>(std::move(v));
      const auto place = place_of(s.pillars, pillar, at, by_id);
      return set_pillar_item(s.pillars, std::move(pillar), place);
    }
    case OrgKind::example: return set_example_item(s.examples, std::get<examples::Example>(std::move(v)), at);
    case OrgKind::goal: return set_list_item(s.goals, std::get<org::Goal>(std::move(v)), at, "goal");
    case OrgKind::channel:
      return set_list_item(s.channels, std::get<org::ChannelNote>(std::move(v)), at, "channel note");
  }
  // Reached only by a kind outside the listed ones; such an item changes nothing and still counts
  // as success.
  return {};
}

// Removes by place alone, never by id, so the caller's place must refer to the list as it stands
// in the record being edited. Pillars and examples go through removers of their own, which take no
// word.
Result<void> remove_org_item(OrgStrategyRecord& s, OrgList list, std::uint64_t at) {
  const auto word = kind_word(list);
  switch (list) {
    case OrgList::alternatives: return remove_list_item(s.positioning.alternatives, at, word);
    case OrgList::differentiators: return remove_list_item(s.positioning.differentiators, at, word);
    case OrgList::audiences: return remove_list_item(s.audiences, at, word);
    case OrgList::messages: return remove_list_item(s.messaging.messages, at, word);
    case OrgList::pillars: return remove_pillar_at(s.pillars, at);
    case OrgList::examples: return remove_example_at(s.examples, at);
    case OrgList::goals: return remove_list_item(s.goals, at, word);
    case OrgList::channels: return remove_list_item(s.channels, at, word);
  }
  return {};
}

// The member's counterpart of set_org_item, with the same demand that kind and value agree. Role
// and instructions are single texts and ignore the place.
Result<void> set_own_item(OwnStrategyRecord& s, MemberItem& item, std::optional<std::uint64_t> at) {
  auto& v = item.value;
  switch (item.kind) {
    case MemberKind::role: set_text(s.role, std::get<std::string>(v)); return {};
    case MemberKind::instructions: set_text(s.instructions, std::get<std::string>(v)); return {};
    case MemberKind::expertise: {
      // An area already there (compared once trimmed) stays where it is.
      std::string area(plovern_core::unicode::trim(std::get<std::string>(v)));
      // Trimming comes first so that both the comparison and the stored text use the same form: "
      // pricing " given without a place matches a stored "pricing" and takes its position instead
      // of being added as a second entry.
      return set_identified(s.expertise, std::move(area), at, "area of expertise", itself);
    }
    case MemberKind::fact: return set_list_item(s.facts, std::get<member::Fact>(std::move(v)), at, "fact");
    // An aim is compared as a whole, so setting one that is already there without a place does not
    // list it twice.
    case MemberKind::goal: return set_identified(s.goals, std::get<member::Aim>(v), at, "goal", itself);
    // A pick is matched by its id, so picking the same pillar again replaces the earlier pick.
    case MemberKind::org_pillar:
      return set_identified(s.org_pillars, std::get<member::Pick>(std::move(v)), at, "org pillar", by_id);
    case MemberKind::pillar: {
      auto pillar = std::get<pillars::Pillar>(std::move(v));
      const auto place = place_of(s.pillars, pillar, at, by_id);
      return set_pillar_item(s.pillars, std::move(pillar), place);
    }
    case MemberKind::example: return set_example_item(s.examples, std::get<examples::Example>(std::move(v)), at);
  }
  return {};
}

Result<void> remove_own_item(OwnStrategyRecord& s, MemberList list, std::uint64_t at) {
  const auto word = kind_word(list);
  switch (list) {
    case MemberList::expertise: return remove_list_item(s.expertise, at, word);
    case MemberList::facts: return remove_list_item(s.facts, at, word);
    case MemberList::goals: return remove_list_item(s.goals, at, word);
    // This drops the member's pick from their own record; the pillars of the org are not touched.
    // The member's own pillars are the separate case below.
    case MemberList::org_pillars: return remove_list_item(s.org_pillars, at, word);
    case MemberList::pillars: return remove_pillar_at(s.pillars, at);
    case MemberList::examples: return remove_example_at(s.examples, at);
  }
  return {};
}

}  // namespace

// One template serves both drafts, and the side given to it, Org or Own, decides which record is
// loaded.
Result<OrgStrategyRecord> load_org_draft_or_strategy(AppState& state, std::stop_token stop) {
  return sides::load_draft_or_strategy<sides::Org>(state, stop);
}
Result<OwnStrategyRecord> load_own_draft_or_strategy(AppState& state, std::stop_token stop) {
  return sides::load_draft_or_strategy<sides::Own>(state, stop);
}

Result<std::optional<remote::OrgDraft>> update_strategy_draft(AppState& state, StrategyChange change,
                                                               std::stop_token stop) {
  // Parts the change leaves out keep the content of the record that edit_draft hands in, so a
  // change with only goals alters only the goals. This edit has no failing step of its own; errors
  // come from edit_draft.
  return sides::edit_draft<sides::Org>(state, stop, [&](OrgStrategyRecord& s) -> Result<void> {
    replace(s.positioning, change.positioning);
    replace(s.audiences, change.audiences);
    replace(s.messaging, change.messaging);
    replace(s.pillars, change.pillars);
    replace(s.voice, change.voice);
    replace(s.style, change.style);
    replace(s.examples, change.examples);
    replace(s.goals, change.goals);
    replace(s.channels, change.channels);
    replace(s.design_system, change.design_system);
    return {};
  });
}

Result<std::optional<remote::OwnDraft>> update_own_strategy_draft(AppState& state, OwnStrategyChange change,
                                                                   std::stop_token stop) {
  return sides::edit_draft<sides::Own>(state, stop, [&](OwnStrategyRecord& s) -> Result<void> {
    // Role and instructions go through set_text instead of replace, which gives three outcomes: an
    // absent value keeps the text, a blank one clears it, and any other is stored trimmed. With
    // replace, a blank text would be stored as it is.
    if (change.role) set_text(s.role, *change.role);
    replace(s.expertise, change.expertise);
    replace(s.facts, change.facts);
    replace(s.goals, change.goals);
    replace(s.org_pillars, change.org_pillars);
    replace(s.pillars, change.pillars);
    replace(s.voice, change.voice);
    replace(s.style, change.style);
    replace(s.examples, change.examples);
    if (change.instructions) set_text(s.instructions, *change.instructions);
    return {};
  });
}

Result<std::optional<remote::OrgDraft>> set_org_strategy_item(AppState& state, OrgItem item,
                                                               std::optional<std::uint64_t> at,
                                                               std::stop_token stop) {
  // The item is this function's own copy and is captured by reference, so set_org_item can move
  // its value into the record. An error from there becomes the result of the edit step.
  return sides::edit_draft<sides::Org>(state, stop,
                                       [&](OrgStrategyRecord& s) { return set_org_item(s, item, at); });
}

Result<std::optional<remote::OrgDraft>> remove_org_strategy_item(AppState& state, OrgList list, std::uint64_t at,
                                                                  std::stop_token stop) {
  // The place is looked up in the record edit_draft passes in, inside the edit step.
  return sides::edit_draft<sides::Org>(state, stop,
                                       [&](OrgStrategyRecord& s) { return remove_org_item(s, list, at); });
}

Result<std::optional<remote::OwnDraft>> set_own_strategy_item(AppState& state, MemberItem item,
                                                               std::optional<std::uint64_t> at,
                                                               std::stop_token stop) {
  // Works as for the org's items, on the member's own record: the place may be none, and then
  // items with an identity replace their match.
  return sides::edit_draft<sides::Own>(state, stop,
                                       [&](OwnStrategyRecord& s) { return set_own_item(s, item, at); });
}

Result<std::optional<remote::OwnDraft>> remove_own_strategy_item(AppState& state, MemberList list,
                                                                  std::uint64_t at, std::stop_token stop) {
  // Unlike setting, removing requires a place, so there is no search by identity to fall back on.
  return sides::edit_draft<sides::Own>(state, stop,
                                       [&](OwnStrategyRecord& s) { return remove_own_item(s, list, at); });
}

}  // namespace plovern_lib::state
