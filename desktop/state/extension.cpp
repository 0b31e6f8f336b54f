/*
 * Compares the version in the carried extension's manifest with the one the installed extension
 * last reported, and copies the carried folder into Downloads. The reported version in
 * `state.extension` is shared: it is read and written under its lock, which is not held during
 * file access. Checking stores the new version first and then builds its answer through the same
 * function as a plain read. Saving fills a temporary folder first and renames it into place as its
 * last step.
 */
#include "desktop/state/extension.h"

#include <fcntl.h>
#include <stdio.h>

#include <fmt/format.h>

#include "desktop/platform/files.h"
#include "desktop/platform/random.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::extension::Versions);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace {

// 1u << 20 is 1,048,576, handed to read_file as its limit for the manifest.
constexpr std::size_t manifest_cap = 1u << 20;
constexpr const char* saved_name = "Plovern Extension";

std::string failed(const fs::path& path, const std::error_code& ec) {
  return fmt::format("{}: {}", path.string(), ec.message());
}

// Copies folders as folders and everything else as a file, stopping at the first failure.
Result<void> copy_folder(const fs::path& from, const fs::path& to, std::stop_token& stop) {
  std::error_code ec;
  // create_directories answers false without an error when the folder already exists, so only
  // false together with a set `ec` is a failure.
  if (!fs::create_directories(to, ec) && ec) return std::unexpected(failed(to, ec));
  // A failed increment sets `ec` and ends the loop just as the last entry does; the check after
  // the loop tells the two apart.
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    // Asked once per entry, so a file already being copied is finished before a stop takes effect.
    if (stop.stop_requested()) return std::unexpected(std::string("stopped"));
    const auto target = to / it->path().filename();
    if (it->is_directory(ec)) {
      if (auto done = copy_folder(it->path(), target, stop); !done) return done;
    } else if (!fs::copy_file(it->path(), target, ec) || ec) {
      return std::unexpected(failed(it->path(), ec));
    }
  }
  if (ec) return std::unexpected(failed(from, ec));
  return {};
}

}  // namespace

std::optional<Json> read_extension_manifest(const fs::path& folder) {
  auto text = platform::read_file(folder / "manifest.json", manifest_cap);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value. Valid JSON that is not an object
  // still passes, so callers check is_object() before looking up a key.
  Json manifest = Json::parse(*text, nullptr, false);
  if (manifest.is_discarded()) return std::nullopt;
  return manifest;
}

extension::Versions read_extension_version(AppState& state) {
  extension::Versions versions;
  {
    std::lock_guard lock(state.extension.lock);
    versions.installed = state.extension.version;
  }
  if (auto manifest = read_extension_manifest(state.extension.folder);
      manifest && manifest->is_object() && manifest->contains("version") && (*manifest)["version"].is_string())
    versions.bundled = (*manifest)["version"].get<std::string>();
  // Compared as text, so "1.2.0" and "1.2" differ. Two missing versions do not count as current,
  // though comparing the optionals directly would call them equal.
  versions.current = versions.bundled && versions.installed && *versions.bundled == *versions.installed;
  return versions;
}

extension::Versions check_extension(AppState& state, const std::string& version) {
  bool changed = false;
  {
    // Released before read_extension_version, which takes the same lock. The comparison comes
    // before the assignment, after which the two would always be equal.
    std::lock_guard lock(state.extension.lock);
    changed = state.extension.version != version;
    state.extension.version = version;
  }
  auto versions = read_extension_version(state);
  if (changed) state.notify_changed({Topic::settings});
  return versions;
}

Result<fs::path> save_chrome_extension(AppState& state, std::stop_token stop) {
  const auto& carried = state.extension.folder;
  std::error_code ec;
  const auto manifest = fs::status(carried / "manifest.json", ec);
  if (!fs::exists(manifest) || fs::is_directory(manifest))
    return std::unexpected(std::string("this build of Plovern has no Chrome extension in it"));
  const auto target = state.extension.downloads / saved_name;
  // symlink_status looks at the link itself, so even a link that points nowhere counts as
  // something in the way.
  const bool earlier = fs::exists(fs::symlink_status(target, ec));
  if (earlier) {
    // A link is refused without being followed, and so is a folder whose manifest cannot be read
    // or has another name than "Plovern".
    auto theirs = fs::is_symlink(fs::symlink_status(target, ec)) ? std::nullopt : read_extension_manifest(target);
    if (!theirs || !theirs->is_object() || theirs->value("name", Json()) != "Plovern")
      return std::unexpected(fmt::format("{} already holds something else; move it, then try again", target.string()));
  }
  // Copied beside the target and swapped in whole, so a copy that fails
  // part-way never leaves a broken extension where Chrome loads it from.
  const auto beside = state.extension.downloads / fmt::format("{}.tmp-{}", saved_name, platform::random_uuid());
  auto copied = copy_folder(carried, beside, stop);
  // RENAME_EXCHANGE swaps the two folders in one step, so the target's name exists throughout.
  // Both lie in Downloads, as a rename cannot cross file systems.
  if (copied && earlier &&
      ::renameat2(AT_FDCWD, beside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
    copied = std::unexpected(failed(target, std::error_code(errno, std::generic_category())));
  // RENAME_NOREPLACE fails if something has appeared at the target since the check above, instead
  // of replacing it.
  if (copied && !earlier && ::renameat2(AT_FDCWD, beside.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
    copied = std::unexpected(failed(target, std::error_code(errno, std::generic_category())));
  // After a swap `beside` holds the earlier copy; after a failure, the partial one.
  fs::remove_all(beside, ec);
  if (!copied) return std::unexpected(copied.error());
  return target;
}

}  // namespace plovern_lib::state
