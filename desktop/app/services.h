#pragma once

// The least of the neighbouring services that start-up needs, under the
// names their own subsystems use, so that each can take its part over
// without reshaping start-up: the database handle and its settings, the
// cloud-move marker, the saved session, the cloud client's start-up half,
// the change notifier and live relay, the stores, the background workers'
// handles and the application state.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/backup/marker.h"
#include "desktop/cloud/client.h"
#include "desktop/db/database.h"
#include "desktop/updater/updater.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib {

using plovern_core::json::Json;
namespace fs = std::filesystem;

// --- Local database -------------------------------------------------------

// The migrated "plovern.db" behind its lock.
using DatabaseHandle = std::shared_ptr<db::Database>;

// --- The move of the local data to the cloud -------------------------------


// --- Session -----------------------------------------------------------------

// The saved session of "session.json" ({"org": …, "token": …}); none for a
// missing file or text that is no saved session.
std::expected<std::optional<cloud::Saved>, std::string> load_saved_session(const fs::path& path);

// "session.json" as the cloud client's session store: saved 0600 through a
// temporary name and a rename; clearing a missing file is no failure.
class FileSessionStore final : public cloud::SessionStore {
 public:
  explicit FileSessionStore(fs::path path) : path_(std::move(path)) {}
  std::expected<std::optional<cloud::Saved>, std::string> load() override {
    return load_saved_session(path_);
  }
  std::expected<void, std::string> save(const cloud::Saved& session) override;
  std::expected<void, std::string> clear() override;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

using Flag = std::shared_ptr<std::atomic<bool>>;
using CloudClient = cloud::CloudClient;

struct MoveState {
  fs::path folder;
  DatabaseHandle db;
  Flag signed_in, move_pending;
  std::function<void(std::vector<std::uint8_t>)> notifier;
  std::mutex lock;
  backup::Marker marker;
  bool done = false;
  bool no_marker_at_start = false;
};

// --- Window events ---------------------------------------------------------

// Emits "monitor-changed" with the kinds' names.
using ChangeNotifier = std::function<void(std::vector<std::uint8_t>)>;
// The name of a change kind, none past the table's end.
std::optional<std::string_view> change_kind_name(std::uint8_t kind);
struct LiveRelay {
  std::function<void(std::string_view event, Json message)> emit;
};

// --- Stores and workers ------------------------------------------------------

struct KnowledgeStore {
  fs::path folder;
  DatabaseHandle db;
};
struct SkillsStore {
  fs::path skills, scratch;
};
struct WriterHandle {
  std::function<void()> wake;
  std::function<void(std::vector<std::string>)> stop_work;
};
struct MonitorHandle {
  fs::path run_marker;
  std::shared_ptr<CloudClient> cloud;
  ChangeNotifier notifier;
  std::shared_ptr<WriterHandle> writer;
  // Held by a monitor run from its start to its end.
  std::mutex run_lock;
};
struct DifferHandle {
  std::function<void()> wake;
};
struct DiffProgressSlot {
  std::mutex lock;
  std::optional<Json> progress;
};
using Updates = updates::Updates;
struct Paths {
  fs::path extension, downloads;
};
using LoginItemSetter = std::function<std::expected<void, std::string>(bool on)>;

struct AppState {
  DatabaseHandle db;
  std::shared_ptr<MonitorHandle> monitor;
  std::shared_ptr<KnowledgeStore> knowledge;
  std::shared_ptr<SkillsStore> skills;
  ChangeNotifier notifier;
  std::function<void()> wake_writer;
  std::function<void(std::vector<std::string>)> stop_writer_work;
  std::function<void()> wake_differ;
  LoginItemSetter login_item;
  Paths paths;
  std::string version;
  std::shared_ptr<Updates> updates;
  std::shared_ptr<CloudClient> cloud;
  std::shared_ptr<MoveState> move;
  std::shared_ptr<WriterHandle> writer;
  LiveRelay live;
  std::shared_ptr<DiffProgressSlot> diff_progress;
};

}  // namespace plovern_lib

namespace plovern_core::json {
}  // namespace plovern_core::json
