#include "media/media.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_core::media::Image);
PLOVERN_JSON_CODEC(plovern_core::media::Card);
PLOVERN_JSON_CODEC(plovern_core::media::Media);
