/*
 * Builds the texts sent to Claude: a system prompt and three kinds of question. Section functions
 * each return one block of text, and the prompt functions choose blocks and join them. For the
 * index, FileIndex maps a path to its position in the diff, index_entries looks up the paths of a
 * pass, and changed_files_section prints what was found. Patch names come from positions in the
 * whole diff, so a file keeps its name however the passes are divided.
 */
#include "desktop/differ/prompt.h"

#include <fmt/format.h>

#include "layers/grouping.h"

namespace plovern_lib::differ::prompt {

// Finds the first part by address, not by content, so an empty or repeated part still gets its
// separator. With no parts the loop never runs, front() is not called and the result is empty.
std::string join_paragraphs(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (&part != &parts.front()) out += "\n\n";
    out += part;
  }
  return out;
}

std::string section(std::string_view title, std::string_view body) {
  return fmt::format("# {}\n\n{}", title, body);
}

// Positions start at 0 and are padded to at least four digits, never cut: 7 gives
// patches/0007.diff and 12345 gives patches/12345.diff. The progress tracker looks for the same
// "patches/" in the paths Claude reads, so the two must change together.
std::string patch_file_name(std::size_t position) {
  return fmt::format("patches/{:04}.diff", position);
}

std::string intro_part() {
  return "You put a pull request's changed files in the order a teammate should read them, so\n"
         "each change makes sense by the time they reach it, and say in one line why each file\n"
         "was created or changed. You never review the code: no verdicts, no suggestions, no\n"
         "praise, no worries. You only order it and explain it.";
}

// `null` and Other mean the same here as in the task sections, which ask for an answer in these
// words; keep them in step.
std::string order_section() {
  return section("The order",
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
                 "for, and no other.");
}

// The limit comes from the caller, and system_prompt passes max_why_chars, so the number Claude is
// told follows that constant. This text is a format string: a literal brace added to it has to be
// doubled.
std::string why_section(std::size_t why_limit) {
  return section("Why each changed",
                 fmt::format("For each file, one line of at most {} characters on why it was created or changed\n"
                             "in this pull request: what its change does, for what. Present tense, starting with\n"
                             "a verb, naming what the reader will meet in its patch.\n"
                             "\n"
                             "- Good: \"Adds the `diffs` table, one row per build of a PR's files.\"\n"
                             "- Good: \"Leases a diff to one desktop, fenced by its lease id.\"\n"
                             "- Never: \"Looks good.\", \"Should validate the input.\", \"Updated file.\"",
                             why_limit));
}

// Describes the lines that changed_files_section writes, field by field and in the same order. A
// change to that line's format belongs here too.
std::string reading_section() {
  return section("Reading the changes",
                 "The index lists each changed file: its path, how it changed, its lines added and\n"
                 "removed, and the file holding its patch (a unified diff), relative to the folder you\n"
                 "run in. Open the patches you need with Read; grep them when looking for a name. A file\n"
                 "with no patch is binary, or too large for GitHub to show: place it by its path.");
}

std::string repository_section(const Repository& repository) {
  // Absent and empty context are treated alike: both print the fallback sentence.
  const bool said = repository.context && !repository.context->empty();
  return section("The repository", fmt::format("{}/{}: {}\n\n{}", repository.owner, repository.name,
                                               repository.description,
                                               said ? *repository.context : "(Nothing more is said of it.)"));
}

// Prints the layers in the order given, which the title presents as base to top. Each block ends
// with a newline and the loop adds one between blocks, which makes a blank line. After the last
// block, that newline and the two from join_paragraphs leave two blank lines before the next
// section.
std::string layers_section(const std::vector<Layer>& layers) {
  std::string body;
  for (const auto& layer : layers) {
    if (!body.empty()) body += '\n';
    body += fmt::format("## {} (id `{}`)\n\n{}\n", layer.name, layer.id, layer.description);
  }
  if (layers.empty()) body = "(It has none: place every file in Other.)";
  return section("Its layers, from its base to its top", body);
}

