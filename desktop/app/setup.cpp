/*
 * Builds the running application in one ordered pass, set_up_app, out of the helpers above it.
 * Folders, log and database come first, then the cloud client and the stores, then the workers,
 * and last the application state that ties them together and the window. Handles are passed on as
 * shared pointers, so a worker and the state see the same object. Worker threads go into
 * app.threads, and what the exit must find again goes into app.managed. A failed required step
 * returns its error at once, while best-effort steps drop theirs or log it.
 */
#include "desktop/app/setup.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "desktop/account/session_file.h"
#include "desktop/agent/launch.h"
#include "desktop/platform/claude_desktop.h"
#include "desktop/app/window_tray.h"
#include "desktop/backup/progress.h"
#include "desktop/cloud/requests.h"
#include "desktop/db/settings.h"
#include "desktop/differ/run.h"
#include "desktop/log/log.h"
#include "desktop/mcp/bridge.h"
#include "desktop/mcp/host.h"
#include "desktop/mcp/server.h"
#include "desktop/monitor/pass.h"
#include "desktop/monitor/scheduler.h"
#include "desktop/platform/autostart.h"
#include "desktop/platform/files.h"
#include "desktop/platform/local_socket.h"
#include "desktop/platform/paths.h"
#include "desktop/platform/time_zone.h"
#include "desktop/result.h"
#include "desktop/scheme/cloud_reads.h"
#include "desktop/state/assets.h"
#include "desktop/state/changes.h"
#include "desktop/state/download_names.h"
#include "desktop/state/time_zone.h"
#include "desktop/tasks/pool.h"
#include "desktop/writer/writer.h"
#include "json/record.h"
#include "plovern/build_settings.h"
#include "unicode/unicode.h"

namespace plovern_lib {

namespace json = plovern_core::json;
namespace unicode = plovern_core::unicode;

namespace {

// Chosen when the program is compiled, and reported in the log's "started" entry.
constexpr std::string_view arch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#else
    "unknown";
#endif

// A folder whose file system keeps its mode still serves: the start goes on
// and the log says the folder is not private.
void warn_if_mode_kept(const std::optional<platform::ModeKept>& kept, const std::filesystem::path& folder) {
  // None means the folder took its private mode, so there is nothing to tell.
  if (kept) logs::warn("folder-mode-kept", kept->warning, {{"folder", folder.string()}});
}

// So is a file written there: the log names it with its folder.
void warn_of_file_mode_kept(const platform::ModeKept& kept, const std::filesystem::path& file) {
  // Shares its event name with the folder warning, so one search of the log finds both; the extra
  // "file" entry tells them apart.
  logs::warn("folder-mode-kept", kept.warning,
             {{"folder", file.parent_path().string()}, {"file", file.string()}});
}

// A folder of the data folder's made private, or kept as it is and told.
Result<void> make_private_folder_told(const std::filesystem::path& folder) {
  // A folder that cannot be made is an error, while one that merely kept its mode is a success
  // with a warning.
  auto made = platform::make_private_folder(folder);
  if (!made) return std::unexpected(made.error());
  warn_if_mode_kept(*made, folder);
  return {};
}

}  // namespace

std::string cloud_base_url() {
  // The tests that start the real executable set this variable to point it at their own server.
  return platform::peer_base_url(build::cloud_url, "PLOVERN_CLOUD_URL");
}

std::shared_ptr<cloud::CloudConnection> make_cloud_client() {
  // Hands the connection's messages to the application log unchanged, so the cloud code needs no
  // log of its own.
  auto log = [](logs::Level level, std::string_view event, std::string_view message, const Json& context) {
    logs::log_event(level, event, message, context);
  };
  return std::make_shared<cloud::CloudConnection>(cloud_base_url(), log, cloud::HttpSettings{});
}

std::string device_name_from(std::string_view host) {
  // For example " studio.local.local " is trimmed, loses both endings and gives "studio", hence
  // the product name followed by " on studio". A host that is just ".local" ends up empty and
  // gives the product name alone.
  std::string rest(unicode::trim(host));
  while (rest.ends_with(".local")) rest.resize(rest.size() - 6);
  std::string name = rest.empty() ? std::string(product_name) : fmt::format("{} on {}", product_name, rest);
  // The cut comes last, so the product name and " on " count towards the 100 characters.
  return std::string(unicode::first_chars(name, 100));
}

std::string device_name() {
  // gethostname need not end a name it had to cut. The array starts zeroed and the call is told of
  // one byte less, so the last byte stays a terminator.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::string(product_name);
  return device_name_from(host);
}

void remove_browser_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // The overload with an error code does not throw on a file system error, so a folder that cannot
  // be removed costs a warning and not the start. A folder that is already gone is no error.
  std::filesystem::remove_all(folder, ec);
  if (ec) logs::warn("browser-folder-not-removed", ec.message(), {{"folder", folder.string()}});
}

