// The codecs of the records described in works.h, compiled once here.

#include "insights/works.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(insights::works::Group);
PLOVERN_JSON_CODEC(insights::works::WhatWorks);
}  // namespace plovern_core::json
