#pragma once

// The organisation's asset library: pages of it, one asset, its changes and
// removal, a link to its file, its file read whole or by range, and a copy
// of it saved into the user's Downloads folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "assets/asset.h"
#include "desktop/remote/assets.h"
#include "desktop/result.h"
#include "desktop/scheme/fetched_file.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

inline constexpr std::string_view no_such_asset = "there is no such asset: list_assets gives the library's";
// A download whose answers and record disagree on the file's size ({} is the
// size the answers give, then the record's).
inline constexpr std::string_view size_mismatch_sentence = "the API sent a file of {} bytes for an asset of {} bytes";
// The window's page of the library.
inline constexpr std::uint32_t window_assets_page = 50;

// Which assets a page keeps, as far as each is given.
struct AssetFilter {
  std::optional<plovern_core::assets::Kind> kind;
  std::optional<plovern_core::assets::Purpose> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  bool operator==(const AssetFilter&) const = default;
};

// One page from `from` (none: the first), at most `limit` (kept to 1..100).
Result<plovern_core::assets::AssetPage> list_assets(AppState& state, const AssetFilter& filter,
                                                    const std::optional<std::string>& from, std::uint32_t limit,
                                                    std::stop_token stop = {});
// The window's page: always 50.
Result<plovern_core::assets::AssetPage> window_assets(AppState& state, const AssetFilter& filter,
                                                      const std::optional<std::string>& from,
                                                      std::stop_token stop = {});

// None when the server has no asset of that id.
Result<std::optional<plovern_core::assets::Asset>> fetch_asset(AppState& state, std::string_view id,
                                                               std::stop_token stop = {});
// The same with the not-found sentence.
Result<plovern_core::assets::Asset> load_asset(AppState& state, std::string_view id, std::stop_token stop = {});

// Sends the parts given; tells the window of the assets after success.
Result<plovern_core::assets::Asset> change_asset(AppState& state, std::string_view id,
                                                 const plovern_core::assets::AssetChange& change,
                                                 std::stop_token stop = {});

// True when removed, false when the server had none; the window is told of
// the assets after either answer.
Result<bool> delete_asset(AppState& state, std::string_view id, std::stop_token stop = {});

// The server's link with its base address before the path.
Result<remote::assets::AssetLink> load_asset_link(AppState& state, std::string_view id,
                                                  std::stop_token stop = {});

// The file whole (no range), or the range from the state's blocks.
Result<scheme::FetchedFile> read_asset_bytes(AppState& state, std::string_view id,
                                             std::optional<std::string_view> range, std::stop_token stop = {});

// An image of the library to show the agent: the asset, its bytes and its
// media type as one of the four the agent looks at.
struct AssetImage {
  plovern_core::assets::Asset asset;
  std::string bytes;
  std::string media_type;
};
inline constexpr std::int64_t largest_image_to_view = 5'242'880;

// Refuses, before reading a byte of the file, a video or a file, a media
// type other than the four, and an image recorded as larger than 5 MiB.
Result<AssetImage> view_asset(AppState& state, std::string_view id, std::stop_token stop = {});

// Saves the file into the Downloads folder under the asset's name (numbered
// when taken) and answers the path written. The file comes in 1 MiB ranged
// parts written at their offsets into a fresh ".partial" beside it, never
// held whole, then linked onto the first free name without replacing
// anything there; a failure leaves nothing behind.
Result<std::filesystem::path> download_asset_to_folder(AppState& state, std::string_view id,
                                                       std::stop_token stop = {});
// The same, as the text the window and the agent are shown.
Result<std::string> download_asset(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::AssetFilter> = [] {
  using T = plovern_lib::state::AssetFilter;
  return record<T>("plovern_lib::state::AssetFilter", closed, "Which assets a page keeps.",
                   field("kind", &T::kind, optional), field("purpose", &T::purpose, optional),
                   field("shipped", &T::shipped, optional), field("tag", &T::tag, optional),
                   field("search", &T::search, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::AssetFilter);
}  // namespace plovern_core::json
