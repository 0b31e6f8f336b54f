#pragma once

// The scheme's reads from the cloud server: a member's picture, and an
// asset's file whole or by range (1 MiB blocks read in parallel). The asset
// code may later put its block cache behind `read_asset_file`.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/scheme/fetched_file.h"
#include "desktop/scheme/scheme.h"

namespace plovern_lib::scheme {

// At most this many block requests are in flight at once.
inline constexpr std::size_t blocks_in_flight = 8;

// GET /v1/orgs/{org}/members/{user}/picture. A signed-out answer forgets
// the session first; every failure is its sentence.
Result<FetchedFile> read_member_picture(const std::shared_ptr<cloud::CloudClient>& client,
                                                            std::string_view user_id);

// GET /v1/orgs/{org}/assets/{id}/file, whole or the asked range.
Result<FetchedFile> read_asset_file(const std::shared_ptr<cloud::CloudClient>& client,
                                                        std::string_view asset_id,
                                                        std::optional<std::string_view> range);

// The scheme's source over the cloud client.
class CloudSource final : public Source {
 public:
  explicit CloudSource(std::shared_ptr<cloud::CloudClient> client) : client_(std::move(client)) {}
  Result<FetchedFile> member_picture(std::string_view user_id) override {
    return read_member_picture(client_, user_id);
  }
  Result<FetchedFile> read_asset_bytes(std::string_view asset_id,
                                                           std::optional<std::string_view> range) override {
    return read_asset_file(client_, asset_id, range);
  }

 private:
  std::shared_ptr<cloud::CloudClient> client_;
};

}  // namespace plovern_lib::scheme
