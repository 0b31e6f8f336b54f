#include "desktop/app/run_events.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <future>
#include <thread>

#include "desktop/mcp/server.h"
#include "desktop/monitor/leftover_run.h"
#include "desktop/platform/paths.h"
#include "desktop/tasks/pool.h"

extern char** environ;

namespace plovern_lib {

void finish_interrupted_run(const std::shared_ptr<MonitorHandle>& monitor, std::stop_token stop) {
  // A run in progress holds the lock; only probe it.
  if (monitor->run_lock.try_lock()) {
    monitor->run_lock.unlock();
    return;
  }
  auto id = monitor::read_run_marker(monitor->run_marker);
  if (!id) return;
  auto session = cloud::require_org_session(monitor->cloud);
  if (!session) return;
  // One try: a marker it cannot remove is left for the scheduler's recovery
  // after the next start.
  (void)monitor::close_marked_run(*session, monitor->run_marker, *id, stop);
}

void stop_cloud_transfers(App& app) {
  if (auto cloud = app.managed.try_get<CloudClient>()) cloud->connection().stop_transfers();
}

void let_go_of_start(App& app, const std::function<void()>& release_guard) {
  if (auto listener = app.managed.try_get<mcp::McpListener>()) listener->stop_listening();
  release_guard();
}

void on_exit_event(App& app, const std::function<void()>& release_guard, std::chrono::milliseconds limit) {
  if (auto monitor = app.managed.try_get<MonitorHandle>()) {
    auto stop = std::make_shared<std::stop_source>();
    auto done = tasks::spawn([monitor, stop] { finish_interrupted_run(monitor, stop->get_token()); });
    // Past the limit the step is abandoned: its request is stopped and the
    // exit goes on; the pool's shutdown waits for it.
    if (done.wait_for(limit) == std::future_status::timeout) stop->request_stop();
  }
  // Nothing after the finish waits on the cloud, whatever it holds.
  stop_cloud_transfers(app);
  auto let_go = [&] { let_go_of_start(app, release_guard); };
  // An installed update restarts into the new version and ends here.
  if (auto updates = app.managed.try_get<Updates>()) updates::restart_and_exit_if_asked(*updates, let_go);
  let_go();
}

}  // namespace plovern_lib