// Clears what a replacement cut short by the end of the process left beside its target. Set-up
// calls this before its own steps write these files, so it does not meet a replacement of this
// start.
void remove_replacement_leftovers(const std::filesystem::path& folder) {
  for (const char* name : {".window-state.json", "cloud.json", "run"})
    platform::remove_replacement_leftovers(folder / name);
  // Its name is fixed; it may hold the token.
  ::unlink((folder / "session.json.partial").c_str());
  // The login item's entry has a path of its own, so it is cleaned apart from the list above, and
  // skipped when that path cannot be found.
  if (auto item = platform::LoginItem::for_user(app_identifier))
    platform::remove_replacement_leftovers(item->entry());
}

Result<bool> read_launch_at_login(const DatabaseHandle& database) {
  auto wanted = db::read_launch_at_login(*database);
  if (!wanted) return std::unexpected(wanted.error().text());
  return *wanted;
}

// Brings the login item to the wanted state. Set-up runs it once with the stored setting and also
// hands it to the application state as the switch for later changes, so it must be fine to call
// repeatedly.
Result<void> apply_login_item(bool wanted) {
  auto item = platform::LoginItem::for_user(app_identifier);
  if (!item) return std::unexpected(fmt::format("could not read the login item: {}", item.error()));
  auto on = item->is_enabled();
  if (!on) return std::unexpected(fmt::format("could not read the login item: {}", on.error()));
  // Nothing is written when the state already matches: with wanted true and the item enabled, the
  // call ends here.
  if (*on == wanted) return {};
  auto changed = wanted ? item->enable() : item->disable();
  if (!changed) return std::unexpected(fmt::format("could not change the login item: {}", changed.error()));
  return {};
}

// The workers below are started by their own subsystems; start-up keeps only
// what it hands on.

std::shared_ptr<WriterHandle> spawn_writer(App& app, const std::shared_ptr<CloudClient>& cloud,
                                           const std::shared_ptr<KnowledgeStore>& knowledge,
                                           const std::shared_ptr<SkillsStore>& skills,
                                           ChangeNotifier notifier,
                                           const std::filesystem::path& data_folder) {
  app.tasks.emplace_back("proposal-writer");
  auto handle = std::make_shared<WriterHandle>();
  auto announce = [notifier = std::move(notifier)] {
    // Calling an empty std::function throws, so a missing notifier is passed over.
    if (notifier) notifier({Topic::proposals});
  };
  writer::WriterSettings settings;
  settings.write.question.data_folder = data_folder;
  auto writer = std::make_shared<writer::ProposalWriter>(cloud, knowledge, skills, std::move(announce),
                                                         handle, std::move(settings));
  // Stopped and joined with the app's threads, before the state goes.
  app.threads.push_back(writer::spawn_writer(std::move(writer)));
  // The same handle was given to the writer above, which is how callers holding this one reach the
  // running worker.
  return handle;
}

