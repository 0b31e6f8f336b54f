#pragma once

// The set-up step: checks the build's identifier, prepares the account's
// data folder, builds the cloud client and the application state, starts
// the background tasks, hands the long-lived objects to the managed state,
// builds the tray and shows the main window.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/app/app.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib {

Result<void> set_up_app(App& app);

// The cloud server's base address without a trailing slash; development
// builds take PLOVERN_CLOUD_URL from the environment.
std::string cloud_base_url();
// "Plovern on <host>" from the computer's name, ".local" endings dropped,
// cut to 100 characters; "Plovern" when nothing is left.
// The HTTP part of the cloud client, logging through the process log.
std::shared_ptr<cloud::CloudConnection> make_cloud_client();
std::string device_name_from(std::string_view host);
std::string device_name();
void remove_browser_folder(const std::filesystem::path& folder);
// Removes what interrupted replacements of our files left ("<name>.tmp-<hex>"
// beside ".window-state.json", "cloud.json", "run" and the login item, and
// "session.json.partial").
void remove_replacement_leftovers(const std::filesystem::path& data_folder);
Result<bool> read_launch_at_login(const DatabaseHandle& db);
Result<void> apply_login_item(bool wanted);

// The workers that other subsystems own; each starts its task and answers at once.
std::shared_ptr<WriterHandle> spawn_writer(App& app, const std::shared_ptr<CloudClient>& cloud,
                                           const std::shared_ptr<KnowledgeStore>& knowledge,
                                           const std::shared_ptr<SkillsStore>& skills,
                                           ChangeNotifier notifier, const std::filesystem::path& data_folder);
std::shared_ptr<DifferHandle> spawn_differ(App& app, const std::filesystem::path& diffs,
                                           const std::shared_ptr<CloudClient>& cloud, ChangeNotifier notifier,
                                           std::shared_ptr<DiffProgressSlot> progress);
std::shared_ptr<Updates> start_updates(App& app, ChangeNotifier notifier);
void spawn_monitor_loop(App& app, const std::shared_ptr<CloudClient>& cloud,
                        const std::shared_ptr<MonitorHandle>& monitor);
void spawn_mcp_server(App& app, const std::shared_ptr<AppState>& state);
// The live change feed on a thread of the app's, its batches handed to
// state::topics_changed.
void spawn_changes_feed(App& app, const std::shared_ptr<CloudClient>& cloud,
                        const std::shared_ptr<AppState>& state);
// The time zone's save as a pool task of its own, not waited for.
void start_time_zone_task(App& app, const std::shared_ptr<AppState>& state);
// The updater's quiet test: holds the state weakly; quiet while no monitor
// run is in progress and the agent answers in no chat.
std::function<bool()> is_quiet(const std::shared_ptr<AppState>& state);
// Writes the Chrome host's manifest into the NativeMessagingHosts folder of
// each Chrome or Chromium configuration the user has, through a temporary
// name; "could not register the Chrome host" when one cannot be written.
Result<void> write_chrome_host_manifest();
Result<void> write_chrome_host_manifest_in(const std::filesystem::path& config);

}  // namespace plovern_lib
