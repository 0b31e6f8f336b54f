/*
 * Compiles the codecs of the shared argument records once, here.
 */
#include "desktop/mcp/args.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::mcp::ActivityItemArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::CursorArgs);
