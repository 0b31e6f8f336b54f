#pragma once

// The neighbouring services the application state holds, each in the least
// form its callers here need, under the names their own subsystems use; each
// subsystem fills its own in without reshaping the state.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/backup/marker.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/topics.h"
#include "desktop/db/database.h"
#include "desktop/tasks/wake.h"
#include "json/json.h"

namespace plovern_lib {

namespace fs = std::filesystem;
using cloud::ChangeNotifier;
using cloud::CloudClient;
using cloud::Topic;
using cloud::Topics;
using plovern_core::json::Json;

// The migrated "plovern.db" behind its lock.
using DatabaseHandle = std::shared_ptr<db::Database>;
using Flag = std::shared_ptr<std::atomic<bool>>;

// The one-time move of this computer's data into the cloud.
struct MoveState {
  fs::path folder;
  DatabaseHandle db;
  Flag signed_in, move_pending;
  ChangeNotifier notify_changed;
  // Guards marker and done.
  std::mutex lock;
  backup::Marker marker;
  bool done = false;
  bool no_marker_at_start = false;
};

// The proposal writer's side that others reach: its wake-up, and the
// proposal it is writing now with the signal that stops that write.
class WriterHandle {
 public:
  tasks::Wake wake;
  // Stops the proposal being written when its id is among these. An id not
  // being written is ignored, and nothing carries over to a later proposal.
  void stop_writing(const std::vector<std::string>& ids);

  // The writer's own: `id` is being written until done_writing(); the token
  // fires when stop_writing names it, also before the write has begun.
  std::stop_token start_writing(std::string id);
  void done_writing();
  // The proposal being written, if any.
  std::optional<std::string> writing() const;

 private:
  struct Current {
    std::string id;
    std::stop_source stop;
  };
  // Guards current_; held only to set, clear or compare it.
  mutable std::mutex lock_;
  std::optional<Current> current_;
};

// The pull-request differ's wake-up.
struct DifferHandle {
  tasks::Wake wake;
};

// What the differ reports of the diff it works on, read by the window at once.
struct DiffProgressSlot {
  // Guards progress.
  std::mutex lock;
  std::optional<Json> progress;
};

// How a monitor run paces itself and reads the time; tests shorten the waits
// and set the clocks.
struct RunTiming {
  // Between the holds a run sends while it works.
  std::chrono::milliseconds lease_every{60'000};
  // Before each attempt to close a run.
  std::vector<std::chrono::milliseconds> finish_waits{
      std::chrono::milliseconds(0), std::chrono::milliseconds(2'000), std::chrono::milliseconds(10'000)};
  // The least time between two progress notices while checks finish.
  std::chrono::milliseconds notice_every{5'000};
  // Sent as each actor run's time-out.
  std::chrono::seconds apify_timeout{300};
  // Unix milliseconds; empty: the system clock.
  std::function<std::int64_t()> system_ms;
  // The local calendar day of an instant, for the run order; empty: the
  // computer's zone.
  std::function<std::optional<std::int64_t>(std::int64_t)> local_day;
  // Apify's API root; empty: the build setting.
  std::string apify_base;
};

// The monitor: its share of the cloud client and the run lock, which a run
// holds from its start to its end.
struct MonitorHandle {
  fs::path run_marker;
  std::shared_ptr<CloudClient> cloud;
  ChangeNotifier notify_changed;
  std::shared_ptr<WriterHandle> writer;
  std::mutex run_lock;
  RunTiming timing;
};

// "knowledge" (with "files" and "links") of the account's data folder.
struct KnowledgeStore {
  fs::path folder;
  DatabaseHandle db;
};

// "skills" and "scratch" of the account's data folder.
struct SkillsStore {
  fs::path skills, scratch;
};

// The agent of the chats with Claude Code.
struct Agent {
  std::shared_ptr<CloudClient> cloud;
  std::shared_ptr<KnowledgeStore> knowledge;
  std::shared_ptr<SkillsStore> skills;
  ChangeNotifier notify_changed;
  // Guards answering: the ids of the chats whose turn is running.
  std::mutex lock;
  std::set<std::string> answering;
};

namespace page {
struct Link {
  std::string text, href;
};
// A page the Chrome extension's panel sent.
struct Page {
  std::string url, title, text;
  std::vector<Link> links;
  std::string html;
};
}  // namespace page

}  // namespace plovern_lib
