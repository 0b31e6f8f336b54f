#pragma once

// Sending a file to the organisation's library: one request for a file of
// at most 100 MiB, else a short conversation (start, the parts one after
// another, completion; an abandon after a failed part).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "assets/asset.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/error.h"

namespace plovern_lib::remote::assets {

using plovern_core::assets::Asset;
using plovern_core::assets::Purpose;
using plovern_core::assets::Source;

// Files up to this size go in one request.
inline constexpr std::uint64_t single_request_bytes = 104'857'600;
inline constexpr std::uint64_t upload_part_bytes = 52'428'800;

// A file on this computer with the size its caller took before asking.
struct FileOnDisk {
  std::filesystem::path path;
  std::uint64_t size = 0;
};
// The file's bytes in memory, or a file on disk.
using UploadBody = std::variant<std::string, FileOnDisk>;
std::uint64_t upload_size(const UploadBody& body);

// Given the count of the file's bytes handed to the connection so far.
using ProgressHook = std::function<void(std::uint64_t)>;

// A file on disk that failed to open, seek or read: the system's text.
struct Unreadable {
  std::string text;
  bool operator==(const Unreadable&) const = default;
};
using UploadError = std::variant<cloud::CloudError, Unreadable>;

struct AssetToAdd {
  std::string name;
  std::string mime;
  Purpose purpose = Purpose::content;
  Source source = Source::upload;
  std::optional<std::string> source_url;
  UploadBody body;
  ProgressHook progress;
};

// The new asset. A media type holding CR, LF or NUL is refused unsent. A
// stopped call sends nothing more (no abandon either). Never forgets the
// session: its callers do.
std::expected<Asset, UploadError> create_asset_record(const cloud::OrgSession& session, AssetToAdd asset,
                                                      std::stop_token stop = {});

// The road in parts of create_asset_record, for files over 100 MiB.
std::expected<Asset, UploadError> upload_asset_in_parts(const cloud::OrgSession& session, const std::string& name,
                                                        const std::string& mime, Purpose purpose,
                                                        const UploadBody& body, ProgressHook progress,
                                                        std::stop_token stop = {});

// Up to `count` bytes of the file from `offset` (fewer where it ends), read
// just now; the system's text when it cannot be opened or read.
std::expected<std::string, Unreadable> read_file_span(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::uint64_t count);

}  // namespace plovern_lib::remote::assets