std::shared_ptr<DifferHandle> spawn_differ(App& app, const std::filesystem::path& diffs,
                                           const std::shared_ptr<CloudClient>& cloud, ChangeNotifier notifier,
                                           std::shared_ptr<DiffProgressSlot> progress) {
  app.tasks.emplace_back("differ");
  auto handle = std::make_shared<DifferHandle>();
  // The progress sink keeps this reference on the differ's thread, so the shell must outlive that
  // thread.
  auto& shell = app.shell;
  auto differ = std::make_shared<differ::run::Differ>();
  differ->folder = diffs;
  differ->cloud = cloud;
  differ->changed = [notifier = std::move(notifier)] {
    if (notifier) notifier({Topic::diffs});
  };
  differ->progress = differ::progress::progress_sink(
      [&shell](std::string_view event, Json payload) { shell.emit(event, std::move(payload)); }, std::move(progress));
  differ->handle = handle;
  // The differ is given the "diffs" folder inside the data folder, so its parent is the data
  // folder itself, the same one the writer gets.
  differ->settings.build.question.data_folder = diffs.parent_path();
  // Stopped and joined with the app's threads, its Claude Code run killed.
  app.threads.push_back(differ::run::start_differ(std::move(differ)));
  return handle;
}

std::shared_ptr<Updates> start_updates(App& app, ChangeNotifier notifier) {
  app.tasks.emplace_back("updater");
  auto& shell = app.shell;
  updates::UpdatesSettings settings;
  settings.component = updates::build_component_settings();
  settings.args = app.args;
  settings.notify = std::move(notifier);
  // Asked anew at each call, since the window can come and go while the updater runs.
  settings.main_window = [&shell] {
    updates::MainWindow window;
    window.exists = shell.has_window("main");
    // Without a window the other two fields keep their defaults. They also keep them when the
    // shell fails to answer or answers with something other than a boolean.
    if (!window.exists) return window;
    if (auto visible = shell.window_command("main", "is_visible", Json::object());
        visible && visible->is_boolean())
      window.visible = visible->get<bool>();
    if (auto focused = shell.window_command("main", "is_focused", Json::object());
        focused && focused->is_boolean())
      window.focused = focused->get<bool>();
    return window;
  };
  // Asks the shell to exit in the ordinary way, so the exit event still gets to finish an
  // interrupted run and release the guard.
  settings.request_exit = [&shell] {
    shell.exit(0);
    return true;
  };
  // _Exit ends the process without running destructors or atexit handlers, so whatever must be let
  // go has to be let go before this call.
  settings.exit_now = [] { std::_Exit(0); };
  return updates::start_updates(std::move(settings));
}

// The client parameter is unnamed because the monitor handle already carries the cloud client the
// passes use.
void spawn_monitor_loop(App& app, const std::shared_ptr<CloudClient>&,
                        const std::shared_ptr<MonitorHandle>& monitor) {
  app.tasks.emplace_back("monitor-scheduler");
  // A scheduled run's answer is dropped: the server, the log and the window
  // event show what it did.
  monitor::MonitorPass pass = [handle = monitor](const std::string& slot, std::stop_token stop) {
    (void)monitor::run_monitor_pass(*handle, slot, stop);
  };
  // Stopped and joined with the app's threads, before the managed state and
  // the application state go.
  app.threads.push_back(monitor::spawn_monitor_scheduler(monitor, std::move(pass)));
}

void spawn_mcp_server(App& app, const std::shared_ptr<AppState>& state) {
  app.tasks.emplace_back("mcp-server");
  auto socket = platform::mcp_socket_path();
  if (!socket) {
    // No socket path means no MCP server, but the rest of the application still starts.
    std::fprintf(stderr, "plovern: the MCP server stopped: %s\n", socket.error().c_str());
    return;
  }
  // Managed so that let_go_of_start can find the listener and close its socket before the guard
  // goes.
  app.managed.manage(mcp::McpListener::spawn(mcp::make_app_host(state), *socket));
}

