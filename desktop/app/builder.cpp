#include "desktop/app/builder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "desktop/app/invoke.h"
#include "desktop/app/run_events.h"
#include "desktop/app/setup.h"
#include "desktop/app/window_tray.h"
#include "desktop/log/log.h"
#include "desktop/platform/files.h"
#include "desktop/platform/instance_guard.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "desktop/shell/gtk_module.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib {

void on_second_start(App& app, std::vector<std::string>, std::string) {
  show_main_window(app);
}

void handle_window_event(App& app, std::string_view window, const shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (event.kind == Kind::close_requested) {
    (void)app.shell.hide(window);
  } else if (event.kind == Kind::theme_changed) {
    if (app.shell.has_tray("main")) (void)app.shell.set_tray_icon("main", tray_image_for(event.theme));
  }
}

namespace {

// A start that fails before its event loop, as a fatal set-up error does.
constexpr int start_failed_code = 101;

int signal_pipe[2] = {-1, -1};

void on_ending_signal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] auto n = ::write(signal_pipe[1], &byte, 1);
  errno = saved;
}

// SIGTERM, SIGINT and SIGHUP (the terminal that started it closing) end the
// application through the event loop and the exit step. The handler only
// writes a byte; a thread of ours does the rest. Nothing is blocked, so
// programs we start inherit no signal mask. Stopping the thread writes a 0
// byte, which it takes as its end.
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};

// A SIGHUP ignored by whoever started it (nohup) stays ignored: that start
// asked to outlive its terminal.
bool takes_ending_signal(int signal) {
  if (signal != SIGHUP) return true;
  struct sigaction current {};
  return ::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_IGN;
}

std::jthread watch_ending_signals(shell::Shell& shell) {
  if (::pipe2(signal_pipe, O_CLOEXEC) != 0) return {};
  std::jthread watcher([&shell](std::stop_token stop) {
    std::stop_callback ending(stop, [] {
      char byte = 0;
      [[maybe_unused]] auto n = ::write(signal_pipe[1], &byte, 1);
    });
    char byte = 0;
    for (;;) {
      ssize_t n = ::read(signal_pipe[0], &byte, 1);
      if (n == 1) {
        if (byte != 0 && !stop.stop_requested()) shell.exit(0);
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      return;
    }
  });
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : ending_signals)
    if (takes_ending_signal(signal)) ::sigaction(signal, &action, nullptr);
  return watcher;
}

// The shell goes with `run_app`: a late signal just ends the process.
void stop_taking_ending_signals() {
  for (int signal : ending_signals)
    if (takes_ending_signal(signal)) ::signal(signal, SIG_DFL);
}

// The context is made on a thread of its own with an 8 MiB stack.
Result<AppContext> make_context_on_its_thread() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  struct Job {
    std::optional<AppContext> context;
    std::string failure;
  } job;
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* job = static_cast<Job*>(data);
        try {
          job->context = make_app_context(AssetSet::embedded());
        } catch (const std::exception& e) {
          job->failure = e.what();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0)
    return std::unexpected(
        fmt::format("unable to create thread with 8MiB stack: {}", platform::error_text(rc)));
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", job.failure.c_str());
    std::exit(101);
  }
  return std::move(*job.context);
}

// A start that cannot take the guard ends as a failed build does: one line
// on standard error and, as the data folder's log belongs to the instance
// that runs, one line appended to it without trimming or keeping it open.
int refuse_start(const std::string& why, const std::filesystem::path& data_folder) {
  std::fprintf(stderr, "error while building the application: %s\n", why.c_str());
  if (data_folder.empty()) return start_failed_code;
  const auto path = data_folder / "logs.jsonl";
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return start_failed_code;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string line;
    logs::write_log_entry(
        logs::Entry{logs::system_now_ms(), logs::Level::error, "start-failed", logs::cut_message(why)}, line);
    line += '\n';
    (void)platform::write_all(fd, line);
  }
  ::close(fd);
  return start_failed_code;
}

}  // namespace

bool has_display() {
  return !platform::environment("DISPLAY").empty() || !platform::environment("WAYLAND_DISPLAY").empty();
}

int run_app(std::vector<std::string> args) {
  auto runtime = platform::runtime_folder();
  if (!runtime) return refuse_start(runtime.error(), {});
  // The data folder is locked with the guard, so one instance has it; when
  // it cannot be resolved, set-up fails on that with its own error.
  auto data_folder = platform::app_data_folder(app_identifier);
  std::error_code ec;
  platform::SecondStart start{args, std::filesystem::current_path(ec).string()};
  auto taken = platform::take_instance_guard(*runtime, data_folder.value_or(std::filesystem::path()),
                                             app_identifier, start);
  if (!taken) return refuse_start(taken.error(), data_folder.value_or(std::filesystem::path()));
  if (std::holds_alternative<platform::HandedOver>(*taken)) return 0;
  auto guard = std::move(std::get<std::unique_ptr<platform::InstanceGuard>>(*taken));

  auto made = make_context_on_its_thread();
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    std::abort();
  }
  const AppContext context = std::move(*made);

  std::unique_ptr<shell::Shell> shell;
  // Only here are GTK's libraries ever mapped, and the module inside the
  // executable read; when it cannot be loaded, headless.
  std::string module_failure, module;
#ifdef PLOVERN_GUI
  if (has_display()) {
    auto data_folder = platform::app_data_folder(context.identifier);
    auto loaded = shell::load_gtk_shell(
        context, data_folder ? *data_folder / ".window-state.json" : std::filesystem::path());
    shell = std::move(loaded.shell);
    module_failure = std::move(loaded.failure);
    module = std::move(loaded.module);
  }
#endif
  if (!shell) shell = std::make_unique<shell::HeadlessShell>();

  App app{*shell, context, args, {}, {}, {}, {}};
  // A start handed over once the quit was asked would open nothing: it is
  // not taken, and waits for the data folder instead.
  guard->listen([&app](platform::SecondStart second) {
    return app.shell.post_unless_ending([&app, second = std::move(second)]() mutable {
      on_second_start(app, std::move(second.args), std::move(second.cwd));
    });
  });
  auto signal_watcher = watch_ending_signals(*shell);

  int code = shell->run({
      .set_up =
          [&app, &module_failure, &module] {
            auto done = set_up_app(app);
            // Said on standard error by the shell, and kept in the log when it is open.
            if (!done) logs::error("set-up-failed", done.error());
            // The log opens in the set-up step, so the failure is told after it.
            if (!module_failure.empty())
              logs::warn("window-module-not-loaded", module_failure, {{"module", module}});
            return done;
          },
      .on_window_event = [&app](std::string_view window,
                                const shell::WindowEvent& event) { handle_window_event(app, window, event); },
      .on_command = [&app](shell::Call& call) { return handle_invoke(app, call); },
      .on_exit =
          [&] {
            // The loop has ended, and with it whatever a hand-over posts: a
            // start made from here on finds no one to hand over to, waits
            // for the data folder and serves once this one has let go.
            guard->stop_listening();
            on_exit_event(app, [&guard] { guard->release(); });
          },
  });
  // The second-start listener posts into the app, so it stops before the
  // app goes: on a failed start as well as after the exit event. A failed
  // start lets go in the exit's order too.
  stop_cloud_transfers(app);
  let_go_of_start(app, [&guard] { guard->release(); });
  stop_taking_ending_signals();
  signal_watcher = {};
  // The long-lived threads stop first, then every task: nothing holds the
  // application state past here.
  app.threads.clear();
  tasks::shutdown_pool();
  return code;
}

}  // namespace plovern_lib
