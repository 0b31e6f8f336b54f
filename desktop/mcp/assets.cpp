// The tools of the organisation's asset library, in the order agents see
// them registered: the reads, adding a file, then the changes.
#include "desktop/mcp/assets.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/asset_add.h"
#include "desktop/mcp/assets_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/platform/base64.h"
#include "desktop/state/assets.h"
#include "json/record.h"

namespace plovern_core::json {
// These pair with the PLOVERN_JSON_CODEC_DECLARE lines in the header; a record declared there
// needs its line here as well.
PLOVERN_JSON_CODEC(plovern_lib::mcp::assets::AssetsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::assets::AssetArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::assets::UpdateAssetArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::assets::Downloaded);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using assets::AssetArgs;
using assets::AssetsArgs;
using assets::Downloaded;
using assets::UpdateAssetArgs;
using plovern_core::assets::Asset;
using plovern_core::assets::AssetPage;
using remote::assets::AssetLink;

// Used only when the call gives no limit. The `limit` field's description in the header tells
// agents the same 50, so the two must change together.
constexpr std::uint32_t assets_page = 50;

Result<AssetPage> list_assets(AppState& state, const AssetsArgs& args, std::stop_token stop) {
  // The filter is filled by position. Tag and search are both optional strings in the arguments,
  // so swapping them may well compile and quietly search by the wrong one.
  const state::AssetFilter filter{args.kind, args.purpose, args.shipped, args.tag, args.search};
  // A limit that was given goes on unchecked, even 0, because value_or replaces only an absent
  // one. The bounds are applied further down: the tests see 0 sent as 1 and 250 as 100.
  return state::list_assets(state, filter, args.cursor, args.limit.value_or(assets_page), stop);
}
Result<Asset> get_asset(AppState& state, const AssetArgs& args, std::stop_token stop) {
  return state::load_asset(state, args.id, stop);
}
Result<AssetLink> get_asset_link(AppState& state, const AssetArgs& args, std::stop_token stop) {
  return state::load_asset_link(state, args.id, stop);
}
Result<Asset> update_asset(AppState& state, const UpdateAssetArgs& args, std::stop_token stop) {
  return state::change_asset(state, args.id, args.change, stop);
}
Result<Removed> remove_asset(AppState& state, const AssetArgs& args, std::stop_token stop) {
  // An asset that does not exist is an ordinary answer here, `{"removed":false}`, where the other
  // tools answer it with an error.
  return removed_answer(state::delete_asset(state, args.id, stop));
}
Result<Downloaded> download_asset(AppState& state, const AssetArgs& args, std::stop_token stop) {
  auto path = state::download_asset(state, args.id, stop);
  if (!path) return std::unexpected(std::move(path.error()));
  return Downloaded{std::move(*path)};
}

// A line with the asset, then the image; no structured content.
CallOutcome view_asset(AppState& state, const CallArgs& call, std::stop_token stop) {
  auto args = rows::read_args<AssetArgs>(call);
  // Two kinds of failure leave this handler. Arguments that cannot be read are returned as the
  // unexpected value, a protocol error; an image that cannot be shown becomes a normal result with
  // isError set, which the agent can read.
  if (!args) return std::unexpected(args.error());
  auto image = state::view_asset(state, args->id, stop);
  if (!image) return error_result(image.error());
  Json asset;
  try {
    // Writing the record may throw, and the catch turns that into an error outcome so that no
    // exception leaves the handler.
    asset = json::to_json(image->asset);
  } catch (const std::exception& e) {
    return std::unexpected(unwritable(e));
  }
  auto text = answer_text(asset);
  if (!text) return std::unexpected(std::move(text.error()));
  // JSON cannot hold raw bytes, hence the base64: the 8 bytes `PNG-8byt` become `UE5HLThieXQ=`.
  // The image's media_type may differ from the record's own mime, which the text keeps as it was
  // written.
  Json content = Json::array({Json{{"type", "text"}, {"text", std::move(*text)}},
                              Json{{"type", "image"},
                                   {"data", platform::encode_base64(image->bytes)},
                                   {"mimeType", std::move(image->media_type)}}});
  return Json{{"content", std::move(content)}, {"isError", false}};
}

}  // namespace

// clang-format off
const Tool asset_tools_rows[] = {
    tool<AssetsArgs, AssetPage, &list_assets>("list_assets", assets::texts::list_assets),
    tool<AssetArgs, Asset, &get_asset>("get_asset", assets::texts::get_asset),
    tool<AssetArgs, AssetLink, &get_asset_link>("get_asset_link", assets::texts::get_asset_link),
    {"view_asset", assets::texts::view_asset, &rows::input_schema<AssetArgs>, nullptr, &view_asset},
    add_asset_tool(),
    tool<UpdateAssetArgs, Asset, &update_asset>("update_asset", assets::texts::update_asset),
    tool<AssetArgs, Removed, &remove_asset>("remove_asset", assets::texts::remove_asset),
    tool<AssetArgs, Downloaded, &download_asset>("download_asset", assets::texts::download_asset),
};
// clang-format on
const ToolTable asset_tools{asset_tools_rows};

}  // namespace plovern_lib::mcp
