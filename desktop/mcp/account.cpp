// The codecs of the records described in account.h, compiled once here.

#include "desktop/mcp/account.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::AccountView);
}  // namespace plovern_core::json
