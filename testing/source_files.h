#pragma once

// Where the tests' data files stand in the checkout, whatever folder a test
// runs in. For tests only.

#include <filesystem>
#include <string_view>

namespace plovern_testing {

// A file of the desktop library's tree ("commands/testdata/…"), by the path
// the build was configured from.
std::filesystem::path desktop_source_file(std::string_view relative);

}  // namespace plovern_testing
