#pragma once

// The name check every file that enters the knowledge passes: a plain name
// with one of the extensions Plovern reads.

#include <expected>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::knowledge {

// The name, or "{} is not a file name Plovern can use" / "Plovern reads text
// files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not {}".
Result<std::string> check_knowledge_file_name(std::string_view name);

}  // namespace plovern_lib::knowledge
