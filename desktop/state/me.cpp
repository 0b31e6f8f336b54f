/*
 * Changes the signed-in user's details, password and picture on the server, then announces the
 * topics that changed. Announcements follow only a successful answer, so a failed change triggers
 * no refresh. A picture goes from the file dialog through a size-capped read and a conversion on
 * the task pool before it is sent, and a failure at one step ends the chain with its own message.
 */
#include "desktop/state/me.h"

#include <sys/stat.h>

#include <cerrno>

#include "desktop/pictures/picture.h"
#include "desktop/platform/files.h"
#include "desktop/remote/user.h"
#include "desktop/shell/shell.h"
#include "desktop/state/app_state.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::AccountChange);
PLOVERN_JSON_CODEC(plovern_lib::PictureArgs);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace json = plovern_core::json;

namespace {

std::string unreadable(const std::filesystem::path& path, std::string_view why) {
  return path.string() + " can't be read: " + std::string(why);
}

// The picture file's bytes, refused by its size before it is read.
Result<std::string> read_picture_file(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows symbolic links, so the size and type below are those of the target.
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(unreadable(path, platform::error_text(errno)));
  // A file of exactly the cap passes; one byte more is refused.
  if (static_cast<std::uintmax_t>(info.st_size) > picture_file_cap)
    return std::unexpected(std::string("A picture is at most 25 MB."));
  // Refused here with the system's own wording for a directory, before a read is tried.
  if (S_ISDIR(info.st_mode)) return std::unexpected(unreadable(path, platform::error_text(EISDIR)));
  // The cap is given again because the file can grow between stat and the read. That case ends in
  // the same sentence as the first check.
  auto bytes = platform::read_file(path, picture_file_cap);
  if (bytes) return std::move(*bytes);
  if (bytes.error().problem == platform::ReadProblem::too_large)
    return std::unexpected(std::string("A picture is at most 25 MB."));
  return std::unexpected(unreadable(path, bytes.error().text));
}

// Decoding, scaling and encoding run as a pool task, off the caller's thread.
Result<std::string> make_picture(std::string bytes) {
  // The task owns the bytes by move, so the view passed to check_picture stays valid while it
  // runs.
  auto made = tasks::spawn([bytes = std::move(bytes)] {
    auto data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return pictures::check_picture(std::span<const std::uint8_t>(data, bytes.size()));
  });
  try {
    // Waits for the task, so the caller still blocks. An exception thrown in the task surfaces
    // here and becomes an ordinary error.
    return made.get();
  } catch (...) {
    return std::unexpected(std::string(pictures::not_made_opening) + tasks::current_fault_text());
  }
}

}  // namespace

// The server's refusal is returned unchanged, with nothing announced.
Result<cloud::User> update_account(AppState& state, const cloud::AccountChange& change,
                                   std::stop_token stop) {
  auto user = remote::user::send_account_change(*state.cloud, json::to_json(change), stop);
  if (!user) return user;
  state.notify_changed({Topic::settings, Topic::members});
  return user;
}

// Announces settings alone, where the account and picture changes also announce members.
Result<void> change_password(AppState& state, const std::string& current, const std::string& password,
                             std::stop_token stop) {
  auto changed = remote::user::send_password_change(*state.cloud, current, password, stop);
  if (!changed) return changed;
  state.notify_changed({Topic::settings});
  return {};
}

// Nothing is sent until the file has been read and converted, so a bad file costs no request.
Result<cloud::User> set_picture(AppState& state, const std::filesystem::path& path, std::stop_token stop) {
  auto bytes = read_picture_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto jpeg = make_picture(std::move(*bytes));
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  auto user = remote::user::send_picture(*state.cloud, std::move(*jpeg), stop);
  if (!user) return user;
  state.notify_changed({Topic::settings, Topic::members});
  return user;
}

// Has three outcomes: an error, an empty optional when the dialog was closed, or the updated user.
Result<std::optional<cloud::User>> pick_picture(AppState& state, shell::Shell& shell, std::stop_token stop) {
  // The extensions only guide the dialog. check_picture is given the bytes without the file's
  // name, so the name plays no part in its result.
  auto chosen = shell.choose_file(
      shell::FileDialog::one_file("Choose your picture", "Images", {"png", "jpg", "jpeg", "gif", "webp"}));
  if (!chosen) return std::unexpected("could not use that file: " + chosen.error());
  if (!*chosen) return std::optional<cloud::User>{};
  auto user = set_picture(state, **chosen, stop);
  // Rewrapped by hand because the result here holds an optional user; set_picture's message passes
  // through without a prefix.
  if (!user) return std::unexpected(std::move(user.error()));
  return std::optional<cloud::User>(std::move(*user));
}

}  // namespace plovern_lib::state
