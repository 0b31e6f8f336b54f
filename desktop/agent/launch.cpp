/*
 * Prepares what a Claude Code run is started with: argument lists, the input line, the MCP
 * configuration and a prompt file on disk. prompt_folder picks a private folder, write_prompt_file
 * fills a new file there, and the PromptFile it returns owns both the path and the open descriptor
 * until dropped. The clean-up of left files knows them by name and by whether they are still held,
 * so the writer's naming and is_prompt_file_name must change together.
 */
#include "desktop/agent/launch.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/platform/files.h"
#include "desktop/platform/held_files.h"
#include "desktop/platform/mcp_entry.h"
#include "desktop/platform/paths.h"
#include "desktop/platform/random.h"
#include "desktop/result.h"
#include "json/json.h"
#include "json/record.h"

namespace plovern_lib::agent {

namespace fs = std::filesystem;
using plovern_core::json::Json;

namespace {
constexpr std::string_view prompt_file_prefix = "plovern-prompt-";
constexpr std::string_view prompt_file_suffix = ".md";
}  // namespace

PromptFile& PromptFile::operator=(PromptFile&& other) noexcept {
  if (this != &other) {
    // Our own file goes first; once the members are overwritten, nothing would delete it or close
    // its descriptor.
    remove();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void PromptFile::remove() noexcept {
  // An empty path marks an object that owns no file, so the destructor after an explicit remove()
  // or a move deletes nothing.
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  platform::close_fd(fd_);
}

Result<fs::path> prompt_folder_in(const fs::path& temp, const fs::path& data_folder) {
  auto shared = platform::private_folder_in(temp, fmt::format("plovern-prompts-{}", ::getuid()));
  // Without a data folder the first error is the answer.
  if (shared || data_folder.empty()) return shared;
  const auto own = data_folder / "prompts";
  if (auto made = platform::make_private_folder(own); !made) return std::unexpected(made.error());
  return own;
}

Result<fs::path> prompt_folder(const fs::path& data_folder) {
  return prompt_folder_in(platform::temp_folder(), data_folder);
}

bool is_prompt_file_name(std::string_view name) {
  // The suffix's dot does not occur in the prefix, so a name passing both tests is long enough for
  // both cuts.
  if (!name.starts_with(prompt_file_prefix) || !name.ends_with(prompt_file_suffix)) return false;
  name.remove_prefix(prompt_file_prefix.size());
  name.remove_suffix(prompt_file_suffix.size());
  return platform::is_random_uuid_text(name);
}

void remove_left_prompt_files(const fs::path& folder) {
  platform::remove_unheld_files(folder, is_prompt_file_name);
}

Result<PromptFile> write_prompt_file(std::string_view prompt, const fs::path& folder) {
  const fs::path path =
      folder / fmt::format("{}{}{}", prompt_file_prefix, platform::random_uuid(), prompt_file_suffix);
  // Nothing is ours to delete when the name could not be made: something
  // else may be at it.
  auto fd = platform::create_held_file(path, 0600);
  if (!fd) return std::unexpected(fd.error());
  // Owned from here on: if the write below fails, leaving the function deletes the half-written
  // file.
  PromptFile file(path, *fd);
  // Claude Code reads it by its path once started, so every byte is in
  // before the path is answered.
  if (auto written = platform::write_all(*fd, prompt); !written) return std::unexpected(written.error());
  return file;
}

std::string build_user_message_line(std::string_view text, const std::vector<Image>& images) {
  Json content = Json::array();
  content.push_back({{"type", "text"}, {"text", text}});
  for (const auto& image : images)
    content.push_back(
        {{"type", "image"},
         {"source", {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.data}}}});
  const Json line = {{"type", "user"}, {"message", {{"role", "user"}, {"content", std::move(content)}}}};
  // Line feeds inside the text are escaped by JSON, so the one added here is the only one and ends
  // the message.
  return plovern_core::json::dump(line) + "\n";
}

std::vector<std::string> allowed_tools(bool read_tools, const std::vector<fs::path>& folders) {
  // The empty string still takes the value's place, so "--add-dir" cannot be read as the value of
  // "--tools".
  std::vector<std::string> args{"--tools", read_tools ? "Read,Grep,Glob" : ""};
  for (const auto& folder : folders) {
    args.emplace_back("--add-dir");
    args.push_back(folder.string());
  }
  return args;
}

std::vector<std::string> model_args(plovern_core::settings::Model model,
                                    plovern_core::settings::Effort effort) {
  using plovern_core::json::to_json;
  return {"--model", to_json(model).get<std::string>(), "--effort", to_json(effort).get<std::string>()};
}

Result<std::string> build_mcp_config() {
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected(entry.error());
  return plovern_core::json::dump(Json{{"mcpServers", {{"plovern", *entry}}}});
}

}  // namespace plovern_lib::agent
