/*
 * Holds two families of messages as variants of small structs, followed by the compile-time
 * descriptions that fix their JSON form. Reading picks an alternative by its "type" word and then
 * fills that struct's fields, all of them required; writing goes the other way. A new message with
 * fields therefore needs a struct, a place in the variant, a record description and a tag in the
 * union. Each codec declared here has a matching line in the source file.
 */
#pragma once

// The live messages the change feed carries about single items: what the
// server tells (Told) and what the window says (Said). Read strictly: a
// message that does not read is dropped (Told) or refused (Said).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::cloud {

// The enumerator names are not what travels: the JSON words are set in the enumeration below and
// differ for org_strategy ("org-strategy") and member_strategy ("member-strategy"). A new kind
// needs its value() there too.
enum class ItemKind : std::uint8_t {
  publication,
  idea,
  issue,
  project,
  ref,
  org_strategy,
  member_strategy,
  skill,
  lead,
  proposal,
};

// Kind and id name an item together, and == compares both. The default kind is only a starting
// value: JSON without "kind" is refused, not read as a publication.
struct Item {
  ItemKind kind = ItemKind::publication;
  std::string id;
  bool operator==(const Item&) const = default;
};

// Ties one member to one item. Nothing in the type stops a member from appearing in several
// entries of a list.
struct Presence {
  std::string member;
  std::string email;
  Item item;
  bool operator==(const Presence&) const = default;
};

namespace told {
// updates may be empty but has to be present, and holds strings only. seq is signed with no lower
// limit of its own, so -1 reads.
struct Opened {
  Item item;
  bool keeper = false;
  std::vector<std::string> updates;
  std::int64_t seq = 0;
  bool operator==(const Opened&) const = default;
};
// Names its item, unlike said::Update, which carries the data alone. The data is an opaque string
// at this level: no field or description here looks inside it.
struct Update {
  Item item;
  std::string data;
  std::int64_t seq = 0;
  bool operator==(const Update&) const = default;
};
struct Awareness {
  Item item;
  std::string data;
  bool operator==(const Awareness&) const = default;
};
struct Keeper {
  Item item;
  bool operator==(const Keeper&) const = default;
};
// Within this namespace the plain name Presence means this struct, so the element type has to be
// spelled cloud::Presence.
struct Presence {
  std::vector<cloud::Presence> members;
  bool operator==(const Presence&) const = default;
};
}  // namespace told

// A struct derived from the variant, not an alias, which makes it a distinct type that can have
// its own JSON description. The inherited constructors let an alternative be turned into a Told
// directly. A default-made Told holds the first alternative, an Opened, so reordering the list
// changes that.
struct Told : std::variant<told::Opened, told::Update, told::Awareness, told::Keeper, told::Presence> {
  using variant::variant;
};

namespace said {
struct Open {
  Item item;
  bool operator==(const Open&) const = default;
};
// With no fields, its whole JSON form is {"type":"close"}; an "item" beside the type is refused.
struct Close {
  bool operator==(const Close&) const = default;
};
struct Update {
  std::string data;
  bool operator==(const Update&) const = default;
};
struct Awareness {
  std::string data;
  bool operator==(const Awareness&) const = default;
};
// upTo is spelled like its JSON key. It is signed, and a negative value such as -3 reads and
// writes unchanged.
struct Compact {
  std::string data;
  std::int64_t upTo = 0;
  bool operator==(const Compact&) const = default;
};
}  // namespace said

// Shares some struct names with Told but not the types: said::Update has no item or seq, so the
// two cannot stand in for each other.
struct Said : std::variant<said::Open, said::Close, said::Update, said::Awareness, said::Compact> {
  using variant::variant;
};

// From the text after "live:": one object, white space after it only, no
// key twice, exactly the variant's keys.
Result<Told> read_told(std::string_view text);
// From the `say` command's already-read argument.
Result<Said> read_said(const plovern_core::json::Json& value);

// Compact JSON, "type" first, then the fields in order.
std::string write_told(const Told& told);
// The key order of the input is not kept: {"upTo":-3,"data":"d","type":"compact"} read and written
// again gives {"type":"compact","data":"d","upTo":-3}.
std::string write_said(const Said& said);
// Gives the bare array, without the "type" and "members" that write_told puts round a
// told::Presence.
plovern_core::json::Json presences_json(const std::vector<Presence>& list);

}  // namespace plovern_lib::cloud

