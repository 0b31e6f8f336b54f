/*
 * Compiles the JSON codec of Data and checks that a name is a single plain path part.
 */
#include "desktop/cloud/typed.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::Data);
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

bool check_plain_file_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  // On POSIX a path takes ":" and "\" as ordinary characters, so the comparison below would let
  // them pass.
  if (name.find_first_of("/:\\") != std::string_view::npos) return false;
  return std::filesystem::path(name).filename() == std::filesystem::path(name);
}

}  // namespace plovern_lib::cloud
