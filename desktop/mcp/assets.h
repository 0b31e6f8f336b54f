/*
 * Describes the JSON that the asset tools take and the path that a download answers with. Each
 * struct has a matching `description`, which ties its members to key names, says whether a key may
 * be left out and carries the wording given for it. A call's JSON is read into one of the argument
 * structs before its handler runs, so a missing or unknown key is refused before anything is sent.
 * A member added to a struct therefore needs a `field` line too.
 */
#pragma once

// The argument and answer records of the asset library's tools. Argument
// records refuse keys they do not declare.

#include <cstdint>
#include <optional>
#include <string>

#include "assets/asset.h"
#include "json/describe.h"

namespace plovern_lib::mcp::assets {

// Every member is optional, and an empty one means no filter. That differs from a value that
// happens to be empty or false: a tag of "" is still sent as `tag=`, and shipped false as
// `shipped=false`.
struct AssetsArgs {
  std::optional<plovern_core::assets::Kind> kind;
  std::optional<plovern_core::assets::Purpose> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  // Holds the number as the agent gave it, so it may lie outside 1 to 100.
  std::optional<std::uint32_t> limit;
  bool operator==(const AssetsArgs&) const = default;
};

// Shared by the five tools that need nothing but an id: get, link, view, remove and download. A
// field added here would appear in the input of all five.
struct AssetArgs {
  std::string id;
  bool operator==(const AssetArgs&) const = default;
};

struct UpdateAssetArgs {
  std::string id;
  // Kept apart from the id so that only the change forms the request body. Null has a meaning for
  // some parts: `{"alt":null,"name":null}` is sent as `{"alt":null}`, which takes the alt text off
  // and leaves the name alone.
  plovern_core::assets::AssetChange change;
  bool operator==(const UpdateAssetArgs&) const = default;
};

// Wraps the path in a record, so the answer is a JSON object and not a bare string.
struct Downloaded {
  std::string path;
  bool operator==(const Downloaded&) const = default;
};

}  // namespace plovern_lib::mcp::assets

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::assets::AssetsArgs> = [] {
  using T = plovern_lib::mcp::assets::AssetsArgs;
  // With `defaulted` and `null_as_default`, a key that is missing and a key set to null both leave
  // the member empty, so `"shipped":null` filters nothing.
  return record<T>(
      "plovern_lib::mcp::assets::AssetsArgs", closed, "",
      field("kind", &T::kind, defaulted, null_as_default, "Only images, videos or files."),
      field("purpose", &T::purpose, defaulted, null_as_default,
            "Only those for this purpose: `content` (the org's own, made to be posted),\n"
            "`design-system` (the org's brand: logos, colours, fonts, templates, to follow) or\n"
            "`reference` (someone else's, kept to learn from, never posted)."),
      field("shipped", &T::shipped, defaulted, null_as_default,
            "true: only what went out in the org's published posts (what it ships looks like these);\n"
            "false: only what hasn't."),
      field("tag", &T::tag, defaulted, null_as_default,
            "Only those with this content tag (an id from list_content_tags)."),
      field("search", &T::search, defaulted, null_as_default,
            "Only those holding every one of these words in their name, note or alt text."),
      field("cursor", &T::cursor, defaulted, null_as_default, "The previous page's `next`, for the page after it."),
      field("limit", &T::limit, defaulted, null_as_default, "How many assets, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::assets::AssetsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::assets::AssetArgs> = [] {
  using T = plovern_lib::mcp::assets::AssetArgs;
  return record<T>("plovern_lib::mcp::assets::AssetArgs", closed, "",
                   field("id", &T::id, required,
                         "The asset's id, from list_assets (or an idea's `![name](asset:<id>)`)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::assets::AssetArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::assets::UpdateAssetArgs> = [] {
  using T = plovern_lib::mcp::assets::UpdateAssetArgs;
  // Both keys must be there. An empty change, `{}`, is accepted and still sent, while null or a
  // string in its place is refused as an invalid type.
  return record<T>("plovern_lib::mcp::assets::UpdateAssetArgs", closed, "",
                   field("id", &T::id, required, "The asset's id, from list_assets."),
                   field("change", &T::change, required, "What changes; each part left out stays."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::assets::UpdateAssetArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::assets::Downloaded> = [] {
  using T = plovern_lib::mcp::assets::Downloaded;
  return record<T>("plovern_lib::mcp::assets::Downloaded", open,
                   "Where download_asset saved a file: `{ \"path\": \"/home/dana/Downloads/deck (1).pdf\" }`.",
                   field("path", &T::path, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::assets::Downloaded);
}  // namespace plovern_core::json