std::string changed_files_section(const std::vector<IndexEntry>& entries) {
  std::string body;
  for (const auto& entry : entries) {
    if (!body.empty()) body += '\n';
    // The old path decides the wording, not the status: with one, the text reads like "renamed
    // from src/store.rs".
    const std::string how =
        entry.previous ? fmt::format("{} from {}", entry.status, *entry.previous) : entry.status;
    // The separators are middle dots, and the deletions carry a true minus sign rather than a
    // hyphen. Newlines go only between entries, so the section ends without one.
    fmt::format_to(std::back_inserter(body), "- {} \u00b7 {} \u00b7 +{} \u2212{} \u00b7 {}", entry.path, how,
                   entry.additions, entry.deletions, entry.patch ? *entry.patch : "no patch");
  }
  if (entries.empty()) body = "(none)";
  return section("The changed files", body);
}

std::string whole_task_section() {
  return section("Your task",
                 "Answer every file of the index under its path: the layer it belongs in, by its id,\n"
                 "or `null` for Other; its place in that layer's order, 1 first; and why it changed.");
}

std::string placing_task_section() {
  return section("Your task",
                 "This pull request is large, so it is read in passes: this one only places files.\n"
                 "Answer every file of the index under its path with the layer it belongs in, by its\n"
                 "id, or `null` for Other, by its path and what the layers hold; open a patch only when\n"
                 "its path can't tell. The files are ordered and explained after, layer by layer.");
}

// Gives the layer by name only, since an ordering pass no longer asks for a layer id.
std::string ordering_task_section(const Layer* layer) {
  const std::string placed = layer ? fmt::format("the layer {}", layer->name) : "Other, as they fit no layer";
  return section("Your task",
                 fmt::format("This pull request is large, so it is read in passes: these files were placed in\n"
                             "{}. Answer every one of them under its path with its place in the order to read\n"
                             "them, 1 first, and why it changed.",
                             placed));
}

// Keeps a reference to the list, and its keys are views into the paths there, so the list must
// outlive the index and stay unchanged.
FileIndex::FileIndex(const std::vector<File>& files) : files_(files) {
  first_.reserve(files.size());
  // try_emplace leaves an existing key alone, so for a path at positions 0 and 1 the index keeps
  // 0.
  for (std::size_t i = 0; i < files.size(); ++i) first_.try_emplace(files[i].path, i);
}

std::optional<IndexEntry> FileIndex::entry(std::string_view path) const {
  auto found = first_.find(path);
  if (found == first_.end()) return std::nullopt;
  // The patch text is swapped for the name of its file. Files without a patch count as positions
  // too: with one at 1, the file after it is still patches/0002.diff.
  const File& file = files_[found->second];
  return IndexEntry{file.path,
                    file.status,
                    file.previous,
                    file.patch ? std::optional(patch_file_name(found->second)) : std::nullopt,
                    file.additions,
                    file.deletions};
}

// A path without a record is skipped silently, so the result can be shorter than `paths`; a
// repeated path gives a repeated entry.
std::vector<IndexEntry> index_entries(const std::vector<std::string>& paths, const FileIndex& files) {
  std::vector<IndexEntry> entries;
  entries.reserve(paths.size());
  for (const auto& path : paths)
    if (auto entry = files.entry(path)) entries.push_back(std::move(*entry));
  return entries;
}

std::string system_prompt() {
  return join_paragraphs(
      {intro_part(), order_section(), why_section(plovern_core::layers::max_why_chars), reading_section()});
}

// For a single pass that both places and orders, so it carries the layers and asks for layer,
// place and reason at once.
std::string whole_question(const Repository& repository, const std::vector<Layer>& layers,
                           const std::vector<IndexEntry>& entries) {
  return join_paragraphs({repository_section(repository), layers_section(layers), changed_files_section(entries),
                          whole_task_section()});
}

// Has the sections of whole_question except for the task, which asks for the layer alone.
std::string placing_question(const Repository& repository, const std::vector<Layer>& layers,
                             const std::vector<IndexEntry>& entries) {
  return join_paragraphs({repository_section(repository), layers_section(layers), changed_files_section(entries),
                          placing_task_section()});
}

// Leaves the layer list out, because these files are already placed.
std::string ordering_question(const Repository& repository, const std::vector<IndexEntry>& entries,
                              const Layer* layer) {
  return join_paragraphs(
      {repository_section(repository), changed_files_section(entries), ordering_task_section(layer)});
}

}  // namespace plovern_lib::differ::prompt
