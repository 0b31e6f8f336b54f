/*
 * Decides which files go into which pass, and words the question asked after a refusal.
 * chunk_diff_files does the cutting for placing and ordering alike, keeping neighbours of one
 * folder together where the bounds allow.
 */
#include "desktop/differ/plan.h"

#include <fmt/format.h>

#include "desktop/differ/prompt.h"

namespace plovern_lib::differ::plan {

// `a/b/c.rs` gives `a/b`, and `c.rs` gives none, which differs from the empty folder of `/c.rs`.
// The result points into the caller's text.
std::optional<std::string_view> folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return path.substr(0, slash);
}

std::vector<std::vector<std::string>> chunk_diff_files(const std::vector<std::string>& paths,
                                                       std::size_t size, const ByteRoom& bytes) {
  // Each path is measured once here, as the loops below use its cost several times.
  std::vector<std::size_t> costs;
  costs.reserve(paths.size());
  for (const auto& path : paths) costs.push_back(bytes.cost ? bytes.cost(path) : 0);
  std::vector<std::vector<std::string>> passes;
  std::size_t last_bytes = 0;  // the last pass's
  auto start_pass = [&](std::size_t from, std::size_t to, std::size_t cost) {
    passes.emplace_back(paths.begin() + static_cast<std::ptrdiff_t>(from),
                        paths.begin() + static_cast<std::ptrdiff_t>(to));
    last_bytes = cost;
  };
  std::size_t start = 0;
  while (start < paths.size()) {
    // With a size of 4 and folder runs of 3, 2, 5 and 2 paths, the passes hold 3, 2, 4 and 3: the
    // run of 5 is split into 4 and 1, and the last run joins that 1.
    const auto folder = folder_of(paths[start]);
    std::size_t end = start + 1;
    std::size_t run_bytes = costs[start];
    while (end < paths.size() && folder_of(paths[end]) == folder) run_bytes += costs[end++];
    const std::size_t run = end - start;
    if (run > size || run_bytes > bytes.room) {
      // Pieces as large as both bounds let them be, each at least one path.
      for (std::size_t at = start; at < end;) {
        // The first path is taken whatever it costs, so the loop always moves on; one over the
        // room stands alone.
        std::size_t to = at + 1, piece_bytes = costs[at];
        while (to < end && to - at < size && piece_bytes + costs[to] <= bytes.room)
          piece_bytes += costs[to++];
        start_pass(at, to, piece_bytes);
        at = to;
      }
    } else if (!passes.empty() && passes.back().size() + run <= size &&
               last_bytes + run_bytes <= bytes.room) {
      passes.back().insert(passes.back().end(), paths.begin() + static_cast<std::ptrdiff_t>(start),
                           paths.begin() + static_cast<std::ptrdiff_t>(end));
      last_bytes += run_bytes;
    } else {
      start_pass(start, end, run_bytes);
    }
    start = end;
  }
  return passes;
}

std::vector<OrderingPass> plan_ordering_passes(const std::vector<Placement>& placements,
                                               const std::vector<Layer>& layers, const ByteRoom& bytes) {
  std::vector<OrderingPass> passes;
  auto add = [&](const std::optional<std::string>& layer) {
    std::vector<std::string> paths;
    // A placement in a layer missing from `layers` would fall into no pass, so the placing check
    // has to refuse unknown ids beforehand.
    for (const auto& placement : placements)
      if (placement.layer == layer) paths.push_back(placement.path);
    for (auto& chunk : chunk_diff_files(paths, ordering_pass_files, bytes))
      passes.push_back({layer, std::move(chunk)});
  };
  for (const auto& layer : layers) add(layer.id);
  add(std::nullopt);
  return passes;
}

// The refusal comes without a full stop, since the sentence adds its own.
std::string last_answer_section(std::string_view refusal) {
  return prompt::section("Your last answer",
                         fmt::format("It was refused: {}. Answer again, the whole answer, fixing that.", refusal));
}

std::string retry_question(std::string_view first, std::string_view refusal) {
  return prompt::join_paragraphs({std::string(first), last_answer_section(refusal)});
}

}  // namespace plovern_lib::differ::plan
