#pragma once

// One asset of the organisation's library, read by its id.

#include <optional>
#include <stop_token>
#include <string_view>

#include "assets/asset.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"

namespace plovern_lib::remote::assets {

// GET /assets/{id}: the asset, none when the server has none with that id
// (or the id cannot be one: nothing is sent), or the failure's sentence.
Result<std::optional<plovern_core::assets::Asset>> fetch_asset(const cloud::OrgSession& session,
                                                               std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::remote::assets
