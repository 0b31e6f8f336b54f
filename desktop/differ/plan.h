#pragma once

// How a diff's files are read in passes: one pass for a small diff; for a
// large one, placing passes and then ordering passes per layer, each cut
// along folder runs; and the section a refused answer's retry adds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/differ/answers.h"
#include "layers/layer.h"

namespace plovern_lib::differ::plan {

using answers::Placement;
using plovern_core::layers::Layer;

// One pass while there are at most this many paths to place.
inline constexpr std::size_t single_pass_files = 150;
inline constexpr std::size_t placing_pass_files = 300;
inline constexpr std::size_t ordering_pass_files = 150;
inline constexpr int attempts_per_pass = 2;

// The text before a path's last "/"; none without one.
std::optional<std::string_view> folder_of(std::string_view path);

// Passes of at most `size` paths that together hold every path once, in
// order; a run of one folder is split only when it alone is over `size`.
std::vector<std::vector<std::string>> chunk_diff_files(const std::vector<std::string>& paths, std::size_t size);

struct OrderingPass {
  std::optional<std::string> layer;  // none: Other
  std::vector<std::string> paths;
  bool operator==(const OrderingPass&) const = default;
};

// For each layer in order, then Other, its placed paths cut at the ordering
// size; a layer without files gives none.
std::vector<OrderingPass> plan_ordering_passes(const std::vector<Placement>& placements,
                                               const std::vector<Layer>& layers);

// "# Your last answer\n\nIt was refused: {}. Answer again, the whole answer, fixing that."
std::string last_answer_section(std::string_view refusal);
// The first question, a blank line, and that section.
std::string retry_question(std::string_view first, std::string_view refusal);

}  // namespace plovern_lib::differ::plan
