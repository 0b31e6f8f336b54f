/*
 * Compares the built texts with their full expected wording, so a changed word, blank line or
 * section order fails a test. Questions are put together in three steps: a FileIndex over a fixed
 * file list, the entries for some paths, then the question function. One repository, two layers
 * and three files serve as shared input. A table covers the edge cases of the index, and one test
 * covers the retry text from the plan module.
 */
#include "desktop/differ/prompt.h"

#include <gtest/gtest.h>

#include "desktop/differ/plan.h"

namespace plovern_lib::differ::prompt {
namespace {

const Repository differ_shop{"r1", "acme", "app", "The shop's web app.", std::string(), 1, 2};

// The second layer's id and name differ (ui and Screens), so an expected text shows which of the
// two a prompt uses.
const std::vector<Layer> differ_two_layers{{"data", "Data", "Tables and queries."},
                                           {"ui", "Screens", "What the user sees."}};

// A rename, a file without a patch and a plain change. Their positions show in the expected texts:
// logo.png at 1 has no patch file, so the names go from 0000 to 0002. In File the patch stands
// before the previous path, the reverse of IndexEntry.
const std::vector<File> differ_files{
    {"src/db.rs", "renamed", 3, 1, std::string("@@ -1 +1 @@"), std::string("src/store.rs")},
    {"logo.png", "added", 0, 0, std::nullopt, std::nullopt},
    {"src/api.rs", "modified", 12, 4, std::string("@@ -2 +2 @@"), std::nullopt},
};

// Pins the whole text, including the 200 that comes from max_why_chars. A change to that constant
// or to any of the four parts has to be repeated here.
TEST(DifferPrompt, SystemPromptIsTheFourPartsInOrder) {
  EXPECT_EQ(system_prompt(),
            "You put a pull request's changed files in the order a teammate should read them, so\n"
            "each change makes sense by the time they reach it, and say in one line why each file\n"
            "was created or changed. You never review the code: no verdicts, no suggestions, no\n"
            "praise, no worries. You only order it and explain it.\n"
            "\n"
            "# The order\n"
            "\n"
            "The repository's layers are given in their order, from its base to its top, each\n"
            "with what belongs in it. Place each file in the one layer its change belongs to by\n"
            "that description, or in Other when it fits none (by its layer `null`). Tests are set\n"
            "apart and never given.\n"
            "\n"
            "Within a layer, number its files in the order to read them, 1 first, by how their\n"
            "changes build on each other: a file before the files whose changes use it. A helper\n"
            "before its callers, a type before what uses it, a schema before the code reading it,\n"
            "a module before the file that declares or exports it, a route or export table last.\n"
            "Files whose changes don't touch each other keep their order in the index.\n"
            "\n"
            "Answer every file under its own path, as the index writes it: each one is asked\n"
            "for, and no other.\n"
            "\n"
            "# Why each changed\n"
            "\n"
            "For each file, one line of at most 200 characters on why it was created or changed\n"
            "in this pull request: what its change does, for what. Present tense, starting with\n"
            "a verb, naming what the reader will meet in its patch.\n"
            "\n"
            "- Good: \"Adds the `diffs` table, one row per build of a PR's files.\"\n"
            "- Good: \"Leases a diff to one desktop, fenced by its lease id.\"\n"
            "- Never: \"Looks good.\", \"Should validate the input.\", \"Updated file.\"\n"
            "\n"
            "# Reading the changes\n"
            "\n"
            "The index lists each changed file: its path, how it changed, its lines added and\n"
            "removed, and the file holding its patch (a unified diff), relative to the folder you\n"
            "run in. Open the patches you need with Read; grep them when looking for a name. A file\n"
            "with no patch is binary, or too large for GitHub to show: place it by its path.");
}

// An empty layer list must give the sentence that sends every file to Other, not an empty section.
// The index lines show the old path of a rename, zero counts written out as numbers, and "no
// patch" where a file name would stand.
TEST(DifferPrompt, SinglePassWithARenameAFileWithoutPatchNoLayersAndNoContext) {
  const FileIndex index(differ_files);
  const std::vector<std::string> paths{"src/db.rs", "logo.png", "src/api.rs"};
  EXPECT_EQ(whole_question(differ_shop, {}, index_entries(paths, index)),
            "# The repository\n"
            "\n"
            "acme/app: The shop's web app.\n"
            "\n"
            "(Nothing more is said of it.)\n"
            "\n"
            "# Its layers, from its base to its top\n"
            "\n"
            "(It has none: place every file in Other.)\n"
            "\n"
            "# The changed files\n"
            "\n"
            "- src/db.rs \u00b7 renamed from src/store.rs \u00b7 +3 \u22121 \u00b7 patches/0000.diff\n"
            "- logo.png \u00b7 added \u00b7 +0 \u22120 \u00b7 no patch\n"
            "- src/api.rs \u00b7 modified \u00b7 +12 \u22124 \u00b7 patches/0002.diff\n"
            "\n"
            "# Your task\n"
            "\n"
            "Answer every file of the index under its path: the layer it belongs in, by its id,\n"
            "or `null` for Other; its place in that layer's order, 1 first; and why it changed.");
}

// The last layer's block ends with a newline and the join adds two, so three newlines stand before
// the next title: two blank lines, where other sections have one.
TEST(DifferPrompt, PlacingPassListsTheLayersWithTwoBlankLinesAfter) {
  // A copy, since differ_shop is const and shared. Only the context changes, and it takes the
  // place of the fallback sentence.
  Repository repository = differ_shop;
  repository.context = "Rust on the server.";
  const FileIndex index(differ_files);
  // src/api.rs is alone in this pass but keeps patches/0002.diff, its place in the whole diff.
  // Numbering by pass would name it 0000, which belongs to src/db.rs.
  EXPECT_EQ(placing_question(repository, differ_two_layers, index_entries({"src/api.rs"}, index)),
            "# The repository\n"
            "\n"
            "acme/app: The shop's web app.\n"
            "\n"
            "Rust on the server.\n"
            "\n"
            "# Its layers, from its base to its top\n"
            "\n"
            "## Data (id `data`)\n"
            "\n"
            "Tables and queries.\n"
            "\n"
            "## Screens (id `ui`)\n"
            "\n"
            "What the user sees.\n"
            "\n"
            "\n"
            "# The changed files\n"
            "\n"
            "- src/api.rs \u00b7 modified \u00b7 +12 \u22124 \u00b7 patches/0002.diff\n"
            "\n"
            "# Your task\n"
            "\n"
            "This pull request is large, so it is read in passes: this one only places files.\n"
            "Answer every file of the index under its path with the layer it belongs in, by its\n"
            "id, or `null` for Other, by its path and what the layers hold; open a patch only when\n"
            "its path can't tell. The files are ordered and explained after, layer by layer.");
}

// The two questions differ only in the words between head and tail, so each expected text is built
// from the same two halves.
TEST(DifferPrompt, OrderingPassNamesItsLayerOrOtherAndListsNoLayers) {
  const FileIndex index(differ_files);
  const std::string head =
      "# The repository\n"
      "\n"
      "acme/app: The shop's web app.\n"
      "\n"
      "(Nothing more is said of it.)\n"
      "\n"
      "# The changed files\n"
      "\n"
      "- src/db.rs \u00b7 renamed from src/store.rs \u00b7 +3 \u22121 \u00b7 patches/0000.diff\n"
      "\n"
      "# Your task\n"
      "\n"
      "This pull request is large, so it is read in passes: these files were placed in\n";
  // Begins with the full stop because the words before it, a layer's name or the phrase for Other,
  // bring none.
  const std::string tail =
      ". Answer every one of them under its path with its place in the order to read\n"
      "them, 1 first, and why it changed.";
  // Expects the name Screens and not the id ui. The layer is passed by pointer so that the next
  // call can pass none.
  EXPECT_EQ(ordering_question(differ_shop, index_entries({"src/db.rs"}, index), &differ_two_layers[1]),
            head + "the layer Screens" + tail);
  EXPECT_EQ(ordering_question(differ_shop, index_entries({"src/db.rs"}, index), nullptr),
            head + "Other, as they fit no layer" + tail);
}

// The refusal is handed over as a bare clause; the text around it supplies the full stop. The
// first question stays whole, and the new section follows after one blank line, like any other
// section.
TEST(DifferPrompt, RetryAddsTheRefusalOnceAfterTheFirstQuestion) {
  EXPECT_EQ(plan::retry_question("# Your task\n\nAnswer.", "`a.rs` is placed in no layer"),
            "# Your task\n\nAnswer.\n\n# Your last answer\n\nIt was refused: `a.rs` is placed in no layer. "
            "Answer again, the whole answer, fixing that.");
}

TEST(DifferPrompt, IndexEntries) {
  struct Row {
    const char* name;
    std::vector<File> files;
    std::vector<std::string> paths;
    std::string body;
  };
  // Positions start at 0, so 12346 records put the last one at 12345. The rest share the path x,
  // which leaves late.rs as the one path that leads there, and its five digits show that four is a
  // minimum width and not a limit.
  std::vector<File> many(12346, File{"x", "added", 1, 0, std::string("p"), std::nullopt});
  many[12345].path = "late.rs";
  // gone.rs has no record and must leave no blank line behind. In the duplicate row, a stands at 0
  // as added with a patch and at 1 as removed without one; the line has to take status, counts and
  // patch from the first, +1 and 2 removed in patches/0000.diff, with nothing mixed in from the
  // second.
  const std::vector<Row> differ_index_rows{
      {"no entries", differ_files, {}, "(none)"},
      {"a path no record has gives no line", differ_files, {"gone.rs", "logo.png"},
       "- logo.png \u00b7 added \u00b7 +0 \u22120 \u00b7 no patch"},
      {"the first record of a path", {{"a", "added", 1, 2, std::string("p"), {}}, {"a", "removed", 3, 4, {}, {}}},
       {"a"}, "- a \u00b7 added \u00b7 +1 \u22122 \u00b7 patches/0000.diff"},
      {"five digits when needed", many, {"late.rs"}, "- late.rs \u00b7 added \u00b7 +1 \u22120 \u00b7 patches/12345.diff"},
  };
  for (const auto& row : differ_index_rows) {
    // Built per row because the index refers to that row's files; the table outlives it, so its
    // views stay valid.
    const FileIndex index(row.files);
    EXPECT_EQ(changed_files_section(index_entries(row.paths, index)), "# The changed files\n\n" + row.body)
        << row.name;
  }
}

}  // namespace
}  // namespace plovern_lib::differ::prompt
