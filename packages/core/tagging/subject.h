#pragma once

#include "json/describe.h"

namespace plovern_core::tagging {

// What a subject tag is put on.
enum class Subject { lead, company };

}  // namespace plovern_core::tagging

namespace plovern_core::json {
template <>
inline constexpr auto description<tagging::Subject> = enumeration<tagging::Subject>(
    "plovern_core::tagging::Subject", value(tagging::Subject::lead, "lead"),
    value(tagging::Subject::company, "company"));
}  // namespace plovern_core::json
