#include "desktop/differ/progress.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::differ::progress::Progress);
}  // namespace plovern_core::json
