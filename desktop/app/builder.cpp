#include "desktop/app/builder.h"

#include <csignal>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "desktop/app/invoke.h"
#include "desktop/app/run_events.h"
#include "desktop/app/setup.h"
#include "desktop/app/window_tray.h"
#include "desktop/log.h"
#include "desktop/platform/instance_guard.h"
#include "desktop/platform/paths.h"
#include "desktop/shell/headless_shell.h"
#ifdef PLOVERN_GUI
#include "desktop/shell/gtk/gtk_shell.h"
#endif

namespace plovern_lib {

void on_second_start(App& app, std::vector<std::string>, std::string) { show_main_window(app); }

void handle_window_event(App& app, std::string_view window, const shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (event.kind == Kind::close_requested) {
    (void)app.shell.hide(window);
  } else if (event.kind == Kind::theme_changed) {
    if (app.shell.has_tray("main")) (void)app.shell.set_tray_icon("main", tray_image_for(event.theme));
  }
}

bool has_display() {
  return !platform::environment("DISPLAY").empty() || !platform::environment("WAYLAND_DISPLAY").empty();
}

int run_app(std::vector<std::string> args) {
  // SIGTERM and SIGINT end the application through its exit step: a thread
  // of ours takes them and asks the event loop to end.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  auto runtime = platform::runtime_folder();
  if (!runtime) {
    std::fprintf(stderr, "error while building the application: %s\n", runtime.error().c_str());
    return 1;
  }
  std::error_code ec;
  platform::SecondStart start{args, std::filesystem::current_path(ec).string()};
  auto taken = platform::take_instance_guard(*runtime, app_identifier, start);
  if (!taken) {
    std::fprintf(stderr, "error while building the application: %s\n", taken.error().c_str());
    return 1;
  }
  if (std::holds_alternative<platform::HandedOver>(*taken)) return 0;
  auto guard = std::move(std::get<std::unique_ptr<platform::InstanceGuard>>(*taken));

  const AppContext context = make_app_context(AssetSet::embedded());

  std::unique_ptr<shell::Shell> shell;
#ifdef PLOVERN_GUI
  if (has_display()) {
    auto data_folder = platform::app_data_folder(context.identifier);
    shell = shell::make_gtk_shell(context, data_folder ? *data_folder / ".window-state.json" : std::filesystem::path());
  }
#endif
  if (!shell) shell = std::make_unique<shell::HeadlessShell>();

  App app{*shell, context, args, {}, {}, {}};
  guard->listen([&app](platform::SecondStart second) {
    app.shell.post([&app, second = std::move(second)]() mutable {
      on_second_start(app, std::move(second.args), std::move(second.cwd));
    });
  });
  std::thread([&ending, raw = shell.get()] {
    int signal = 0;
    if (sigwait(&ending, &signal) == 0) raw->exit(0);
  }).detach();

  std::optional<std::vector<std::string>> restart;
  int code = shell->run({
      .set_up = [&app] { return set_up_app(app); },
      .on_window_event = [&app](std::string_view window,
                                const shell::WindowEvent& event) { handle_window_event(app, window, event); },
      .on_command = [&app](shell::Call& call) { return handle_invoke(app, call); },
      .on_exit =
          [&] {
            // The guard goes first, so that a successor can take it.
            guard->release();
            restart = on_exit_event(app);
          },
  });
  if (restart) {
    if (auto started = restart_with(*restart); !started) logs::error("restart-failed", started.error());
    std::_Exit(0);
  }
  return code;
}

}  // namespace plovern_lib
