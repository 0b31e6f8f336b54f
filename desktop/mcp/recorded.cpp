/*
 * Defines the JSON codec that the header declares for Recorded.
 */
#include "desktop/mcp/recorded.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::mcp::Recorded);
