#pragma once

// How a diff's files are read in passes: one pass for a small diff; for a
// large one, placing passes and then ordering passes per layer, each cut
// along folder runs; and the section a refused answer's retry adds.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A pass's bound in bytes beside its bound in files: its paths' costs
// together stay within `room`, so that its schema fits in one argument of
// Claude Code's command line (long paths make smaller passes). Without a
// cost a path costs nothing.
struct ByteRoom {
  std::size_t room = SIZE_MAX;
  std::function<std::size_t(std::string_view path)> cost;
};

// Passes of at most `size` paths, within `bytes`, that together hold every
// path once, in order; a run of one folder is split only when it alone is
// over either bound.
std::vector<std::vector<std::string>> chunk_diff_files(const std::vector<std::string>& paths,
                                                       std::size_t size, const ByteRoom& bytes = {});

struct OrderingPass {
  std::optional<std::string> layer;  // none: Other
  std::vector<std::string> paths;
  bool operator==(const OrderingPass&) const = default;
};

// For each layer in order, then Other, its placed paths cut at the ordering
// size (and `bytes`); a layer without files gives none.
std::vector<OrderingPass> plan_ordering_passes(const std::vector<Placement>& placements,
                                               const std::vector<Layer>& layers, const ByteRoom& bytes = {});

// "# Your last answer\n\nIt was refused: {}. Answer again, the whole answer, fixing that."
std::string last_answer_section(std::string_view refusal);
// The first question, a blank line, and that section.
std::string retry_question(std::string_view first, std::string_view refusal);

}  // namespace plovern_lib::differ::plan
