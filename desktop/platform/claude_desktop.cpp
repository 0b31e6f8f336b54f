#include "desktop/platform/claude_desktop.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "json/text_source.h"
#include "plovern/build_settings.h"
#include "unicode/unicode.h"

namespace plovern_lib {

namespace fs = std::filesystem;

namespace {
// Another program's file, so a looser cap than our own files'.
constexpr std::size_t claude_desktop_config_cap = 16u << 20;

const std::string laid_out = "Claude Desktop's config is not laid out as expected, so it was left as it is.";

// The length of `value.dump(2)` (the compact form, and the line breaks and
// indents around each member), counted without writing it; once past
// `limit`, any length past it. Nested deep and wide, the indented text can
// be over a hundred times the compact one.
std::size_t indented_size(const Json& value, std::size_t limit) {
  std::size_t size = plovern_core::json::dump(value).size();
  // {container, its depth}
  std::vector<std::pair<const Json*, std::size_t>> open{{&value, 0}};
  while (!open.empty() && size <= limit) {
    auto [container, depth] = open.back();
    open.pop_back();
    if (!container->is_structured() || container->empty()) continue;
    const std::size_t members = container->size();
    // A line feed before each member and before the closing bracket; each
    // member's indent, and the closing bracket's; ": " for ":" in objects.
    size += (members + 1) + members * 2 * (depth + 1) + 2 * depth + (container->is_object() ? members : 0);
    for (const auto& member : *container) open.emplace_back(&member, depth + 1);
  }
  return size;
}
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
  // Read with the reader's depth limit: a file nested past it is not read
  // (nor, so, ever written back).
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);  // a byte-order mark, as an editor may put
  auto config = plovern_core::json::read_value(body);
  if (!config && config.error().starts_with("recursion limit exceeded")) return std::unexpected(laid_out);
  if (!config)
    return std::unexpected(
        fmt::format("Claude Desktop's config ({}) is not valid JSON, so it was left as it is. Fix or remove "
                    "it, then try again.",
                    path->string()));
  return std::move(*config);
}

Result<Json> add_claude_desktop_server(Json config, const Json& entry) {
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
  // Never written larger than it could be read back (its line feed counted).
  if (indented_size(config, claude_desktop_config_cap) >= claude_desktop_config_cap)
    return std::unexpected(laid_out);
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

// Whether the entry in the file starts us as `wanted` does (its command and
// arguments); members a user added beside them (an "env", say) do not count.
bool entry_is_current(const Json& ours, const Json& wanted) {
  if (!ours.is_object()) return false;
  for (auto it = wanted.begin(); it != wanted.end(); ++it)
    if (!ours.contains(it.key()) || !same_value(ours[it.key()], it.value())) return false;
  return true;
}

}  // namespace

Result<void> refresh_claude_desktop_entry() {
  auto config = read_claude_desktop_config();
  if (!config) return std::unexpected(config.error());
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected(entry.error());
  if (!config->is_object() || !config->contains("mcpServers")) return {};
  Json& servers = (*config)["mcpServers"];
  if (!servers.is_object() || !servers.contains("plovern") || entry_is_current(servers["plovern"], *entry))
    return {};
  // Brought up to date in place: every other member the user gave it stays.
  Json& ours = servers["plovern"];
  if (!ours.is_object()) ours = Json::object();
  for (auto it = entry->begin(); it != entry->end(); ++it) ours[it.key()] = it.value();
  return write_claude_desktop_config(*config);
}

namespace {

bool claude_installed(const fs::path& config) {
  std::error_code ec;
  return fs::is_directory(config.parent_path(), ec);
}

}  // namespace

Result<Json> claude_desktop_status() {
  auto path = claude_desktop_config_path();
  if (!path) return std::unexpected(path.error());
  const bool installed = claude_installed(*path);
  auto config = read_claude_desktop_config();
  const Json read = config ? std::move(*config) : Json::object();
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected(entry.error());
  const Json* ours = nullptr;
  if (read.is_object() && read.contains("mcpServers") && read["mcpServers"].is_object() &&
      read["mcpServers"].contains("plovern"))
    ours = &read["mcpServers"]["plovern"];
  Json status = Json::object();
  status["installed"] = installed;
  status["added"] = ours != nullptr;
  status["current"] = ours != nullptr && entry_is_current(*ours, *entry);
  return status;
}

Result<Json> add_to_claude_desktop() {
  auto path = claude_desktop_config_path();
  if (!path) return std::unexpected(path.error());
  if (!claude_installed(*path))
    return std::unexpected(
        fmt::format("Claude Desktop does not seem to be installed. Install it from {}, open it "
                    "once, then try again.",
                    build::claude_desktop_download));
  auto config = read_claude_desktop_config();
  if (!config) return std::unexpected(config.error());
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected(entry.error());
  auto added = add_claude_desktop_server(std::move(*config), *entry);
  if (!added) return std::unexpected(added.error());
  if (auto written = write_claude_desktop_config(*added); !written) return std::unexpected(written.error());
  return claude_desktop_status();
}

Result<Json> remove_from_claude_desktop() {
  auto path = claude_desktop_config_path();
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  if (fs::exists(fs::symlink_status(*path, ec))) {
    auto config = read_claude_desktop_config();
    if (!config) return std::unexpected(config.error());
    if (config->is_object() && config->contains("mcpServers") && (*config)["mcpServers"].is_object()) {
      // The last server takes the place of ours; the others keep their order.
      Json& servers = (*config)["mcpServers"];
      std::vector<std::pair<std::string, Json>> members;
      for (auto it = servers.begin(); it != servers.end(); ++it) members.emplace_back(it.key(), it.value());
      auto ours =
          std::find_if(members.begin(), members.end(), [](const auto& m) { return m.first == "plovern"; });
      if (ours != members.end()) {
        if (std::next(ours) != members.end()) *ours = std::move(members.back());
        members.pop_back();
        Json rebuilt = Json::object();
        for (auto& [key, value] : members) rebuilt[key] = std::move(value);
        servers = std::move(rebuilt);
      }
    }
    if (auto written = write_claude_desktop_config(*config); !written)
      return std::unexpected(written.error());
  }
  return claude_desktop_status();
}

Result<Json> mcp_connection() {
  auto entry = build_mcp_server_entry();
  if (!entry) return std::unexpected("could not find the app's executable: " + entry.error());
  Json snippet = Json::object();
  snippet["mcpServers"]["plovern"] = std::move(*entry);
  Json answer = Json::object();
  answer["claudeDesktop"] = snippet.dump(2, ' ', false, Json::error_handler_t::replace);
  return answer;
}

}  // namespace plovern_lib
