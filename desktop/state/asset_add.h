#pragma once

// Putting files into the organisation's library: bytes the application
// holds, a file fetched from a web address, or a file on this computer.
// Each creates the asset on the server, writes its note when one is given
// and tells every view that the library changed.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "assets/asset.h"
#include "desktop/remote/asset_uploads.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

using plovern_core::assets::Asset;

// Files added from bytes or from this computer are at most 1 GiB (exactly
// 1 GiB is taken); fetched ones at most 100 MiB.
inline constexpr std::uint64_t largest_added_file = 1'073'741'824;
inline constexpr std::uint64_t largest_fetched_file = 104'857'600;

// "{name} is {MiB rounded up} MB: a file is at most {limit in MiB} MB"
std::string file_too_large_sentence(std::string_view name, std::uint64_t bytes, std::uint64_t limit);

struct NewAsset {
  std::string name;
  std::string mime;
  std::optional<std::string> source_url;
  remote::assets::UploadBody content;
  plovern_core::assets::Purpose purpose = plovern_core::assets::Purpose::content;
  plovern_core::assets::Source source = plovern_core::assets::Source::upload;
  // Written on the asset right after it is created, unless blank.
  std::optional<std::string> note;
};

// Source "upload", no note; more than 1 GiB is refused unsent.
Result<Asset> add_asset_from_bytes(AppState& state, std::string name, std::string mime, std::string bytes,
                                   plovern_core::assets::Purpose purpose, std::stop_token stop = {});

// Fetches the address (http or https, at most 100 MiB) and adds the file with
// source "url" and the address, without its userinfo, as `sourceUrl`. The
// name is the given one trimmed, else the address's last path segment
// decoded, else its host.
Result<Asset> add_asset_from_url(AppState& state, const std::string& url, std::optional<std::string> name,
                                 std::optional<std::string> note, plovern_core::assets::Purpose purpose,
                                 std::stop_token stop = {});

// Creates the asset and writes its note. A failed note leaves the asset in
// the library and tells no view.
Result<Asset> store_asset_file(AppState& state, NewAsset asset, std::stop_token stop = {});

// The media type a fetched answer's Content-Type names: the text before any
// ";", trimmed and lower-cased, when the value is visible ASCII (and tabs)
// and that text holds a "/"; none otherwise.
std::optional<std::string> announced_media_type(std::string_view content_type);

// The name an address gives a fetched file: its last path segment
// percent-decoded, else its host, else "download".
std::string name_from_address(std::string_view normalised_url);

}  // namespace state
}  // namespace plovern_lib
