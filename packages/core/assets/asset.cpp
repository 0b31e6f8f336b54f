// The codecs of the records described in asset.h, compiled once here.

#include "assets/asset.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(assets::Kind);
PLOVERN_JSON_CODEC(assets::Purpose);
PLOVERN_JSON_CODEC(assets::Source);
PLOVERN_JSON_CODEC(assets::Use);
PLOVERN_JSON_CODEC(assets::Asset);
PLOVERN_JSON_CODEC(assets::AssetPage);
PLOVERN_JSON_CODEC(assets::AssetChange);
}  // namespace plovern_core::json
