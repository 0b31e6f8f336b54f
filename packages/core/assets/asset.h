/*
 * Describes the files an organisation keeps, the pages they are listed in and the edits made to
 * them, each with its JSON form. `Asset` is what is read, `AssetPage` carries a run of them with a
 * cursor to the next, and `AssetChange` travels the other way, holding only the parts to replace.
 * The two directions differ on purpose: an asset carries whole tags and a shipping time, while a
 * change carries tag ids and a yes or no. The codecs declared here are defined in asset.cpp.
 */
#pragma once

// The organisation's library of files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ideas/ideas.h"
#include "json/describe.h"
#include "json/patch.h"

namespace plovern_core::assets {

enum class Kind { image, video, file };
enum class Purpose { content, design_system, reference };
enum class Source { upload, url, ref, activity };
// What holds an asset in the library so that it cannot be deleted.
enum class Use { shipped, post, ref };

// Holds what is known about a file, not its contents: `bytes` is a size. The enum defaults are
// only starting values, since `kind`, `purpose` and `source` are required when an asset is read.
struct Asset {
  std::string id;
  Kind kind = Kind::image;
  std::string name;
  std::string mime;
  std::int64_t bytes = 0;
  Purpose purpose = Purpose::content;
  std::optional<std::int64_t> shipped_at;  // never for a reference
  std::optional<std::string> note;
  std::optional<std::string> alt;
  Source source = Source::upload;
  // Set when the file was fetched from an address. It is independent of `source` as far as the
  // type goes, so code that sets one has to see to the other.
  std::optional<std::string> source_url;
  std::vector<ContentTag> tags;
  std::optional<Use> in_use;  // none: it may be deleted
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Asset&) const = default;
};

// The cursor is the first asset of the next page, not the last of this one. With assets c, b, a
// and two to a page, the first page holds c and b with `next` = a; the second holds a, and `next`
// is none, which ends the listing.
struct AssetPage {
  std::vector<Asset> assets;
  std::optional<std::string> next;
  bool operator==(const AssetPage&) const = default;
};

// What changes of one asset: each part given replaces what it had. Only the
// note and the alt text can be taken off (given as null); a null name,
// purpose, mark or tag list keeps what it had. Written with the parts given
// only, so a part left out never reaches the server.
struct AssetChange {
  // A plain optional has one empty state, so a key left out and a key given as null both end up as
  // none, and the name stays.
  std::optional<std::string> name;
  std::optional<Purpose> purpose;
  // Has three states: true marks the asset shipped, false takes the mark off, none leaves it
  // alone. Only the mark is sent; the time in `Asset::shipped_at` has no counterpart here.
  std::optional<bool> shipped;
  // `Patch` rather than an optional, because three cases must stay apart: left out (keep), null
  // (take off) and a text (replace). An optional would merge the first two, and a note could no
  // longer be removed.
  json::Patch<std::string> note;
  json::Patch<std::string> alt;
  // None keeps the tags, while an empty list is a given part and so replaces them with nothing. A
  // given list is the full new set, so to add one tag, send the ids already in `Asset::tags` along
  // with the new one.
  std::optional<std::vector<std::string>> tag_ids;
  bool operator==(const AssetChange&) const = default;
};

}  // namespace plovern_core::assets

