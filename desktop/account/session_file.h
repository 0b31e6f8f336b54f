#pragma once

// "session.json" of the account's data folder: the session kept between
// runs, one compact JSON object {"token": …, "org": … or null}. The token is
// the account's credential: the file and its temporary are 0600 before the
// first byte, and the token goes nowhere else.

#include <filesystem>
#include <optional>

#include "desktop/cloud/session.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::account {

// The most a session file may hold; a larger one is unreadable.
inline constexpr std::size_t session_file_cap = 1 << 20;

// The saved session; none for a missing file and, silently, for contents
// that are no saved session. Any other failure to read is "the session file
// {} failed: {}".
Result<std::optional<cloud::Saved>> load_saved_session(const std::filesystem::path& path);
// Written through "session.json.partial" and a rename.
Result<void> save_session(const std::filesystem::path& path, const cloud::Saved& session);
// A missing file counts as removed.
Result<void> remove_saved_session(const std::filesystem::path& path);

class FileSessionStore final : public cloud::SessionStore {
 public:
  explicit FileSessionStore(std::filesystem::path path) : path_(std::move(path)) {}
  Result<std::optional<cloud::Saved>> load() override { return load_saved_session(path_); }
  Result<void> save(const cloud::Saved& session) override { return save_session(path_, session); }
  Result<void> clear() override { return remove_saved_session(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace plovern_lib::account

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::Saved> = [] {
  using T = plovern_lib::cloud::Saved;
  return record<T>(
      "plovern_lib::cloud::Saved", json::open, "The session kept between runs.",
      field("token", &T::token, json::required, json::secret, "The bearer token the server issued at sign-in."),
      field("org", &T::org, json::optional, "The working org; null while the user works in none."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Saved);
}  // namespace plovern_core::json
