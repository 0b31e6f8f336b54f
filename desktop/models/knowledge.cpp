/*
 * Compiles, once for the program, the codecs that knowledge.h declares: one line for each record
 * described there.
 */
#include "desktop/models/knowledge.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::links::Link);
PLOVERN_JSON_CODEC(plovern_lib::knowledge::KeptFile);
PLOVERN_JSON_CODEC(plovern_lib::knowledge::Kept);
PLOVERN_JSON_CODEC(plovern_lib::knowledge::Folder);
PLOVERN_JSON_CODEC(plovern_lib::knowledge::File);
PLOVERN_JSON_CODEC(plovern_lib::knowledge::View);
