/*
 * Makes the row of the `add_asset` tool: a call's arguments are read through the codec compiled
 * here, handed to the state to fetch and store the file, and the asset or the failure goes back as
 * the answer.
 */
#include "desktop/mcp/asset_add.h"

#include "desktop/mcp/rows.h"
#include "desktop/state/asset_add.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::assets::AddAssetArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using plovern_core::assets::Asset;

// The order differs from the record's: `purpose` goes last. `name` and `note` have the same type,
// so swapping them would still compile.
Result<Asset> add_asset(AppState& state, const assets::AddAssetArgs& args, std::stop_token stop) {
  return state::add_asset_from_url(state, args.url, args.name, args.note, args.purpose, stop);
}

// clang-format off
constexpr std::string_view add_asset_text = "Fetches the file at a web address and adds it to the org's library, up to 100 MB, saying what it is for (`purpose`: content, design-system or reference; ask the user when it isn't clear, never guess), with a `note` on what it is and when to use it. Returns the asset; embed it in an idea as `![name](asset:<id>)`.";
// clang-format on

}  // namespace

Tool add_asset_tool() {
  return tool<assets::AddAssetArgs, Asset, &add_asset>("add_asset", add_asset_text);
}

}  // namespace plovern_lib::mcp
