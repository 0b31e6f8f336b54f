// The codecs of the records described in test_fixture.h, compiled once here.

#include "desktop/cloud/test_fixture.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::Thing);
}  // namespace plovern_core::json
