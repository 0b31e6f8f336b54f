// The entry points for any JSON value taken as a record, compiled once here.

#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_core::json::Json);
