/*
 * Builds paths into the desktop tree, which stands beside the testing folder.
 */
#include "testing/source_files.h"

namespace plovern_testing {

std::filesystem::path desktop_source_file(std::string_view relative) {
  return std::filesystem::path(PLOVERN_TESTING_DIR).parent_path() / "desktop" / relative;
}

}  // namespace plovern_testing
