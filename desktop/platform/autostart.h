#pragma once

// The login item: an XDG autostart entry that starts the executable hidden.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib {

// Turns the start at log-in on or off: the login item in the application,
// a stand-in in tests.
using LoginItemSwitch = std::function<Result<void>(bool on)>;

}  // namespace plovern_lib

namespace plovern_lib::platform {

class LoginItem {
 public:
  // `entry` is the desktop file in the autostart folder; `executable` what it starts.
  LoginItem(std::filesystem::path entry, std::filesystem::path executable);
  // The item for this user: "<identifier>.desktop" in ~/.config/autostart.
  static Result<LoginItem> for_user(std::string_view identifier);

  Result<bool> is_enabled() const;
  Result<void> enable() const;
  Result<void> disable() const;

  const std::filesystem::path& entry() const { return entry_; }
  // The desktop entry's text.
  std::string entry_text() const;

 private:
  std::filesystem::path entry_;
  std::filesystem::path executable_;
};

// A path quoted for a desktop entry's Exec key.
std::string quote_exec_argument(std::string_view argument);

}  // namespace plovern_lib::platform
