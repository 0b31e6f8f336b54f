/*
 * Compiles the codecs that notes.h declares, once for the whole program.
 */
#include "desktop/models/notes.h"

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::notes::Note);
PLOVERN_JSON_CODEC(plovern_lib::models::notes::Notes);
