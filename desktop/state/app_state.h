#pragma once

// The one application state of the desktop process. Set-up builds it once,
// after the database, the cloud client and the background workers exist, and
// from then on every window command, tool call and background task reaches
// the application's data through one shared handle to it. It is never copied
// and never rebuilt: signing in and out change only the session inside
// `cloud`, which every operation copies afresh.
//
// Its operations are free functions on AppState&, one file per area under
// desktop/state/ (changes.h for the change notifier and the feed's callback).
//
// Locks: each member that changes carries its own lock, held only while its
// contents are copied or changed, never across a request, a child process or
// a wait. No code holds two of them at once, so they have no order. The two
// that a fetch holds (`leads_refresh` and each Recent's `refresh`) are
// single-flight runs, not locks: waiters stop waiting on their own stop token.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "channels/channel.h"
#include "desktop/cloud/account.h"
#include "desktop/cloud/changes.h"
#include "desktop/monitor/order.h"
#include "desktop/result.h"
#include "desktop/leads/search.h"
#include "desktop/agent/handle.h"
#include "desktop/db/handle.h"
#include "desktop/differ/handle.h"
#include "desktop/knowledge/handle.h"
#include "desktop/knowledge/sent_page.h"
#include "desktop/monitor/handle.h"
#include "desktop/platform/autostart.h"
#include "desktop/platform/opener.h"
#include "desktop/schedule/local_time.h"
#include "desktop/scheme/asset_range.h"
#include "desktop/skills/handle.h"
#include "desktop/writer/handle.h"
#include "desktop/tasks/cancel.h"
#include "desktop/tasks/keyed_gate.h"
#include "desktop/tasks/single_flight.h"
#include "desktop/updater/updater.h"
#include "publications/publications.h"

namespace plovern_lib {

namespace fs = std::filesystem;
using cloud::ChangeNotifier;
using cloud::CloudClient;
using cloud::Topic;
using cloud::Topics;
using plovern_core::json::Json;

namespace backup {
class BackupRecord;
}

using Updates = updates::Updates;

// The proposal writer's and the differ's handles, reached through
// wake_writer, stop_writing and wake_differ (state/changes.h).
struct Workers {
  std::shared_ptr<WriterHandle> writer;
  std::shared_ptr<DifferHandle> differ;
};

// Where the Chrome extension lives and is saved to.
struct ExtensionHome {
  fs::path folder;     // "extension" in the resource folder
  fs::path downloads;  // the user's Downloads folder
  // "partial-downloads" in the data folder, set by set-up: the marks of our
  // temporaries in Downloads. Empty (tests): downloads are not marked.
  fs::path partial_marks;
  // Guards version: the extension's version from its manifest, once read.
  std::mutex lock;
  std::optional<std::string> version;
};

// Kept alive for the life of the process.
struct Background {
  // The move's record of its step and tables, which `backup` reads; none
  // while the app holds no move.
  std::shared_ptr<backup::BackupRecord> record;
};

// The move tasks `back_up` started. Kept last in the state so they are
// stopped and joined before anything they use goes.
struct BackupTasks {
  // Guards threads.
  std::mutex lock;
  std::vector<std::jthread> threads;
};

// The organisation's leads with their run order, reused for 20 seconds.
using search::LeadsSnapshot;
using SharedSnapshot = std::shared_ptr<const LeadsSnapshot>;

// The clocks the state's operations read, so tests can set them.
struct Clocks {
  std::function<std::chrono::steady_clock::time_point()> steady = [] {
    return std::chrono::steady_clock::now();
  };
  // Unix milliseconds.
  std::function<std::int64_t()> system = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // The local calendar day of an instant (days since 1970 in the computer's zone).
  monitor::LocalDay local_day = monitor::computer_local_day();
  // The computer's time zone, which the analytics reports' calendar reads.
  std::function<schedule::Zone()> zone = [] { return schedule::Zone::computer(); };
};

struct LeadsSlot {
  // Guards snapshot; readers copy the shared pointer and work without it.
  std::mutex lock;
  SharedSnapshot snapshot;
};

// A value of the organisation's fetched at most once a minute: the value with
// the steady instant of its fetch and the session it was fetched with (no
// other session is served it), and the one fetch in flight.
template <class T>
struct Recent {
  using Value = std::shared_ptr<const T>;
  struct Kept {
    Value value;
    std::chrono::steady_clock::time_point at;
    std::string token, org;
  };
  // Guards kept.
  std::mutex lock;
  std::optional<Kept> kept;
  tasks::SingleFlight<Result<Kept>> refresh;
};

// One 1 MiB block of an asset file, fetched once for all who ask: while one
// reader fetches it (`fetching`), the others wait on `changed` and take its
// block, or fetch in turn when that fetch failed. A filled slot never changes.
struct BlockSlot {
  // Guards block and fetching.
  std::mutex lock;
  std::condition_variable_any changed;
  std::shared_ptr<const scheme::FileBlock> block;
  bool fetching = false;
};
struct BlockCache {
  // The organisation, the asset id and the block index: one account's
  // blocks never answer another's read.
  using Key = std::tuple<std::string, std::string, std::uint64_t>;
  static constexpr std::size_t limit = 96;
  // Guards slots and order.
  std::mutex lock;
  std::map<Key, std::shared_ptr<BlockSlot>> slots;
  std::deque<Key> order;  // the keys in the order their slots were made
};

// Which issue each number names in its organisation, as the cloud answered:
// a number is never given to another issue, so an entry never goes stale and
// a number named again needs no request to find its issue's id.
struct IssueIds {
  // The organisation and the number in decimal.
  using Key = std::pair<std::string, std::string>;
  static constexpr std::size_t limit = 4096;  // past it, all are dropped and learned again
  // Guards ids.
  std::mutex lock;
  std::map<Key, std::string> ids;
};

// Asset uploads in parts, each with its one-shot cancel.
struct Uploads {
  // Guards signals and cancelled.
  std::mutex lock;
  std::map<std::string, std::shared_ptr<tasks::Cancel>> signals;
  std::set<std::string> cancelled;

