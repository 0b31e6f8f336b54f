/*
 * Checks how a list of changed paths is cut into passes: along folder runs under a count limit,
 * with a byte limit added, and per layer once files are placed. Small helpers build numbered
 * paths, join runs and reduce passes to their sizes, so that a table row can state an expected cut
 * in a few numbers. Sizes alone would not show a lost or swapped path, so both chunking tests also
 * join the passes again and compare the result with the input.
 */
#include "desktop/differ/plan.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace plovern_lib::differ::plan {
namespace {

// `count` paths in `folder` ("" for none), named from `from` on.
std::vector<std::string> differ_run(std::string_view folder, std::size_t count, std::size_t from = 0) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i)
    paths.push_back(folder.empty() ? fmt::format("f{}", from + i) : fmt::format("{}/f{}", folder, from + i));
  return paths;
}

std::vector<std::string> differ_concat(std::initializer_list<std::vector<std::string>> runs) {
  std::vector<std::string> all;
  for (const auto& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

std::vector<std::size_t> differ_sizes(const std::vector<std::vector<std::string>>& passes) {
  std::vector<std::size_t> sizes;
  for (const auto& pass : passes) sizes.push_back(pass.size());
  return sizes;
}

// The folder is all that stands before the last slash, not the first component. A path without a
// slash has none, and two such paths compare equal, so files at the root count as one folder.
TEST(DifferPlan, FolderOfAPath) {
  EXPECT_EQ(folder_of("src/a/b.rs"), "src/a");
  EXPECT_EQ(folder_of("src/c.rs"), "src");
  EXPECT_EQ(folder_of("README.md"), std::nullopt);
  EXPECT_EQ(folder_of("LICENSE"), folder_of("README.md"));
}

TEST(DifferPlan, ChunkingAlongFolderRuns) {
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::size_t size;
    std::vector<std::size_t> sizes;
  };
  // With a limit of 300, the 700 paths of a leave a rest of 100. A following 150 fits on it (250),
  // while 250 would make 350 and so starts its own pass. A run that fits the limit is not split to
  // fill a pass: 200 stays alone, and the next 200 takes the 100. A run over the limit starts
  // afresh, hence 1, 4, 1 in the last row.
  const std::vector<Row> differ_chunk_rows{
      {"nothing", {}, 300, {}},
      {"301 in one folder", differ_run("a", 301), 300, {300, 1}},
      {"a long run, then one that joins its rest", differ_concat({differ_run("a", 700), differ_run("b", 150)}), 300,
       {300, 300, 250}},
      {"a run too long to join starts a pass",
       differ_concat({differ_run("a", 700), differ_run("b", 250)}), 300, {300, 300, 100, 250}},
      {"200, 200 and 100", differ_concat({differ_run("a", 200), differ_run("b", 200), differ_run("c", 100)}), 300,
       {200, 300}},
      {"a folder met again is a new run, yet shares a large pass",
       {"a/x", "b/y", "a/z"}, 300, {3}},
      {"a folder met again, each run alone", {"a/x", "a/w", "b/y", "a/z"}, 2, {2, 2}},
      {"paths without a folder share one", differ_concat({differ_run("", 3), differ_run("src", 2)}), 3, {3, 2}},
      {"a long run is never joined to the pass before it", differ_concat({differ_run("a", 1), differ_run("b", 5)}),
       4, {1, 4, 1}},
  };
  for (const auto& row : differ_chunk_rows) {
    const auto passes = chunk_diff_files(row.paths, row.size);
    // A failed expectation prints the row's name and lets the later rows run.
    EXPECT_EQ(differ_sizes(passes), row.sizes) << row.name;
    std::vector<std::string> joined;
    for (const auto& pass : passes) joined.insert(joined.end(), pass.begin(), pass.end());
    EXPECT_EQ(joined, row.paths) << row.name;
  }
}

// Each path costs its length; the passes keep within both bounds, and a
// folder run is cut only where one of them makes it.
TEST(DifferPlan, ChunkingWithinABoundInBytes) {
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::size_t size;
    std::size_t room;
    std::vector<std::size_t> sizes;
  };
  // Paths such as a/f0 cost 4 bytes, so a room of 16 holds four and a room of 10 holds two, as a
  // third would make 12. Two runs of three cost 12 each and 24 together, over 16, so each gets its
  // own pass. The path of 22 bytes exceeds its room of 8 and is still kept, alone.
  const std::vector<Row> rows{
      {"within both", differ_concat({differ_run("a", 3), differ_run("b", 2)}), 10, 100, {5}},
      {"a run past the room is cut by it", differ_run("a", 10), 300, 16, {4, 4, 2}},
      {"the room binds before the count", differ_run("a", 10), 3, 10, {2, 2, 2, 2, 2}},
      {"the count binds before the room", differ_run("a", 10), 3, 16, {3, 3, 3, 1}},
      {"a run that fits stays whole in a pass of its own",
       differ_concat({differ_run("a", 3), differ_run("b", 3)}),
       10,
       16,
       {3, 3}},
      {"a path alone past the room is a pass of its own",
       {"a/x", "a/" + std::string(20, 'y'), "a/z"},
       10,
       8,
       {1, 1, 1}},
  };
  const ByteRoom by_length{0, [](std::string_view path) { return path.size(); }};
  for (const auto& row : rows) {
    // Copied for each row because by_length is const and only the room differs.
    ByteRoom bytes = by_length;
    bytes.room = row.room;
    const auto passes = chunk_diff_files(row.paths, row.size, bytes);
    EXPECT_EQ(differ_sizes(passes), row.sizes) << row.name;
    std::vector<std::string> joined;
    for (const auto& pass : passes) joined.insert(joined.end(), pass.begin(), pass.end());
    EXPECT_EQ(joined, row.paths) << row.name;
  }
}

// The layer list sets the order, not the placements: data comes first although the ui files were
// placed before it, and api, with no files, gets no pass. The 151 ui files make a pass of 150 and
// one holding ui/f150, the last name as numbering starts at 0. Files of no layer close the list.
TEST(DifferPlan, OrderingPassesPerLayerThenOther) {
  const std::vector<Layer> layers{{"data", "Data", ""}, {"api", "API", ""}, {"ui", "UI", ""}};
  std::vector<Placement> placements;
  placements.push_back({"o1", std::nullopt});
  for (const auto& path : differ_run("ui", 151)) placements.push_back({path, "ui"});
  placements.push_back({"d/x", "data"});
  placements.push_back({"o2", std::nullopt});
  placements.push_back({"d/y", "data"});
  const auto passes = plan_ordering_passes(placements, layers);
  // Stops the test on a wrong count, since the indexing below would read past a shorter vector.
  ASSERT_EQ(passes.size(), 4u);
  EXPECT_EQ(passes[0], (OrderingPass{"data", {"d/x", "d/y"}}));
  EXPECT_EQ(passes[1].layer, "ui");
  EXPECT_EQ(passes[1].paths.size(), 150u);
  EXPECT_EQ(passes[2], (OrderingPass{"ui", {"ui/f150"}}));
  EXPECT_EQ(passes[3], (OrderingPass{std::nullopt, {"o1", "o2"}}));
}

}  // namespace
}  // namespace plovern_lib::differ::plan
