#pragma once

// The organisation's asset library on the cloud server: one asset read by
// its id, its changes and removal, its file whole or by byte range, and the
// link to its file that opens without a session.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "assets/asset.h"
#include "desktop/cloud/bytes.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::remote::assets {

// The server's link to an asset's file: a path under its base address.
struct FileLink {
  std::string path;
  std::int64_t expires = 0;
  bool operator==(const FileLink&) const = default;
};

// The link as the window and the agent get it: the whole address.
struct AssetLink {
  std::string url;
  std::int64_t expires = 0;
  bool operator==(const AssetLink&) const = default;
};

// GET /assets/{id}: the asset, none when the server has none with that id
// (or the id cannot be one: nothing is sent), or the failure's sentence.
Result<std::optional<plovern_core::assets::Asset>> fetch_asset(const cloud::OrgSession& session,
                                                               std::string_view id, std::stop_token stop = {});

// PUT /assets/{id} with the parts of the change given, in their order: the
// asset as it now stands, none for an id the server does not know.
Result<std::optional<plovern_core::assets::Asset>> write_asset_change(
    const cloud::OrgSession& session, std::string_view id, const plovern_core::assets::AssetChange& change,
    std::stop_token stop = {});

// DELETE /assets/{id}: true when removed, false when the server had none.
Result<bool> delete_asset_record(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop = {});

// GET /assets/{id}/link: none for an id the server does not know.
Result<std::optional<FileLink>> fetch_asset_link(const cloud::OrgSession& session, std::string_view id,
                                                 std::stop_token stop = {});

// GET /assets/{id}/file, with the Range header when given (the caller's
// whole value). The answer's status, bytes and its Content-Type and
// Content-Range as they came; nothing here checks them.
Result<cloud::CloudFile> fetch_asset_file_part(const cloud::OrgSession& session, std::string_view id,
                                               std::optional<std::string_view> range,
                                               std::stop_token stop = {});

// GET /assets/{id}/file without a Range, its body handed to `take` as it
// arrives and never held (`take` answering false aborts it).
Result<cloud::CloudFile> stream_asset_file(const cloud::OrgSession& session, std::string_view id,
                                           const std::function<bool(std::string_view)>& take,
                                           std::stop_token stop = {});

// GET /assets/{id}/file once for each Range header, at most 8 at once on
// the fan-out. Each answer (a 416 naming the size included) goes to `done`
// with its index as it completes, a failure as its sentence (a signed-out
// answer forgets the session first); `done` answering false abandons the
// rest.
using FilePartDone = std::function<bool(std::size_t, Result<cloud::CloudFile>)>;
// `whole_past` goes with each request (cloud::ByteGet).
void fetch_asset_file_parts(const cloud::OrgSession& session, std::string_view id,
                            std::span<const std::string> ranges, const FilePartDone& done,
                            std::stop_token stop = {},
                            const std::function<bool(std::uint64_t)>& whole_past = {});

}  // namespace plovern_lib::remote::assets

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::assets::FileLink> = [] {
  using T = plovern_lib::remote::assets::FileLink;
  return record<T>("plovern_lib::remote::assets::FileLink", open, "", field("path", &T::path, required),
                   field("expires", &T::expires, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::assets::FileLink);
template <>
inline constexpr auto description<plovern_lib::remote::assets::AssetLink> = [] {
  using T = plovern_lib::remote::assets::AssetLink;
  return record<T>(
      "plovern_lib::remote::assets::AssetLink", open,
      "A link to an asset's file needing no session, which a video player streams and anyone holding\n"
      "it opens until it expires: `{ \"url\": \"https://…/v1/orgs/o-1/assets/a-1/file?expires=…\", "
      "\"expires\": 1767229200000 }`",
      field("url", &T::url, required),
      field("expires", &T::expires, required, "When it stops opening the file, in milliseconds since the epoch."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::assets::AssetLink);
}  // namespace plovern_core::json
