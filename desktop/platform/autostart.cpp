/*
 * Switches the start at log-in by writing or deleting one desktop entry in the user's autostart
 * folder. The file is the only state: nothing is cached, so is_enabled reads it afresh and sees
 * changes made by other programs.
 */
#include "desktop/platform/autostart.h"

#include <fmt/format.h>

#include <sstream>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

LoginItem::LoginItem(fs::path entry, fs::path executable)
    : entry_(std::move(entry)), executable_(std::move(executable)) {}

Result<LoginItem> LoginItem::for_user(std::string_view identifier) {
  auto config = user_config_folder();
  if (!config) return std::unexpected(config.error());
  auto exe = executable_path();
  if (!exe) return std::unexpected(exe.error());
  return LoginItem(*config / "autostart" / fmt::format("{}.desktop", identifier), *exe);
}

// Inside the quotes, four characters take a backslash, and a percent sign is doubled because Exec
// uses it for field codes: a$b 5% becomes "a\$b 5%%".
std::string quote_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string LoginItem::entry_text() const {
  return fmt::format(
      "[Desktop Entry]\nType=Application\nName=Plovern\nExec={} --hidden\nTerminal=false\n"
      "X-GNOME-Autostart-enabled=true\n",
      quote_exec_argument(executable_.string()));
}

Result<bool> LoginItem::is_enabled() const {
  auto text = read_file(entry_, start_file_cap);
  if (!text) {
    // No file simply means off; any other read problem is reported, not taken as an answer.
    if (text.error().problem == ReadProblem::missing) return false;
    return std::unexpected(text.error().text);
  }
  std::istringstream lines(*text);
  std::string line;
  // An entry can be present yet switched off by either of these lines.
  while (std::getline(lines, line))
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  return true;
}

Result<void> LoginItem::enable() const {
  std::error_code ec;
  fs::create_directories(entry_.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  return replace_file(entry_, entry_text(), 0644);
}

Result<void> LoginItem::disable() const {
  std::error_code ec;
  // Removing a file that is not there is no error, so disabling twice succeeds.
  fs::remove(entry_, ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

}  // namespace plovern_lib::platform