void spawn_changes_feed(App& app, const std::shared_ptr<CloudClient>& cloud,
                        const std::shared_ptr<AppState>& state) {
  app.tasks.emplace_back("changes-feed");
  // The thread holds the state until it is stopped with the app.
  app.threads.push_back(cloud::spawn_changes_feed(
      [state](const cloud::Topics& topics) { state::topics_changed(*state, topics); }, cloud, state->live));
}

void start_time_zone_task(App& app, const std::shared_ptr<AppState>& state) {
  app.tasks.emplace_back("time-zone");
  // Runs once on the shared pool and not on a thread of its own. The task's copy of the pointer
  // keeps the state alive until it is done.
  tasks::submit([state](std::stop_token stop) { state::save_time_zone(*state, stop); });
}

std::function<bool()> is_quiet(const std::shared_ptr<AppState>& state) {
  // The state holds the updater and the updater holds this test, so a strong pointer here would
  // close a cycle and none of them would be freed.
  std::weak_ptr<AppState> weak = state;
  return [weak] {
    auto held = weak.lock();
    // A state that is gone counts as not quiet, which holds an install back.
    if (!held) return false;
    // Quiet while no monitor run holds its lock; the lock is only probed.
    if (!held->monitor->run_lock.try_lock()) return false;
    // Given back at once: a run needs this lock from its start to its end, and the exit step takes
    // a held lock for a run in progress.
    held->monitor->run_lock.unlock();
    // An install restarts the application: never while the agent answers.
    return !is_any_chat_answering(*held->agent);
  };
}

Result<void> write_chrome_host_manifest() {
  auto config = platform::user_config_folder();
  if (!config) return std::unexpected(config.error());
  return write_chrome_host_manifest_in(*config);
}

Result<void> write_chrome_host_manifest_in(const std::filesystem::path& config) {
  auto exe = platform::executable_path();
  if (!exe) return std::unexpected(exe.error());
  // A path Chrome would read back differently is never written.
  if (!unicode::is_valid_utf8(exe->native()))
    return std::unexpected(std::string("could not register the Chrome host"));
  // The manifest names the running executable by its path, so it is written again at each start
  // and follows the program when it moves.
  const std::string manifest = mcp::chrome_host_manifest(exe->native(), build::chrome_extension_id);
  for (std::string_view browser : {"google-chrome", "chromium"}) {
    std::error_code ec;
    // A browser without a configuration folder is skipped, and so is one whose folder cannot be
    // examined. With neither present the function succeeds and writes nothing.
    if (!std::filesystem::is_directory(config / browser, ec)) continue;
    const auto hosts = config / browser / "NativeMessagingHosts";
    std::filesystem::create_directories(hosts, ec);
    if (ec) return std::unexpected(std::string("could not register the Chrome host"));
    // The first failure ends the loop, so a failure for the first browser leaves the second one
    // unregistered.
    if (!platform::replace_file(hosts / "net.tamrick.plovern.json", manifest, 0644))
      return std::unexpected(std::string("could not register the Chrome host"));
  }
  return {};
}