  // A new upload's signal under `id`: fired at once when the id was
  // cancelled before it came; an earlier upload of the id is cancelled.
  std::shared_ptr<tasks::Cancel> begin_upload(const std::string& id);
  // Takes the id's entry out only while it is still `mine`, so an upload
  // never removes the one that replaced it.
  void end_upload(const std::string& id, const std::shared_ptr<tasks::Cancel>& mine);
};

// Files picked in a dialog, found again by their token.
struct ChosenFiles {
  // Guards paths.
  std::mutex lock;
  std::map<std::string, fs::path> paths;
};

// Pages the Chrome extension's panel sent, oldest first, at most ten.
struct Pages {
  // Guards queue.
  std::mutex lock;
  std::deque<std::shared_ptr<const page::KeptPage>> queue;
};

class AppState {
 public:
  AppState(DatabaseHandle database, std::shared_ptr<MonitorHandle> monitor,
           std::shared_ptr<KnowledgeStore> knowledge, std::shared_ptr<SkillsStore> skills,
           ChangeNotifier notify_changed, Workers workers, LoginItemSwitch set_login_item,
           fs::path extension_folder, fs::path downloads, std::string version,
           std::shared_ptr<Updates> updates, std::shared_ptr<CloudClient> cloud);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const DatabaseHandle database;
  const std::shared_ptr<MonitorHandle> monitor;
  const std::shared_ptr<KnowledgeStore> knowledge;
  const std::shared_ptr<SkillsStore> skills;
  const std::shared_ptr<ChatAgent> agent;
  // Emits "monitor-changed"; callable from any task at any time (never empty).
  const ChangeNotifier notify_changed;
  const Workers workers;
  const LoginItemSwitch set_login_item;
  ExtensionHome extension;
  const std::string version;
  const std::shared_ptr<Updates> updates;
  Pages pages;
  const std::shared_ptr<CloudClient> cloud;
  // The three below are given by set-up once, before the state is shared.
  std::optional<Background> background;
  LeadsSlot leads;
  Clocks clocks;
  tasks::SingleFlight<Result<SharedSnapshot>> leads_refresh;
  Recent<std::vector<plovern_core::publications::Listed>> recent_publications;
  Recent<std::vector<plovern_core::channels::Channel>> recent_channels;
  Recent<std::vector<cloud::Member>> recent_members;
  Recent<Json> recent_org_strategy;
  Recent<Json> recent_own_strategy;
  Recent<cloud::User> recent_me;
  BlockCache blocks;
  IssueIds issue_ids;
  std::shared_ptr<cloud::LiveHub> live;
  std::shared_ptr<DiffProgressSlot> diff_progress;
  Uploads uploads;
  ChosenFiles chosen_files;
  // Hands files, folders and links to the desktop; tests put a recorder here
  // before the state is shared.
  platform::Opener opener = platform::system_opener();

  // Held by each edit of one item from its read to its write (a strategy
  // draft, an idea, a layer list, a skill), keyed by the item
  // (state/edit_keys.h), and by every other writer of it.
  tasks::KeyedGate edits;

  BackupTasks backup_tasks;  // last: joined first
};

}  // namespace plovern_lib
