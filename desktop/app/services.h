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

#include "json/describe.h"
#include "json/json.h"

struct sqlite3;

namespace plovern_lib {

using plovern_core::json::Json;
namespace fs = std::filesystem;

// --- Local database -------------------------------------------------------

// The connection behind a lock.
struct Database {
  explicit Database(sqlite3* connection) : connection(connection) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* connection;
  std::mutex lock;
};
using DatabaseHandle = std::shared_ptr<Database>;

// Opens "plovern.db" read-write, creating it 0600 when missing.
std::expected<sqlite3*, std::string> open_connection(const fs::path& path);
// WAL journal, the busy time-out, the migrations (theirs to add) and the
// foreign-key check; takes ownership of the connection.
std::expected<DatabaseHandle, std::string> open_database(sqlite3* connection);
// The local setting's text, none when the key has no row.
std::expected<std::optional<std::string>, std::string> read_setting(const DatabaseHandle& db, std::string_view key);

// --- The move of the local data to the cloud -------------------------------

enum class MoveStage { needed, moving, moved };
struct Marker {
  MoveStage stage = MoveStage::needed;
  std::optional<std::string> copy;
  bool operator==(const Marker&) const = default;
};
std::expected<void, std::string> write_move_marker(const fs::path& path, const Marker& marker);

// --- Session and cloud client ----------------------------------------------

struct Saved {
  std::string org;
  std::string token;
};
// None for a missing file or text that is no saved session.
std::expected<std::optional<Saved>, std::string> load_saved_session(const fs::path& path);

struct SessionStore {
  fs::path path;
  std::expected<std::optional<Saved>, std::string> load() const { return load_saved_session(path); }
  // Removing a file that is not there is no failure.
  std::expected<void, std::string> clear() const;
};

using Flag = std::shared_ptr<std::atomic<bool>>;

struct CloudClient {
  std::string base_url;
  std::string device_name;
  SessionStore store;
  Flag signed_in = std::make_shared<std::atomic<bool>>(false);
  Flag move_pending = std::make_shared<std::atomic<bool>>(false);
  std::mutex session_lock;
  std::optional<Saved> session;
};
std::expected<void, std::string> forget_session(CloudClient& client);

struct MoveState {
  fs::path folder;
  DatabaseHandle db;
  Flag signed_in, move_pending;
  std::function<void(std::vector<std::uint8_t>)> notifier;
  std::mutex lock;
  Marker marker;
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
struct Updates {
  std::mutex lock;
  std::vector<std::string> restart_args;
  std::function<bool()> quiet_test;
};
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
template <>
inline constexpr auto description<plovern_lib::MoveStage> =
    enumeration<plovern_lib::MoveStage>("plovern_lib::MoveStage", value(plovern_lib::MoveStage::needed, "needed"),
                                        value(plovern_lib::MoveStage::moving, "moving"),
                                        value(plovern_lib::MoveStage::moved, "moved"));
template <>
inline constexpr auto description<plovern_lib::Marker> = record<plovern_lib::Marker>(
    "plovern_lib::Marker", open, "Where the move of this computer's data to the cloud stands.",
    field("stage", &plovern_lib::Marker::stage, required, "How far the move got."),
    field("copy", &plovern_lib::Marker::copy, optional, "The copy made before the move, if any."));
template <>
inline constexpr auto description<plovern_lib::Saved> = record<plovern_lib::Saved>(
    "plovern_lib::Saved", open, "The session kept between runs.",
    field("org", &plovern_lib::Saved::org, required, "The working organisation."),
    field("token", &plovern_lib::Saved::token, required, "The bearer token."));
}  // namespace plovern_core::json
