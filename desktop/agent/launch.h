#pragma once

// What every run of Claude Code is started with: the system prompt in a
// private file, the one stream-JSON input line, the tool and folder
// arguments, the model arguments and the MCP configuration.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/models/image.h"
#include "desktop/result.h"
#include "settings/model.h"

namespace plovern_lib::agent {

// The system prompt's file, "plovern-prompt-{uuid}.md": created O_EXCL and
// 0600 before its first byte, and deleted when this is dropped, whatever
// the run's outcome. While it lives its descriptor stays open holding the
// file's lock, so that another instance's start knows it for a living run's
// (Claude Code reads it by its path; the descriptor is not inherited).
class PromptFile {
 public:
  PromptFile() = default;
  PromptFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  PromptFile(PromptFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)) {}
  PromptFile& operator=(PromptFile&& other) noexcept;
  PromptFile(const PromptFile&) = delete;
  PromptFile& operator=(const PromptFile&) = delete;
  ~PromptFile() { remove(); }

  const std::filesystem::path& path() const { return path_; }
  // Deleted first, then let go, so that no clean-up finds it unlocked. A
  // failure to delete is ignored.
  void remove() noexcept;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// The folder prompt files go to: "plovern-prompts-{uid}" in `temp` when
// that is a folder of ours closed to others (not a link); else, as another
// user may have made that name first, "prompts" in the data folder, made
// private. With no data folder only the first will do.
Result<std::filesystem::path> prompt_folder_in(const std::filesystem::path& temp,
                                               const std::filesystem::path& data_folder);
// The same in the system's temporary folder.
Result<std::filesystem::path> prompt_folder(const std::filesystem::path& data_folder = {});

// Whether a file name has the form prompt files are made with.
bool is_prompt_file_name(std::string_view name);

// Removes the prompt files that runs ended by a crash left in `folder`,
// never those of runs still alive in another instance.
void remove_left_prompt_files(const std::filesystem::path& folder);

// Writes the prompt's bytes unchanged into a new file in `folder`; on a
// failure nothing is left behind.
Result<PromptFile> write_prompt_file(std::string_view prompt, const std::filesystem::path& folder);

using models::Image;

// {"type":"user","message":{"role":"user","content":[{"type":"text","text":…}, image blocks…]}}
// written compactly, and a line feed.
std::string build_user_message_line(std::string_view text, const std::vector<Image>& images);

// "--tools" and "Read,Grep,Glob", or an empty argument that leaves Claude
// Code no built-in tool; then "--add-dir" and each folder.
std::vector<std::string> allowed_tools(bool read_tools, const std::vector<std::filesystem::path>& folders);

// "--model", the model's word, "--effort", the effort's word.
std::vector<std::string> model_args(plovern_core::settings::Model model,
                                    plovern_core::settings::Effort effort);

// {"mcpServers":{"plovern":{"command":…,"args":["--mcp"]}}} as compact JSON,
// or why the executable could not be found.
Result<std::string> build_mcp_config();

}  // namespace plovern_lib::agent
