#pragma once

// The scheme's reads from the cloud server: a member's picture here, and an
// asset's file through the reader the application state gives (its block
// cache and its parallel requests stand behind it).

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/scheme/fetched_file.h"
#include "desktop/scheme/scheme.h"

namespace plovern_lib::scheme {

// The cloud client's byte answer as the scheme hands it on.
FetchedFile from_cloud_file(cloud::CloudFile file);

// GET /v1/orgs/{org}/members/{user}/picture. A signed-out answer forgets
// the session first; every failure is its sentence.
Result<FetchedFile> read_member_picture(const std::shared_ptr<cloud::CloudClient>& client,
                                                            std::string_view user_id);

// An asset's file, whole or the asked range.
using AssetReader =
    std::function<Result<FetchedFile>(std::string_view asset_id, std::optional<std::string_view> range)>;

// The scheme's source over the cloud client.
class CloudSource final : public Source {
 public:
  CloudSource(std::shared_ptr<cloud::CloudClient> client, AssetReader read_asset)
      : client_(std::move(client)), read_asset_(std::move(read_asset)) {}
  Result<FetchedFile> member_picture(std::string_view user_id) override {
    return read_member_picture(client_, user_id);
  }
  Result<FetchedFile> read_asset_bytes(std::string_view asset_id,
                                                           std::optional<std::string_view> range) override {
    return read_asset_(asset_id, range);
  }

 private:
  std::shared_ptr<cloud::CloudClient> client_;
  AssetReader read_asset_;
};

}  // namespace plovern_lib::scheme
