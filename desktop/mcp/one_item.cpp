// The codecs of the records described in one_item.h, compiled once here.

#include "desktop/mcp/one_item.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::ProposalArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::LeadArgs);
}  // namespace plovern_core::json
