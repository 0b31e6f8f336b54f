#pragma once

// The one way Plovern hands something to the desktop: a file or a folder
// opened with the program the user chose for it, a link opened in the
// browser or the mail program, a file shown selected in its folder. Nothing
// goes through a shell and nothing handed over is ever run by Plovern itself.
// Tests give the state a recording stand-in instead of the system's.

#include <functional>
#include <string>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::platform {

enum class OpenKind {
  file,    // an absolute path, opened with its default program
  folder,  // an absolute path, opened in the file manager
  link,    // an http, https or mailto address
  reveal,  // an absolute path, shown selected in its folder
};

struct OpenRequest {
  OpenKind kind = OpenKind::file;
  std::string target;
  bool operator==(const OpenRequest&) const = default;
};

// Nothing once the desktop took it, or why not as the system words it.
using Opener = std::function<Result<void>(const OpenRequest&)>;

// The program and arguments that hand `request` over (xdg-open, or for a
// reveal the file manager's D-Bus call), or why it cannot be handed over:
// a path that is not absolute or holds a NUL, a link of another scheme.
Result<std::vector<std::vector<std::string>>> open_commands(const OpenRequest& request);

// The opener of this computer: runs the commands of open_commands in turn,
// without a shell, until one ends with status 0.
Opener system_opener();

}  // namespace plovern_lib::platform
