/*
 * Tests a name's form first and its readability second, returning either the name or a sentence
 * telling which test refused it.
 */
#include "desktop/knowledge/file_name.h"

#include <fmt/format.h>

#include "desktop/cloud/typed.h"
#include "desktop/knowledge/readable.h"
#include "desktop/result.h"
#include "json/messages.h"

namespace plovern_lib::knowledge {

Result<std::string> check_knowledge_file_name(std::string_view name) {
  if (!cloud::check_plain_file_name(name))
    return std::unexpected(
        fmt::format("{} is not a file name Plovern can use", plovern_core::json::quoted_string(name)));
  // The result owns its copy, so it outlives the buffer `name` views.
  if (is_readable_file(name)) return std::string(name);
  return std::unexpected(
      fmt::format("Plovern reads text files and PDFs ({}), not {}", fmt::join(READABLE, ", "), name));
}

}  // namespace plovern_lib::knowledge
