#pragma once

// The signed-in user's own details: their name, their password and their
// picture. Account calls: the token alone, no working org.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "desktop/cloud/account.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace shell {
class Shell;
}

namespace cloud {
// What PUT /v1/me changes; a field left out is kept.
struct AccountChange {
  std::optional<std::string> name;
  bool operator==(const AccountChange&) const = default;
};
}  // namespace cloud

// The arguments of the tool `set_picture`.
struct PictureArgs {
  std::string path;
  bool operator==(const PictureArgs&) const = default;
};

// The most a picture file may hold: 25 MB.
inline constexpr std::uintmax_t picture_file_cap = 26'214'400;

namespace state {

Result<cloud::User> update_account(AppState& state, const cloud::AccountChange& change,
                                   std::stop_token stop = {});
Result<void> change_password(AppState& state, const std::string& current, const std::string& password,
                             std::stop_token stop = {});
// Reads the file (at most 25 MB, by its size before reading), makes the
// square JPEG on the pool, uploads it and answers the account as it now is.
Result<cloud::User> set_picture(AppState& state, const std::filesystem::path& path,
                                std::stop_token stop = {});
// The window's way: the file chosen in the shell's dialog, then set_picture;
// none when the dialog closed without a file.
Result<std::optional<cloud::User>> pick_picture(AppState& state, shell::Shell& shell,
                                                std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::AccountChange> = [] {
  using T = plovern_lib::cloud::AccountChange;
  return record<T>("plovern_lib::cloud::AccountChange", json::closed,
                   "What `PUT /v1/me` changes of the account, each field left out (`None`) kept.",
                   field("name", &T::name, json::optional, json::omit_when_absent,
                         "Their new name, trimmed, 1 to 100 characters."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::AccountChange);
template <>
inline constexpr auto description<plovern_lib::PictureArgs> = [] {
  using T = plovern_lib::PictureArgs;
  return record<T>("plovern_lib::PictureArgs", json::closed, "",
                   field("path", &T::path, json::required,
                         "The image's full path on this computer: \"/Users/kestel/Pictures/me.jpg\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::PictureArgs);
}  // namespace plovern_core::json
