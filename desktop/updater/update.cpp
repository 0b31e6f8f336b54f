// The codecs of the records described in update.h, compiled once here.

#include "desktop/updater/update.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::updates::states::Downloading);
PLOVERN_JSON_CODEC(plovern_lib::updates::states::Ready);
PLOVERN_JSON_CODEC(plovern_lib::updates::states::Installing);
PLOVERN_JSON_CODEC(plovern_lib::updates::Update);
}  // namespace plovern_core::json
