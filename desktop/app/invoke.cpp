/*
 * Sorts a page's call by its name: a platform command is answered before the return, with a value
 * or an error text, and any other name is left to the commands' table, whose verdict is returned.
 */
#include "desktop/app/invoke.h"

#include <fmt/format.h>

#include "desktop/commands/table.h"
#include "desktop/result.h"

namespace plovern_lib {

using shell::Json;

namespace {

Result<Json> run_platform_command(App& app, const shell::PlatformCommand& command,
                                                      const shell::Call& call) {
  const auto& context = app.context;
  if (command.area == "app") {
    if (command.command == "name") return Json(std::string(context.product));
    if (command.command == "version") return Json(std::string(context.version));
    if (command.command == "identifier") return Json(std::string(context.identifier));
  }
  if (command.area == "event") {
    // The page keeps its own listeners; the shell sends every event to it.
    if (command.command == "listen" || command.command == "unlisten") return Json(nullptr);
    if (command.command == "emit") {
      // The order matters: the key is looked up only in an object, so the read below meets a
      // string.
      if (!call.args.is_object() || !call.args.contains("event") || !call.args["event"].is_string())
        return std::unexpected(std::string("an event needs its name"));
      // A missing payload goes out as null.
      app.shell.emit(call.args["event"].get<std::string>(), call.args.value("payload", Json(nullptr)));
      return Json(nullptr);
    }
  }
  if (command.area == "window") return app.shell.window_command(call.window, command.command, call.args);
  // Unmatched app and event commands fall through to here too: area app with command quit gives
  // "app.quit is not a platform command".
  return std::unexpected(fmt::format("{}.{} is not a platform command", command.area, command.command));
}

}  // namespace

bool handle_invoke(App& app, shell::Call& call) {
  if (auto platform = shell::parse_platform_command(call.command)) {
    // Checked before anything runs, so a refused emit sends nothing; the refusal is itself an
    // answer, hence true.
    if (auto allowed = app.context.capability.check(*platform, call.window, call.local); !allowed) {
      call.respond(std::unexpected(allowed.error()));
      return true;
    }
    call.respond(run_platform_command(app, *platform, call));
    return true;
  }
  // Set before the dispatch, so the table's commands find the shell in their call.
  call.shell = &app.shell;
  return commands::dispatch(app.managed, call);
}

}  // namespace plovern_lib
