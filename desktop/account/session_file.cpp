/*
 * Reads, replaces and removes the one session file. Failures are worded in a single place from the
 * path and a reason, never from the contents, so this code puts no token into a message.
 */
#include "desktop/account/session_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/platform/files.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::Saved);
}  // namespace plovern_core::json

namespace plovern_lib::account {

namespace json = plovern_core::json;
namespace fs = std::filesystem;

namespace {

std::string session_failed(const fs::path& path, std::string_view why) {
  return fmt::format("the session file {} failed: {}", path.string(), why);
}

}  // namespace

Result<std::optional<cloud::Saved>> load_saved_session(const fs::path& path) {
  auto text = platform::read_file(path, session_file_cap);
  if (!text) {
    if (text.error().problem == platform::ReadProblem::missing) return std::nullopt;
    return std::unexpected(session_failed(path, text.error().text));
  }
  auto saved = json::from_text<cloud::Saved>(*text);
  // The decoder's error is dropped: damaged contents lead to a new sign-in instead of an error
  // that would return at every start.
  if (!saved) return std::nullopt;
  return std::move(*saved);
}

Result<void> save_session(const fs::path& path, const cloud::Saved& session) {
  fs::path temporary = path;
  // Appends to the whole name, so the temporary lies in the same folder and the rename stays
  // within one file system.
  temporary += ".partial";
  if (auto done = platform::replace_file_through(temporary, path, json::to_text(session), 0600); !done)
    return std::unexpected(session_failed(path, done.error()));
  return {};
}

Result<void> remove_saved_session(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(session_failed(path, platform::error_text(errno)));
  return {};
}

}  // namespace plovern_lib::account
