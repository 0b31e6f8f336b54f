/*
 * Compiles the JSON codecs that media.h declares, for its three records and two enums.
 */
#include "media/media.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_core::media::Image);
PLOVERN_JSON_CODEC(plovern_core::media::Card);
PLOVERN_JSON_CODEC(plovern_core::media::Media);

namespace plovern_core::json {
PLOVERN_JSON_CODEC(media::ImageKind);
PLOVERN_JSON_CODEC(media::CardKind);
}  // namespace plovern_core::json
