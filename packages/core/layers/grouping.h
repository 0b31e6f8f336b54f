#pragma once

// Which changed files are tests, and whether a diff's groups place every
// other changed file once, in the diff's own layers.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "diffs/group.h"
#include "layers/layer.h"

namespace plovern_core::layers {

// Characters a placed file's why may hold, once trimmed.
inline constexpr std::size_t max_why_chars = 200;

// Whether the path ("/" between folders) is a test file: one in a folder
// named test, tests, spec, __tests__ or __snapshots__, or whose name says so.
bool is_test_file(std::string_view path);

// Nothing when the groups are sound for these layers and changed files (test
// files among `files` stay unplaced); else the sentence of the first fault.
std::expected<void, std::string> check_diff_groups(const std::vector<diffs::Group>& groups,
                                                   const std::vector<Layer>& layers,
                                                   const std::vector<std::string>& files);

}  // namespace plovern_core::layers
