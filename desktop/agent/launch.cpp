#include "desktop/agent/launch.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/platform/mcp_entry.h"
#include "desktop/platform/files.h"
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
}  // namespace

PromptFile& PromptFile::operator=(PromptFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void PromptFile::remove() noexcept {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  path_.clear();
}

Result<fs::path> prompt_folder_in(const fs::path& temp, const fs::path& data_folder) {
  auto shared = platform::private_folder_in(temp, fmt::format("plovern-prompts-{}", ::getuid()));
  if (shared || data_folder.empty()) return shared;
  const auto own = data_folder / "prompts";
  if (auto made = platform::make_private_folder(own); !made) return std::unexpected(made.error());
  return own;
}

Result<fs::path> prompt_folder(const fs::path& data_folder) {
  return prompt_folder_in(platform::temp_folder(), data_folder);
}

void remove_left_prompt_files(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (name.starts_with(prompt_file_prefix) && name.ends_with(".md")) ::unlink(it->path().c_str());
  }
}

Result<PromptFile> write_prompt_file(std::string_view prompt, const fs::path& folder) {
  PromptFile file(folder / fmt::format("{}{}.md", prompt_file_prefix, platform::random_uuid()));
  const int fd = ::open(file.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    // Not ours to delete: something else is at that name.
    file = PromptFile({});
    return std::unexpected(platform::error_text(error));
  }
  auto written = platform::write_all(fd, prompt);
  if (::close(fd) != 0 && written) written = std::unexpected(platform::error_text(errno));
  if (!written) return std::unexpected(written.error());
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
  return plovern_core::json::dump(line) + "\n";
}

std::vector<std::string> allowed_tools(bool read_tools, const std::vector<fs::path>& folders) {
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
