#include "desktop/app/claude_desktop.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "unicode/unicode.h"

namespace plovern_lib {

namespace fs = std::filesystem;

namespace {
// Another program's file, so a looser cap than our own files'.
constexpr std::size_t claude_desktop_config_cap = 16u << 20;
}  // namespace

Result<fs::path> claude_desktop_config_path() {
  auto config = platform::user_config_folder();
  if (!config) return std::unexpected(std::string("could not find the user's settings folder"));
  return *config / "Claude" / "claude_desktop_config.json";
}

Result<Json> read_claude_desktop_config() {
  auto path = claude_desktop_config_path();
  if (!path) return std::unexpected(path.error());
  // Only a missing file reads as empty; anything else leaves the file be.
  auto text = platform::read_file(*path, claude_desktop_config_cap);
  if (!text) {
    if (text.error().problem == platform::ReadProblem::missing) return Json::object();
    return std::unexpected(text.error().text);
  }
  const std::string& bytes = *text;
  if (!plovern_core::unicode::is_valid_utf8(bytes))
    return std::unexpected(std::string("the file is not valid Unicode"));
  Json config = Json::parse(bytes, nullptr, false);
  if (config.is_discarded())
    return std::unexpected(
        fmt::format("Claude Desktop's config ({}) is not valid JSON, so it was left as it is. Fix or remove "
                    "it, then try again.",
                    path->string()));
  return config;
}

Result<Json> add_claude_desktop_server(Json config, const Json& entry) {
  const std::string laid_out =
      "Claude Desktop's config is not laid out as expected, so it was left as it is.";
  if (!config.is_object()) return std::unexpected(laid_out);
  if (!config.contains("mcpServers")) config["mcpServers"] = Json::object();
  if (!config["mcpServers"].is_object()) return std::unexpected(laid_out);
  config["mcpServers"]["plovern"] = entry;
  return config;
}

Result<void> write_claude_desktop_config(const Json& config) {
  auto path = claude_desktop_config_path();
  if (!path) return std::unexpected(path.error());
  // Written through a link to the file it names, keeping that file's mode.
  std::error_code ec;
  fs::path target = fs::is_symlink(*path, ec) ? fs::weakly_canonical(*path, ec) : *path;
  if (ec) target = *path;
  mode_t mode = 0600;
  if (struct stat info{}; ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  fs::path temporary = target;
  temporary.replace_extension("json.plovern");
  auto text = config.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  if (auto done = platform::replace_file_through(temporary, target, text, mode); !done)
    return std::unexpected(done.error());
  return {};
}

namespace {

// Equal as JSON values: members by name, whatever their order.
bool same_value(const Json& a, const Json& b) {
  return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump());
}

}  // namespace

Result<void> refresh_claude_desktop_entry() {
  auto config = read_claude_desktop_config();
  if (!config) return std::unexpected(config.error());
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected(entry.error());
  if (!config->is_object() || !config->contains("mcpServers")) return {};
  const Json& servers = (*config)["mcpServers"];
  if (!servers.is_object() || !servers.contains("plovern") || same_value(servers["plovern"], *entry))
    return {};
  auto added = add_claude_desktop_server(std::move(*config), *entry);
  if (!added) return std::unexpected(added.error());
  return write_claude_desktop_config(*added);
}

}  // namespace plovern_lib
