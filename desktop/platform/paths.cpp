/*
 * Works out folders and addresses from the environment, the password database and /proc, asking
 * anew on each call and keeping nothing. Most lookups try a variable first and then a fixed place:
 * the data and config folders share xdg_folder, which rests on home_folder, and downloads_folder
 * builds on both. Overrides meant for development are compiled in only when build::dev_build is
 * set. The runtime folder is also checked for its owner and mode, and apart from it and
 * private_folder_in nothing here makes a folder.
 */
#include "desktop/platform/paths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "plovern/build_settings.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

// An unset variable and an empty one look the same to callers, which is why they test for empty.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string peer_base_url(std::string_view built, const char* development_variable) {
  std::string url(built);
  if constexpr (build::dev_build) {
    if (auto local = environment(development_variable); !local.empty()) url = local;
  }
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

Result<fs::path> home_folder() {
  if (auto home = environment("HOME"); !home.empty()) return fs::path(home);
  // The entry belongs to the C library and may be overwritten by a later lookup, so its folder is
  // copied into a path at once.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return fs::path(entry->pw_dir);
  return std::unexpected(std::string("could not find the user's home folder"));
}

namespace {

Result<fs::path> xdg_folder(const char* variable, const char* fallback) {
  // An unset variable gives an empty path, which is not absolute, so unset and relative values
  // both fall back to the home folder.
  if (fs::path value = environment(variable); value.is_absolute()) return value;
  auto home = home_folder();
  if (!home) return std::unexpected(home.error());
  return *home / fallback;
}

}  // namespace

Result<fs::path> user_data_folder() {
  return xdg_folder("XDG_DATA_HOME", ".local/share");
}
Result<fs::path> user_config_folder() {
  return xdg_folder("XDG_CONFIG_HOME", ".config");
}

Result<fs::path> app_data_folder(std::string_view identifier) {
  auto base = user_data_folder();
  if (!base) return std::unexpected(base.error());
  return *base / std::string(identifier);
}

// The first usable line wins; a line whose value can't be used is passed over and the search goes
// on.
fs::path read_download_dir(std::string_view user_dirs, const fs::path& home) {
  std::istringstream lines{std::string(user_dirs)};
  std::string line;
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
  while (std::getline(lines, line)) {
    auto start = line.find_first_not_of(" \t");
    // The key must follow the leading blanks directly, so a line commented out with "#" does not
    // match.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      // "$HOMEX/dl" leaves "X/dl", which names another variable, so the line is skipped.
      if (!rest.empty() && rest.front() != '/') continue;
      // The slash is dropped before joining, because joining with an absolute path would replace
      // `home` altogether.
      return rest.empty() ? home : home / rest.substr(1);
    }
    if (fs::path(value).is_absolute()) return value;
  }
  return {};
}

Result<fs::path> downloads_folder() {
  auto home = home_folder();
  if (!home) return std::unexpected(home.error());
  // A missing config folder, an unreadable file or a file without a usable line is no error here;
  // each leads to the default below.
  if (auto config = user_config_folder()) {
    if (auto text = read_file(*config / "user-dirs.dirs", start_file_cap)) {
      if (auto folder = read_download_dir(*text, *home); !folder.empty()) return folder;
    }
  }
  return *home / "Downloads";
}

Result<fs::path> executable_path() {
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(fmt::format("could not find the executable: {}", ec.message()));
  return path;
}

Result<fs::path> resource_folder() {
  auto exe = executable_path();
  if (!exe) return std::unexpected(exe.error());
  return exe->parent_path();
}

Result<fs::path> carried_extension_folder() {
  if constexpr (build::dev_build) {
    if (fs::path dir = environment("PLOVERN_EXTENSION_DIR"); !dir.empty()) return dir;
  }
  auto resources = resource_folder();
  if (!resources) return std::unexpected(resources.error());
  return *resources / "extension";
}

namespace {

bool is_our_private_folder(const fs::path& folder) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link is refused even when it leads to a private
  // folder.
  if (::lstat(folder.c_str(), &info) != 0) return false;
  // No bit may be set for group or others: 0700 passes, while 0750 leaves 050 and fails.
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

Result<fs::path> runtime_folder() {
  if constexpr (build::dev_build) {
    if (fs::path dir = environment("PLOVERN_RUNTIME_DIR"); !dir.empty()) {
      if (auto made = make_private_folder(dir); !made) return std::unexpected(made.error());
      return dir;
    }
  }
  fs::path run_user = fmt::format("/run/user/{}", ::getuid());
  // Taken only when it already exists and passes the check; it is not made here.
  if (is_our_private_folder(run_user)) return run_user;
  return private_folder_in("/tmp", fmt::format("plovern-{}", ::getuid()));
}

fs::path temp_folder() {
  if (fs::path dir = environment("TMPDIR"); dir.is_absolute()) return dir;
  return "/tmp";
}

Result<fs::path> private_folder_in(const fs::path& base, std::string_view name) {
  fs::path folder = base / name;
  // Making it first and accepting EEXIST leaves no gap between a test and the making. Only the
  // last folder is made, so `base` must exist.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(
        fmt::format("the folder {} can't be made: {}", folder.string(), error_text(errno)));
  // Someone else may have made it first: only a folder that is ours and
  // closed to others will do.
  if (!is_our_private_folder(folder))
    return std::unexpected(fmt::format("the folder {} is not private to this user", folder.string()));
  return folder;
}

}  // namespace plovern_lib::platform