Result<void> set_up_app(App& app) {
  // The name is noted before the step's work, so after a failure the last entry tells where the
  // start stopped.
  auto step = [&app](std::string_view name) { app.steps.emplace_back(name); };
  const AppContext& context = app.context;
  auto& shell = app.shell;

  // Checked before the data folder is derived from the identifier, so a mismatched build does not
  // touch the other build's data.
  step("identifier");
  if (context.identifier != expected_identifier)
    return std::unexpected(
        fmt::format("this {} build runs with the config of {}; start the development build with the front "
                    "end's dev command",
                    product_name, context.identifier));

  step("data-folder");
  auto folder = platform::app_data_folder(context.identifier);
  if (!folder) return std::unexpected(folder.error());
  auto data_folder_made = platform::make_private_folder(*folder);
  if (!data_folder_made) return std::unexpected(data_folder_made.error());
  // The start's guard has refused such a folder already, before its lock.
  if (auto kept_to_user = platform::check_kept_mode_private(*data_folder_made, *folder, *folder); !kept_to_user)
    return std::unexpected(kept_to_user.error());

  remove_replacement_leftovers(*folder);

  step("log");
  // A log that cannot be written says why on standard error, and the start
  // goes on; one others could read stops it.
  if (auto opened = logs::open_log(*folder); !opened) return std::unexpected(opened.error());
  // Comes after open_log because the callback writes to the log.
  platform::tell_modes_kept_to(warn_of_file_mode_kept);

  step("started");
  logs::info("started", fmt::format("{} {}", product_name, context.version),
             {{"os", "linux"}, {"arch", arch}});
  // The folder was made before there was a log to write to, so its warning waits until here.
  warn_if_mode_kept(*data_folder_made, *folder);

  step("browser");
  if (std::error_code ec; std::filesystem::is_directory(*folder / "browser", ec))
    remove_browser_folder(*folder / "browser");

  step("database");
  // Opened, configured and migrated in one.
  auto migrated = db::open_database_file(*folder);
  if (!migrated) return std::unexpected(migrated.error().text());
  auto database = std::make_shared<db::Database>(std::move(*migrated));
  auto db = std::make_optional(database);  // set-up hands the one handle on

  step("notifier");
  EventSink window_events = [&shell](std::string_view event, Json payload) {
    shell.emit(event, std::move(payload));
  };
  ChangeNotifier notifier = make_change_notifier(window_events);
  auto live = std::make_shared<cloud::LiveHub>(
      [window_events](const cloud::LiveEvent& event) { emit_monitor_live(window_events, event); },
      [](logs::Level level, std::string_view event, std::string_view message, const Json& context) {
        logs::log_event(level, event, message, context);
      });

  step("knowledge");
  // Parents come before children, so that "knowledge" is itself made private and not merely
  // created on the way to "knowledge/files".
  for (const char* part : {"knowledge", "knowledge/files", "knowledge/links"})
    if (auto made = make_private_folder_told(*folder / part); !made) return made;
  auto knowledge = std::make_shared<KnowledgeStore>();
  knowledge->folder = *folder / "knowledge";
  knowledge->db = *db;

  step("skills");
  if (auto made = make_private_folder_told(*folder / "skills"); !made) return made;
  auto skills = std::make_shared<SkillsStore>(*folder / "skills", *folder / "scratch");

  step("cloud-client");
  auto cloud =
      std::make_shared<CloudClient>(make_cloud_client(), device_name(),
                                    std::make_unique<account::FileSessionStore>(*folder / "session.json"));
  // The exit stops its transfers.
  app.managed.manage(cloud);

  step("cloud-marker");
  // Shares the client's moving() with the record, and announces every topic through the callback.
  // The workers start after this step, so they do not run ahead of the marker being read.
  auto record = backup::read_data_move_marker(*folder, db->get(), cloud->moving(),
                                              [notifier] { notifier({Topic::everything}); });
  if (!record) return std::unexpected(record.error());
  // Without a marker the saved session is dropped before a worker is given the client. If it
  // cannot be dropped, the start fails and does not go on signed in.
  if (!(*record)->marker_found()) {
    if (auto forgot = cloud::forget_session(*cloud); !forgot) return std::unexpected(forgot.error());
  }

  step("proposal-writer");
  auto writer = spawn_writer(app, cloud, knowledge, skills, notifier, *folder);

  step("monitor-handle");
  auto monitor = std::make_shared<MonitorHandle>();
  // The same file finish_interrupted_run reads at exit to learn which run was cut off.
  monitor->run_marker = *folder / "run";
  monitor->cloud = cloud;
  monitor->notify_changed = notifier;
  monitor->writer = writer;
  app.managed.manage(monitor);

  step("differ");
  auto progress = std::make_shared<DiffProgressSlot>();
  auto differ = spawn_differ(app, *folder / "diffs", cloud, notifier, progress);

  step("signals");
  // Starts nothing: it only groups the two handles for the application state.
  Workers workers{.writer = writer, .differ = differ};

  step("login-item");
  // Failing to read the setting stops the start, while failing to apply it below does not.
  auto wanted = read_launch_at_login(*db);
  if (!wanted) return std::unexpected(wanted.error());
  LoginItemSwitch login_item = [](bool on) { return apply_login_item(on); };
  (void)login_item(*wanted);  // best effort

  step("paths");
  auto extension = platform::carried_extension_folder();
  if (!extension) return std::unexpected(extension.error());
  auto downloads = platform::downloads_folder();
  if (!downloads) return std::unexpected(downloads.error());
  // Downloads a killed run of this data folder left half-written; one still
  // being written is held, and stays.
  const auto partial_marks = *folder / state::partial_marks_folder;
  state::remove_left_partial_downloads(partial_marks, *downloads);

  step("version");
  std::string version(context.version);

  step("updater");
  // Started before the state because the state takes the updater, which is why the quiet test is
  // set in a later step.
  auto updates = start_updates(app, notifier);

  step("monitor-scheduler");
  // The scheduler needs just the monitor handle, whose fields are all filled by now, so it can
  // start before the state exists.
  spawn_monitor_loop(app, cloud, monitor);

  step("app-state");
  auto state = std::make_shared<AppState>(*db, monitor, knowledge, skills, notifier, workers, login_item,
                                          *extension, *downloads, version, updates, cloud);
  // The record is moved out here, so it must not be used below.
  state->background = Background{.record = std::move(*record)};
  // Must be set before spawn_changes_feed, which takes the hub from the state.
  state->live = live;
  // The slot the differ's progress sink was given, so the state sees the progress of the running
  // differ.
  state->diff_progress = progress;
  state->extension.partial_marks = partial_marks;

  step("quiet-test");
  updates->set_quiet_test(is_quiet(state));
  // Managed after its quiet test is in place, so whoever finds the updater there finds it
  // complete.
  app.managed.manage(updates);

  step("tasks");
  // Prompt files of Claude Code runs that ended with their process; those of
  // another instance's living runs are held, and stay.
  if (auto prompts = agent::prompt_folder()) agent::remove_left_prompt_files(*prompts);
  agent::remove_left_prompt_files(*folder / "prompts");
  // This and the next two calls keep the state for their own threads or tasks, so they come after
  // its last field is set.
  spawn_mcp_server(app, state);
  spawn_changes_feed(app, cloud, state);
  start_time_zone_task(app, state);

  step("registrations");
  (void)refresh_claude_desktop_entry();
  (void)write_chrome_host_manifest();

  step("managed-state");
  app.managed.manage(state);
  // From here the window's own scheme serves pictures and files.
  shell.set_scheme_source(std::make_shared<scheme::CloudSource>(
      cloud, [weak = std::weak_ptr<AppState>(state)](std::string_view id, std::optional<std::string_view> range)
                 -> Result<scheme::FetchedFile> {
        // Held weakly, so the source given to the shell does not keep the state alive. Once the
        // state is gone, a request gets a plain sentence and not a file.
        auto held = weak.lock();
        if (!held) return std::unexpected(std::string(scheme::still_opening_sentence));
        return state::read_asset_bytes(*held, id, range);
      }));

  step("tray");
  if (auto tray = build_tray(app, *folder); !tray) return std::unexpected(tray.error());

  step("title");
  // A start may have no main window yet, which is no failure. An existing window that refuses its
  // title is one.
  if (shell.has_window("main")) {
    if (auto titled = shell.set_title("main", product_name); !titled) return std::unexpected(titled.error());
  }

  step("show");
  // Comes last, so a start that fails in an earlier step returns before it shows the window.
  if (!started_hidden(app.args)) show_main_window(app);
  return {};
}

}  // namespace plovern_lib
