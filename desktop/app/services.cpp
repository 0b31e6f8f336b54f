/*
 * Keeps the signed-in session in a small JSON file between runs, and gives change kinds their
 * names. Loading tells a session that is not there, which is none, from a file that cannot be
 * read, which is an error. Saving and loading mirror each other: a session without an organisation
 * is written with an empty one and read back as none.
 */
#include "desktop/app/services.h"

#include <fmt/format.h>
#include <unistd.h>

#include "desktop/cloud/topics.h"
#include "desktop/platform/files.h"
#include "json/record.h"

namespace plovern_lib {

namespace json = plovern_core::json;

namespace {

// The file's form of a saved session.
struct SessionFile {
  std::string org;
  std::string token;
};

}  // namespace
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::SessionFile> = record<plovern_lib::SessionFile>(
    "plovern_lib::SessionFile", open, "The session kept between runs.",
    field("org", &plovern_lib::SessionFile::org, required, "The working organisation."),
    field("token", &plovern_lib::SessionFile::token, required, "The bearer token."));
}  // namespace plovern_core::json

namespace plovern_lib {

std::expected<std::optional<cloud::Saved>, std::string> load_saved_session(const fs::path& path) {
  auto text = platform::read_file(path, platform::start_file_cap);
  if (!text) {
    if (text.error().problem == platform::ReadProblem::missing) return std::nullopt;
    return std::unexpected(fmt::format("the session file can't be read: {}", text.error().text));
  }
  // Text that does not parse is treated like a missing file, not reported as an error.
  auto saved = json::from_text<SessionFile>(*text);
  if (!saved) return std::nullopt;
  cloud::Saved session{.token = saved->token, .org = std::nullopt};
  if (!saved->org.empty()) session.org = saved->org;
  return session;
}

std::expected<void, std::string> FileSessionStore::save(const cloud::Saved& session) {
  auto text = json::to_text(SessionFile{session.org.value_or(""), session.token});
  // For session.json the intermediate file is session.json.partial, the name the start's clean-up
  // unlinks, so the two must change together. Mode 0600 keeps the token to the user.
  if (auto done = platform::replace_file_through(fs::path(path_.string() + ".partial"), path_, text, 0600);
      !done)
    return std::unexpected(fmt::format("the session file {} failed: {}", path_.string(), done.error()));
  return {};
}

std::expected<void, std::string> FileSessionStore::clear() {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(
        fmt::format("the session file {} failed: {}", path_.string(), platform::error_text(errno)));
  return {};
}

std::optional<std::string_view> change_kind_name(std::uint8_t kind) {
  // Kinds count from 0, so topic_count itself is already past the end.
  if (kind >= cloud::topic_count) return std::nullopt;
  return cloud::topic_name(static_cast<cloud::Topic>(kind));
}

}  // namespace plovern_lib
