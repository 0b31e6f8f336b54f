// The codecs of the records described in viewings.h, compiled once here.

#include "desktop/models/viewings.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::viewings::Viewer);
PLOVERN_JSON_CODEC(plovern_lib::models::viewings::ProfileView);
PLOVERN_JSON_CODEC(plovern_lib::models::viewings::LeadViews);
PLOVERN_JSON_CODEC(plovern_lib::models::viewings::Viewers);
}  // namespace plovern_core::json