namespace plovern_core::json {
namespace lc = plovern_lib::cloud;
// Words are matched exactly, case included: "idea" reads, "Idea" does not. Changing a word here
// changes both what is read and what is written.
template <>
inline constexpr auto description<lc::ItemKind> = enumeration<lc::ItemKind>(
    "plovern_lib::cloud::ItemKind", value(lc::ItemKind::publication, "publication"),
    value(lc::ItemKind::idea, "idea"), value(lc::ItemKind::issue, "issue"),
    value(lc::ItemKind::project, "project"), value(lc::ItemKind::ref, "ref"),
    value(lc::ItemKind::org_strategy, "org-strategy"),
    value(lc::ItemKind::member_strategy, "member-strategy"), value(lc::ItemKind::skill, "skill"),
    value(lc::ItemKind::lead, "lead"), value(lc::ItemKind::proposal, "proposal"));
PLOVERN_JSON_CODEC_DECLARE(lc::ItemKind);
// Closed makes an unknown key inside the item spoil the whole message, and no_array_form keeps
// ["idea","i"] from being taken for {"kind":"idea","id":"i"}. The message records below ask for
// the same.
template <>
inline constexpr auto description<lc::Item> = record<lc::Item>(
    "plovern_lib::cloud::Item", json::closed.no_array_form(), "One item of the organisation's data.",
    field("kind", &lc::Item::kind, json::required, "What the item is."),
    field("id", &lc::Item::id, json::required, "The item's id."));
PLOVERN_JSON_CODEC_DECLARE(lc::Item);
template <>
inline constexpr auto description<lc::Presence> = record<lc::Presence>(
    "plovern_lib::cloud::Presence", json::closed.no_array_form(), "A member who has an item open.",
    field("member", &lc::Presence::member, json::required, "Which member."),
    field("email", &lc::Presence::email, json::required, "The member's email address."),
    field("item", &lc::Presence::item, json::required, "The item they have open."));
PLOVERN_JSON_CODEC_DECLARE(lc::Presence);
// An explicit specialisation has to be declared before a use that would instantiate the general
// template, so the records built from Item and Presence follow those two.
template <>
inline constexpr auto description<lc::told::Opened> =
    record<lc::told::Opened>("plovern_lib::cloud::told::Opened", json::closed.no_array_form(), "",
                             field("item", &lc::told::Opened::item, json::required),
                             field("keeper", &lc::told::Opened::keeper, json::required),
                             field("updates", &lc::told::Opened::updates, json::required),
                             field("seq", &lc::told::Opened::seq, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::told::Opened);
// seq has to be a whole number that fits 64 signed bits: 9223372036854775807 reads, while
// 9223372036854775808 and 1.5 do not.
template <>
inline constexpr auto description<lc::told::Update> =
    record<lc::told::Update>("plovern_lib::cloud::told::Update", json::closed.no_array_form(), "",
                             field("item", &lc::told::Update::item, json::required),
                             field("data", &lc::told::Update::data, json::required),
                             field("seq", &lc::told::Update::seq, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::told::Update);
// Required asks for the key, not for content, so "data":"" is accepted.
template <>
inline constexpr auto description<lc::told::Awareness> =
    record<lc::told::Awareness>("plovern_lib::cloud::told::Awareness", json::closed.no_array_form(), "",
                                field("item", &lc::told::Awareness::item, json::required),
                                field("data", &lc::told::Awareness::data, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::told::Awareness);
template <>
inline constexpr auto description<lc::told::Keeper> =
    record<lc::told::Keeper>("plovern_lib::cloud::told::Keeper", json::closed.no_array_form(), "",
                             field("item", &lc::told::Keeper::item, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::told::Keeper);
template <>
inline constexpr auto description<lc::told::Presence> =
    record<lc::told::Presence>("plovern_lib::cloud::told::Presence", json::closed.no_array_form(), "",
                               field("members", &lc::told::Presence::members, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::told::Presence);
// The word beside each struct selects it, wherever "type" stands among the keys. A missing word,
// or an unlisted one such as "kept", gives an error and no fallback alternative.
template <>
inline constexpr auto description<lc::Told> = tagged_union<lc::Told>(
    "plovern_lib::cloud::Told", "type", json::closed, "A live message from the server.",
    json::variant<lc::told::Opened>("opened"), json::variant<lc::told::Update>("update"),
    json::variant<lc::told::Awareness>("awareness"), json::variant<lc::told::Keeper>("keeper"),
    json::variant<lc::told::Presence>("presence"));
PLOVERN_JSON_CODEC_DECLARE(lc::Told);
template <>
inline constexpr auto description<lc::said::Open> =
    record<lc::said::Open>("plovern_lib::cloud::said::Open", json::closed.no_array_form(), "",
                           field("item", &lc::said::Open::item, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::said::Open);
template <>
inline constexpr auto description<lc::said::Update> =
    record<lc::said::Update>("plovern_lib::cloud::said::Update", json::closed.no_array_form(), "",
                             field("data", &lc::said::Update::data, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::said::Update);
template <>
inline constexpr auto description<lc::said::Awareness> =
    record<lc::said::Awareness>("plovern_lib::cloud::said::Awareness", json::closed.no_array_form(), "",
                                field("data", &lc::said::Awareness::data, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::said::Awareness);
template <>
inline constexpr auto description<lc::said::Compact> =
    record<lc::said::Compact>("plovern_lib::cloud::said::Compact", json::closed.no_array_form(), "",
                              field("data", &lc::said::Compact::data, json::required),
                              field("upTo", &lc::said::Compact::upTo, json::required));
PLOVERN_JSON_CODEC_DECLARE(lc::said::Compact);
// Close is listed as a unit because it has no record description, which is also why no codec is
// declared for it.
template <>
inline constexpr auto description<lc::Said> = tagged_union<lc::Said>(
    "plovern_lib::cloud::Said", "type", json::closed, "A live message from the window to the server.",
    json::variant<lc::said::Open>("open"), json::unit<lc::said::Close>("close"),
    json::variant<lc::said::Update>("update"), json::variant<lc::said::Awareness>("awareness"),
    json::variant<lc::said::Compact>("compact"));
PLOVERN_JSON_CODEC_DECLARE(lc::Said);
}  // namespace plovern_core::json
