#pragma once

// Which platform commands a page may send. A platform command is named
// "plugin:<area>|<command>"; any other name is one of the application's own
// commands, which needs no grant. Each grant holds for the window "main"
// only and for the application's own stored pages only.

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::shell {

struct PlatformCommand {
  std::string area;
  std::string command;
};

// The area and command of a platform command's name, or none for an
// application command.
std::optional<PlatformCommand> parse_platform_command(std::string_view name);

class Capability {
 public:
  // The commands the application's page uses: following events, reading the
  // application's name, version and identifier, reading the window and
  // setting its theme.
  static Capability standard();

  // Succeeds when `name` is granted to a page in window `window` (local:
  // served from the stored front end); otherwise the refusal naming it.
  Result<void> check(const PlatformCommand& command, std::string_view window,
                                         bool local) const;
  std::size_t size() const { return granted_.size(); }

 private:
  std::set<std::string, std::less<>> granted_;  // "area|command"
};

}  // namespace plovern_lib::shell
