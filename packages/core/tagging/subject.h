#pragma once

#include <string_view>

#include "json/describe.h"

namespace plovern_core::tagging {

// What a subject tag is put on.
enum class Subject { lead, company };

// "lead" or "company", as paths and messages name the set.
constexpr std::string_view word(Subject subject) {
  return subject == Subject::lead ? "lead" : "company";
}

}  // namespace plovern_core::tagging

namespace plovern_core::json {
template <>
inline constexpr auto description<tagging::Subject> =
    enumeration<tagging::Subject>("plovern_core::tagging::Subject", value(tagging::Subject::lead, "lead"),
                                  value(tagging::Subject::company, "company"));
PLOVERN_JSON_CODEC_DECLARE(tagging::Subject);
}  // namespace plovern_core::json
