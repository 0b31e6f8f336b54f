/*
 * Tells test files from others by path alone, and checks that a proposed grouping covers a diff's
 * changed files. The check first settles the groups' layers, then each placed file, then the files
 * left over, and returns at the first fault, so a later pass can rely on the earlier ones. Its
 * sets hold views into the arguments' strings and last no longer than the call.
 */
#include "layers/grouping.h"

#include <array>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include "unicode/unicode.h"

namespace plovern_core::layers {

namespace {
constexpr std::array<std::string_view, 5> test_folders = {"test", "tests", "spec", "__tests__", "__snapshots__"};

// Matching is case-sensitive, and the prefix test_ counts just together with .py: test_a.py is a
// test, test_a.txt is not.
bool is_test_name(std::string_view name) {
  return name.find(".test.") != std::string_view::npos || name.find(".spec.") != std::string_view::npos ||
         name.ends_with("_test.go") || (name.starts_with("test_") && name.ends_with(".py")) ||
         name.ends_with("Test.java") || name.ends_with("Tests.java") || name.ends_with(".snap");
}
}  // namespace

bool is_test_file(std::string_view path) {
  const std::size_t last_slash = path.rfind('/');
  const std::string_view name = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  if (last_slash != std::string_view::npos) {
    std::string_view folders = path.substr(0, last_slash);
    while (true) {
      const std::size_t slash = folders.find('/');
      const std::string_view piece = folders.substr(0, slash);
      for (const auto folder : test_folders)
        if (piece == folder) return true;
      if (slash == std::string_view::npos) break;
      folders.remove_prefix(slash + 1);
    }
  }
  return is_test_name(name);
}

std::expected<void, std::string> check_diff_groups(const std::vector<diffs::Group>& groups,
                                                   const std::vector<Layer>& layers,
                                                   const std::vector<std::string>& files) {
  // Hash sets rather than scans: the answer is the same, and a long answer
  // from an agent cannot make the check slow.
  std::unordered_set<std::string_view> layer_ids;
  for (const auto& layer : layers) layer_ids.insert(layer.id);
  std::unordered_set<std::string_view> grouped;
  bool other_grouped = false;
  for (const auto& group : groups) {
    if (group.layer && !layer_ids.contains(*group.layer))
      return std::unexpected(fmt::format(
          "there is no layer {}: place files in the diff's layers, by id, or in Other (null)", *group.layer));
    // Both branches record the group and tell whether it was seen before: insert reports false for
    // an id already held, and exchange hands back the old flag while setting it. Other needs its
    // own flag because it has no id.
    const bool repeated = group.layer ? !grouped.insert(*group.layer).second : std::exchange(other_grouped, true);
    if (repeated)
      return std::unexpected(fmt::format("the layer {} has two groups: give each layer one, its files in order",
                                         group.layer ? std::string_view(*group.layer) : "Other"));
  }

  const std::unordered_set<std::string_view> changed(files.begin(), files.end());
  std::unordered_set<std::string_view> placed;
  for (const auto& group : groups) {
    for (const auto& file : group.files) {
      // Membership comes first, so a test path outside the diff is reported as not changed rather
      // than as a test.
      if (!changed.contains(file.path)) return std::unexpected(fmt::format("`{}` isn't one of the changed files", file.path));
      if (is_test_file(file.path))
        return std::unexpected(fmt::format("`{}` is a test: tests are set apart, never placed", file.path));
      // One set serves all groups, so a file repeated within a group or across two is refused
      // alike.
      if (!placed.insert(file.path).second) return std::unexpected(fmt::format("`{}` is placed twice", file.path));
      const std::string_view why = unicode::trim(file.why);
      const std::size_t chars = unicode::count_chars(why);
      // Length is counted in characters after trimming: an empty why gives 0 and fails, 200 passes
      // and 201 fails.
      if (chars < 1 || chars > max_why_chars || why.find_first_of("\n\r") != std::string_view::npos)
        return std::unexpected(fmt::format("the why of `{}` is one line of 1 to {} characters, on why it changed",
                                           file.path, max_why_chars));
    }
  }

  // Runs over the changed files in their given order, so the first one missing is named. Tests are
  // skipped, and a diff of nothing but tests passes with no groups.
  for (const auto& path : files)
    if (!is_test_file(path) && !placed.contains(path))
      return std::unexpected(fmt::format("`{}` is placed in no layer", path));
  return {};
}

}  // namespace plovern_core::layers
