#pragma once

// What the differ tells Claude Code: the system prompt, the same for every
// pass, and each pass's question, built of titled Markdown sections joined
// with a blank line; the index names each file's patch file in the working
// folder, never the patch itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diffs/diff.h"
#include "github/repository.h"
#include "layers/layer.h"

namespace plovern_lib::differ::prompt {

using plovern_core::diffs::File;
using plovern_core::github::Repository;
using plovern_core::layers::Layer;

// One changed file as the index shows it.
struct IndexEntry {
  std::string path;
  std::string status;
  std::optional<std::string> previous;
  std::optional<std::string> patch;  // "patches/0007.diff"
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  bool operator==(const IndexEntry&) const = default;
};

// The parts, joined with one blank line between two.
std::string join_paragraphs(const std::vector<std::string>& parts);
// "# {title}\n\n{body}"
std::string section(std::string_view title, std::string_view body);

// "patches/{:04}.diff" of a file's position in the diff's file list.
std::string patch_file_name(std::size_t position);

std::string intro_part();
std::string order_section();
std::string why_section(std::size_t why_limit);
std::string reading_section();
std::string repository_section(const Repository& repository);
std::string layers_section(const std::vector<Layer>& layers);
std::string changed_files_section(const std::vector<IndexEntry>& entries);
std::string whole_task_section();
std::string placing_task_section();
// `layer` none: the files of no layer (Other).
std::string ordering_task_section(const Layer* layer);

// Where each path first stands in the diff's file list.
class FileIndex {
 public:
  explicit FileIndex(const std::vector<File>& files);
  // The entry of the first record of that path; none when no record has it.
  std::optional<IndexEntry> entry(std::string_view path) const;

 private:
  const std::vector<File>& files_;
  std::unordered_map<std::string_view, std::size_t> first_;
};

// One entry per path of the pass that a record has, in the pass's order.
std::vector<IndexEntry> index_entries(const std::vector<std::string>& paths, const FileIndex& files);

// The prompts.
std::string system_prompt();
std::string whole_question(const Repository& repository, const std::vector<Layer>& layers,
                           const std::vector<IndexEntry>& entries);
std::string placing_question(const Repository& repository, const std::vector<Layer>& layers,
                             const std::vector<IndexEntry>& entries);
std::string ordering_question(const Repository& repository, const std::vector<IndexEntry>& entries,
                              const Layer* layer);

}  // namespace plovern_lib::differ::prompt