namespace plovern_core::json {
template <>
inline constexpr auto description<assets::Kind> = enumeration<assets::Kind>(
    "plovern_core::assets::Kind", value(assets::Kind::image, "image"), value(assets::Kind::video, "video"),
    value(assets::Kind::file, "file"));
// Only declares the codec. A type described in this header also needs its PLOVERN_JSON_CODEC line
// in asset.cpp, which holds the definition.
PLOVERN_JSON_CODEC_DECLARE(assets::Kind);
// The text is not always the enumerator's name: `design_system` is written "design-system", with a
// hyphen.
template <>
inline constexpr auto description<assets::Purpose> = enumeration<assets::Purpose>(
    "plovern_core::assets::Purpose", value(assets::Purpose::content, "content"),
    value(assets::Purpose::design_system, "design-system"), value(assets::Purpose::reference, "reference"));
PLOVERN_JSON_CODEC_DECLARE(assets::Purpose);
// "ref" is a text of both `Source` and `Use`, and neither is the "reference" of `Purpose`. The
// three enums answer different questions, so their values cannot stand in for each other.
template <>
inline constexpr auto description<assets::Source> = enumeration<assets::Source>(
    "plovern_core::assets::Source", value(assets::Source::upload, "upload"), value(assets::Source::url, "url"),
    value(assets::Source::ref, "ref"), value(assets::Source::activity, "activity"));
PLOVERN_JSON_CODEC_DECLARE(assets::Source);
template <>
inline constexpr auto description<assets::Use> = enumeration<assets::Use>(
    "plovern_core::assets::Use", value(assets::Use::shipped, "shipped"), value(assets::Use::post, "post"),
    value(assets::Use::ref, "ref"));
PLOVERN_JSON_CODEC_DECLARE(assets::Use);

// `inUse` is `defaulted` where the other nullable fields are `optional`, so that an answer without
// the key still reads. It then reads as none, the same value as for an asset that nothing holds.
template <>
inline constexpr auto description<assets::Asset> = record<assets::Asset>(
    "plovern_core::assets::Asset", open,
    "An asset of the org's library. In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"kind\": \"image\", \"name\": \"team.png\", \"mime\": \"image/png\", \"bytes\": 48213,\n"
    "  \"purpose\": \"content\", \"shippedAt\": 1792000000000,\n"
    "  \"note\": \"The 2026 offsite, for hiring posts\", \"alt\": \"The team at the offsite\",\n"
    "  \"source\": \"upload\", \"sourceUrl\": null,\n"
    "  \"tags\": [{ \"id\": \"…\", \"name\": \"Hiring\", \"createdAt\": 1792000000000 }], \"inUse\": \"shipped\",\n"
    "  \"createdBy\": \"<user>\", \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```",
    field("id", &assets::Asset::id, required), field("kind", &assets::Asset::kind, required),
    field("name", &assets::Asset::name, required, "Its file's name: \"team.png\"."),
    field("mime", &assets::Asset::mime, required), field("bytes", &assets::Asset::bytes, required, "How big it is."),
    field("purpose", &assets::Asset::purpose, required),
    field("shippedAt", &assets::Asset::shipped_at, optional,
          "When it first went out in one of the org's published posts: landed in production. Set\n"
          "when Publora says a post with it is published, or by hand for one posted before; `None`\n"
          "while it hasn't (and always for a reference)."),
    field("note", &assets::Asset::note, optional,
          "What it is and when to use it, for whoever picks it, people and the agent alike:\n"
          "\"Primary logo, white, for dark backgrounds\"."),
    field("alt", &assets::Asset::alt, optional,
          "What an image or a video shows, for those who can't see it; `None` until written."),
    field("source", &assets::Asset::source, required),
    field("sourceUrl", &assets::Asset::source_url, optional, "The address it was fetched from, when it came from one."),
    field("tags", &assets::Asset::tags, required, "Its content tags, by name."),
    field("inUse", &assets::Asset::in_use, defaulted,
          "What holds it in the library, so it can't be deleted ([`Use`]); `None` for one that can.\n"
          "Missing from an API before 1.4.0, as `None`."),
    field("createdBy", &assets::Asset::created_by, required, "The member who added it."),
    field("createdAt", &assets::Asset::created_at, required), field("updatedAt", &assets::Asset::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(assets::Asset);

// The lambda is called on the spot: it gives the alias `T` a scope of its own while the variable
// template still gets a single constant expression as its initialiser.
template <>
inline constexpr auto description<assets::AssetPage> = [] {
  using T = assets::AssetPage;
  return record<T>("plovern_core::assets::AssetPage", open,
                   "A page of assets, the latest added first, and the id of the next page's first; `None` after\n"
                   "the last.",
                   field("assets", &T::assets, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(assets::AssetPage);

// Each field carries `omit_when_absent`; without it an untouched note would be written as null,
// and the server would take that as a request to remove it. A change with only the name set is
// written as `{ "name": "team.png" }`.
template <>
inline constexpr auto description<assets::AssetChange> = [] {
  using T = assets::AssetChange;
  // `closed`, where `Asset` and `AssetPage` are `open`. The same word on `channels::Owner` gives a
  // schema with `additionalProperties` false.
  return record<T>(
      "plovern_core::assets::AssetChange", closed,
      "What changes of an asset (`PUT /v1/orgs/<org>/assets/<id>`): each part given, in place of\n"
      "what it had; `alt: null` or `note: null` takes it off. In JSON: `{ \"name\": \"team.png\" }`,\n"
      "`{ \"purpose\": \"design-system\", \"note\": \"Primary logo, for dark backgrounds\" }`,\n"
      "`{ \"shipped\": true }`, `{ \"alt\": \"The team at the offsite\", \"tagIds\": [\"…\"] }`.",
      field("name", &T::name, optional, omit_when_absent),
      field("purpose", &T::purpose, optional, omit_when_absent),
      field("shipped", &T::shipped, optional, omit_when_absent,
            "True marks it shipped (gone out in one of the org's posts, before Plovern knew of it);\n"
            "false takes that off. A reference never ships."),
      field("note", &T::note, optional, omit_when_absent,
            "Given (even as `null`), it replaces the note; left out, it stays."),
      field("alt", &T::alt, optional, omit_when_absent,
            "Given (even as `null`), it replaces the alt text; left out, it stays."),
      field("tagIds", &T::tag_ids, optional, omit_when_absent, "The org's content tags, by id."));
}();
PLOVERN_JSON_CODEC_DECLARE(assets::AssetChange);
}  // namespace plovern_core::json
