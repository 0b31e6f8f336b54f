/*
 * Declares what a call to add a web file must carry, how that reads as JSON, and the function that
 * gives the tool's row; the codec is only declared here and compiled once in the .cpp.
 */
#pragma once

// The tool that adds a file found on the web to the organisation's library.

#include <optional>
#include <string>

#include "assets/asset.h"
#include "desktop/mcp/tool.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

namespace assets {
struct AddAssetArgs {
  std::string url;
  // The starting value never stands in for an omission: the description makes `purpose` required,
  // so a call without it is refused and the agent has to choose.
  plovern_core::assets::Purpose purpose = plovern_core::assets::Purpose::content;
  // Empty both when the key is left out and when it is null.
  std::optional<std::string> name;
  std::optional<std::string> note;
  bool operator==(const AddAssetArgs&) const = default;
};
}  // namespace assets

// The `add_asset` row, for the asset tools' table.
Tool add_asset_tool();

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// Closed, so a key such as `tags` refuses the call.
template <>
inline constexpr auto description<plovern_lib::mcp::assets::AddAssetArgs> = [] {
  using T = plovern_lib::mcp::assets::AddAssetArgs;
  return record<T>(
      "plovern_lib::mcp::assets::AddAssetArgs", closed, "",
      field("url", &T::url, required, "The web address of the file to add: \"https://…\"."),
      field("purpose", &T::purpose, required,
            "What it is for, never guessed: `content` (the org's own, to post), `design-system` (the\n"
            "org's brand, to follow) or `reference` (someone else's, to learn from; never posted).\n"
            "Ask the user when it isn't clear."),
      field("name", &T::name, optional, "Its name, \"team.png\"; as its address ends when not given."),
      field("note", &T::note, optional,
            "What it is and when to use it: \"Primary logo, white, for dark backgrounds\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::assets::AddAssetArgs);
}  // namespace plovern_core::json
