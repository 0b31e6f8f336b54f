// The set-up step in a temporary HOME on the headless shell.
#include "desktop/app/setup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/account/session_file.h"
#include "desktop/backup/progress.h"
#include "desktop/knowledge/uploads.h"
#include "desktop/log/log.h"
#include "desktop/platform/files.h"
#include "desktop/platform/instance_guard.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "desktop/scheme/scheme.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/skills/bundled.h"
#include "desktop/state/changes.h"
#include "testing/cloud_server.h"
#include "testing/dev_build.h"
#include "testing/eventually.h"
#include "testing/fresh_process.h"
#include "testing/test_folder.h"
#include "testing/text.h"

namespace plovern_lib {
namespace {

namespace fs = std::filesystem;

using testing::read_text;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// How many POSTs of `path` came, once n have or ten seconds passed.
std::size_t posts_seen(const plovern_testing::CloudServer& server, std::string_view path, std::size_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.count("POST", path) < n && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return server.count("POST", path);
}

struct KeepingModes;

// A release build would take no runtime folder or cloud address from the
// environment: every start here needs a development build.
class SetUp : public plovern_testing::DevBuildTest {
 protected:
  SetUp() {
    ::setenv("HOME", home.path().c_str(), 1);
    // Set-up serves MCP: on a socket of the test's own, never the user's.
    ::setenv("PLOVERN_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // A signed-in start talks to its cloud (the feed, the time zone): here
    // to a local port that refuses, never to the maker's server.
    ::setenv("PLOVERN_CLOUD_URL",
             ("http://127.0.0.1:" + std::to_string(plovern_testing::closed_port())).c_str(), 1);
  }
  ~SetUp() override { ::unsetenv("PLOVERN_CLOUD_URL"); }
  fs::path data() const { return home.path() / ".local/share/net.tamrick.plovern"; }
  fs::path autostart() const { return home.path() / ".config/autostart/net.tamrick.plovern.desktop"; }
  Result<void> run(std::vector<std::string> args = {"plovern"}) {
    app.reset(new App{shell, context, std::move(args), {}, {}, {}, {}});
    return set_up_app(*app);
  }
  // Takes the instance guard as a start does before its set-up.
  Result<std::unique_ptr<platform::InstanceGuard>> take_guard() {
    auto runtime = platform::runtime_folder();
    if (!runtime) return std::unexpected(runtime.error());
    auto taken = platform::take_instance_guard(*runtime, data(), app_identifier,
                                               platform::SecondStart{{"plovern"}, home.path().string()});
    if (!taken) return std::unexpected(taken.error());
    if (!std::holds_alternative<std::unique_ptr<platform::InstanceGuard>>(*taken))
      return std::unexpected(std::string("the start was handed over"));
    return std::move(std::get<std::unique_ptr<platform::InstanceGuard>>(*taken));
  }
  void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Stores a local setting in the database a first start made.
  void store_setting(std::string_view key, std::string_view value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "plovern.db").c_str(), &db), SQLITE_OK);
    // A task of the start before may still be letting go of the file.
    sqlite3_busy_timeout(db, 5000);
    std::string sql = "INSERT OR REPLACE INTO settings (key, value) VALUES ('" + std::string(key) + "', '" +
                      std::string(value) + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // A first start and all it prepares, checked.
  void check_a_first_start();
  // `checks`, made in a death test's child that then ends at once, and what
  // the fixture's end would do there: 0 when all held.
  template <typename Checks>
  int alone(Checks checks) {
    const int failed = testing::failures_said(checks);
    app.reset();
    std::error_code ec;
    fs::remove_all(home.path(), ec);
    return failed;
  }

  // The starts on a file system that keeps its modes as `keeping` does.
  void start_with_linked_folders_keeping_modes(const KeepingModes& keeping);
  void refuse_a_data_folder_others_may_read(const KeepingModes& keeping);

  testing::TestFolder home;
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  std::unique_ptr<App> app;
};

// The process-wide log is opened once per process and never closed: a
// first start writes its first line to its own log only where nothing opened
// one before. Its checks run in a process of their own, started afresh,
// whatever the tests before it in this one opened.
TEST_F(SetUp, FirstStartPreparesTheDataFolderInOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(alone([&] { check_a_first_start(); })), ::testing::ExitedWithCode(0), "");
}

void SetUp::check_a_first_start() {
  ASSERT_TRUE(run());
  EXPECT_EQ(mode_of(data()), 0700u);
  for (const char* folder : {"knowledge", "knowledge/files", "knowledge/links", "skills"})
    EXPECT_TRUE(fs::is_directory(data() / folder)) << folder;
  for (const char* absent : {"scratch", "run", "diffs", "store", "browser", "session.json"})
    EXPECT_FALSE(fs::exists(data() / absent)) << absent;
  EXPECT_TRUE(fs::is_regular_file(data() / "plovern.db"));
  {
    // Created and migrated: the settings table is there.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "plovern.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM settings", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_EQ(mode_of(data() / "plovern.db"), 0600u);
  EXPECT_EQ(read_text(data() / "cloud.json"), R"({"stage":"needed","copy":null})");
  EXPECT_EQ(mode_of(data() / "cloud.json"), 0600u);

  auto entries = logs::read_log_entries(data() / "logs.jsonl");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].event, "started");
  EXPECT_EQ((*entries)[0].message, "Plovern 2.17.0");
  EXPECT_EQ((*entries)[0].context.dump(), R"({"os":"linux","arch":"x86_64"})");

  // Wanted unless the setting says "false": the entry starts us hidden.
  ASSERT_TRUE(fs::exists(autostart()));
  EXPECT_NE(read_text(autostart()).find("--hidden"), std::string::npos);

  // What must come before what: the log before its first line, the
  // database and the cloud client before the state that holds them, the
  // writer before the monitor that wakes it, the state before the tasks and
  // the shell's look-ups that reach it, and the window shown last.
  auto at = [&](std::string_view name) {
    auto found = std::find(app->steps.begin(), app->steps.end(), name);
    EXPECT_NE(found, app->steps.end()) << name;
    EXPECT_EQ(std::count(app->steps.begin(), app->steps.end(), name), 1) << name;
    return found - app->steps.begin();
  };
  const std::pair<std::string_view, std::string_view> order[] = {
      {"data-folder", "log"},
      {"log", "started"},
      {"database", "cloud-client"},
      {"cloud-client", "app-state"},
      {"proposal-writer", "monitor-handle"},
      {"app-state", "tasks"},
      {"tasks", "managed-state"},
      {"tray", "title"},
      {"title", "show"},
  };
  for (const auto& [before, after] : order) EXPECT_LT(at(before), at(after)) << before << " before " << after;
  EXPECT_EQ(app->steps.back(), "show");
  EXPECT_EQ(app->tasks, (std::vector<std::string>{"proposal-writer", "differ", "updater", "monitor-scheduler",
                                                  "mcp-server", "changes-feed", "time-zone"}));

  auto state = app->managed.try_get<AppState>();
  ASSERT_TRUE(state);
  EXPECT_EQ(app->managed.try_get<MonitorHandle>(), state->monitor);
  EXPECT_EQ(app->managed.try_get<Updates>(), state->updates);
  EXPECT_EQ(state->monitor->run_marker, data() / "run");
  EXPECT_EQ(state->skills->scratch, data() / "scratch");
  EXPECT_EQ(state->version, "2.17.0");
  EXPECT_EQ(state->extension.downloads, home.path() / "Downloads");
  EXPECT_EQ(state->extension.partial_marks, data() / "partial-downloads");
  EXPECT_FALSE(state->cloud->signed_in()->load());
  EXPECT_TRUE(state->cloud->moving()->load());
  EXPECT_FALSE(state->background->record->marker_found());
  EXPECT_EQ(state->background->record->status().status, backup::BackupState(backup::state::Needed{}));
  // Quiet while no monitor run holds its lock and no chat's turn runs; the
  // test holds the state weakly.
  auto quiet = is_quiet(state);
  EXPECT_TRUE(quiet());
  state->monitor->run_lock.lock();
  EXPECT_FALSE(quiet());
  state->monitor->run_lock.unlock();
  {
    ASSERT_TRUE(mark_chat_busy(*state->agent, "c1"));
    BusyMark turn(state->agent, "c1");
    EXPECT_FALSE(quiet());
  }
  EXPECT_TRUE(quiet());

  // The tray, the title, then the window shown and focused.
  ASSERT_TRUE(shell.tray("main"));
  EXPECT_EQ(shell.tray("main")->tooltip, "Plovern");
  auto requests = shell.requests();
  EXPECT_EQ(
      std::vector<std::string>(requests.end() - 4, requests.end()),
      (std::vector<std::string>{"set_title Plovern main", "show main", "unminimize main", "set_focus main"}));
  EXPECT_TRUE(shell.window("main")->visible);

  // The window's own scheme now reads through the cloud client: signed out, a
  // picture is refused with the sentence for it, without reaching the server.
  ASSERT_TRUE(shell.scheme_source());
  EXPECT_EQ(scheme::serve_scheme_request(shell.scheme_source().get(), {"/pictures/u_1", {}}),
            (scheme::Answer{404, {}, "You're signed out. Sign in again."}));

  state->notify_changed({cloud::Topic::leads, cloud::Topic::update, cloud::Topic::everything});
  ASSERT_FALSE(shell.emitted().empty());
  EXPECT_EQ(shell.emitted().back().first, "monitor-changed");
  EXPECT_EQ(shell.emitted().back().second.dump(), R"(["leads","update","everything"])");
}

// Links the data, knowledge and skills folders to folders of the user's in
// `elsewhere`: the data folder `data_mode`, the others 0755.
void link_folders(const fs::path& data, const fs::path& elsewhere, mode_t data_mode = 0755) {
  for (const char* name : {"data", "knowledge", "skills"}) {
    fs::create_directories(elsewhere / name);
    ASSERT_EQ(::chmod((elsewhere / name).c_str(), name == std::string_view("data") ? data_mode : 0755), 0);
  }
  fs::create_directories(data.parent_path());
  fs::create_directory_symlink(elsewhere / "data", data);
  fs::create_directory_symlink(elsewhere / "knowledge", data / "knowledge");
  fs::create_directory_symlink(elsewhere / "skills", data / "skills");
}

// The data, knowledge and skills folders may be links to where the user
// keeps them: the folders of the user's they lead to are private after a
// start, and the links stay.
TEST_F(SetUp, LinkedFoldersOfTheUsersOwnAreMadePrivate) {
  const auto elsewhere = home.path() / "Elsewhere";
  link_folders(data(), elsewhere);
  ASSERT_TRUE(run());
  for (const char* name : {"data", "knowledge", "skills"})
    EXPECT_EQ(mode_of(elsewhere / name), 0700u) << name;
  EXPECT_TRUE(fs::is_symlink(data()));
  EXPECT_TRUE(fs::is_symlink(data() / "knowledge"));
  EXPECT_TRUE(fs::is_symlink(data() / "skills"));
}

// A file system that keeps its modes, as a FAT stick or `bindfs
// --chmod-deny` is: every mode change is refused, and each is kept by the
// path it was asked for.
std::mutex refused_lock;
std::vector<std::string> refused_at;
void note_asked(int fd) {
  std::error_code ec;
  const fs::path at = fs::read_symlink(fmt::format("/proc/self/fd/{}", fd), ec);
  std::lock_guard held(refused_lock);
  refused_at.push_back(at.string());
}
int refuse_every_mode(int fd, mode_t) {
  note_asked(fd);
  errno = EPERM;
  return -1;
}
// One that answers every change with success and makes none, as vfat's
// `quiet` or `bindfs --chmod-ignore` does.
int ignore_every_mode(int fd, mode_t) {
  note_asked(fd);
  return 0;
}

// Each such file system, and the log's word for a change of a folder (`{}`)
// to 0700 it did not make.
struct KeepingModes {
  platform::ModeSetter setter;
  const char* why;
};
constexpr KeepingModes refusing{refuse_every_mode, "chmod of {} failed: Operation not permitted"};
constexpr KeepingModes ignoring{ignore_every_mode,
                                "chmod of {} to 700 succeeded but its file system kept its own mode"};

// Stands that file system in for the life of the object.
class ModesRefused {
 public:
  explicit ModesRefused(platform::ModeSetter setter) : setter_(platform::replace_mode_setter(setter)) {
    std::lock_guard held(refused_lock);
    refused_at.clear();
  }
  ~ModesRefused() { platform::replace_mode_setter(setter_); }
  ModesRefused(const ModesRefused&) = delete;
  ModesRefused& operator=(const ModesRefused&) = delete;
  // Whether a change was asked of `path`, or of a temporary that becomes it.
  bool asked_of(const fs::path& path) const {
    std::lock_guard held(refused_lock);
    return std::any_of(refused_at.begin(), refused_at.end(), [&](const std::string& at) {
      return at == path.string() || at.starts_with(path.string() + ".");
    });
  }

 private:
  platform::ModeSetter setter_;
};

// A data folder on such a file system that gives it to the user alone, with
// the knowledge and skills folders linked onto it where it gives them 0755:
// the start, with its guard, goes on, asking a mode of everything it makes
// and keeping the mode given; a kept copy, a skill and the saved session
// are written there; the log names each folder that is not private.
TEST_F(SetUp, LinkedFoldersOnAFileSystemThatRefusesModesStillStart) {
  start_with_linked_folders_keeping_modes(refusing);
}

TEST_F(SetUp, LinkedFoldersOnAFileSystemThatIgnoresModesStillStart) {
  start_with_linked_folders_keeping_modes(ignoring);
}

void SetUp::start_with_linked_folders_keeping_modes(const KeepingModes& keeping) {
  plovern_testing::CloudServer server;
  server.on("PUT", "/v1/orgs/o1/files",
            plovern_testing::Reply::json(200, R"({"name":"notes.md","bytes":4,"updatedAt":3})"));
  ::setenv("PLOVERN_CLOUD_URL", server.url().c_str(), 1);
  const auto elsewhere = home.path() / "Stick";
  link_folders(data(), elsewhere, 0700);
  const fs::path stick = fs::canonical(elsewhere);
  write(stick / "data/cloud.json", R"(["moved","/backup/copy.db"])");
  write(stick / "data/session.json", R"({"org":"o1","token":"t1"})");
  // The log is the process's, opened by its first start only: as CTest runs
  // each case in a process of its own.
  const bool logs_here = !logs::log_is_open();
  ModesRefused refused(keeping.setter);
  auto guard = take_guard();
  ASSERT_TRUE(guard) << guard.error();
  const auto started = run();
  ASSERT_TRUE(started) << started.error();
  auto& state = *app->managed.try_get<AppState>();
  auto session = cloud::require_org_session(state.cloud);
  ASSERT_TRUE(session) << session.error();
  auto kept = knowledge::upload_knowledge_file(*state.knowledge, *session, "notes.md", "text");
  ASSERT_TRUE(kept) << kept.error();
  auto skill = skills::write_bundled_github_skill(state.skills->folder);
  ASSERT_TRUE(skill) << skill.error();
  ASSERT_TRUE(account::save_session(data() / "session.json", cloud::Saved{"t2", "o1"}));
  app.reset();

  EXPECT_EQ(read_text(stick / "knowledge/files/notes.md"), "text");
  EXPECT_TRUE(fs::is_regular_file(stick / "skills/.bundled/github/SKILL.md"));
  EXPECT_EQ(read_text(stick / "data/session.json"), R"({"token":"t2","org":"o1"})");
  for (const fs::path& made :
       {stick / "data/instance.lock", stick / "data/plovern.db", stick / "data/cloud.json",
        stick / "data/logs.jsonl", stick / "data/session.json.partial", stick / "knowledge/files/notes.md",
        stick / "skills/.bundled/github/SKILL.md", stick / "knowledge", stick / "skills"})
    EXPECT_TRUE(refused.asked_of(made)) << made;
  for (const auto& entry : fs::recursive_directory_iterator(stick / "data")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(mode_of(entry.path()) & 077, 0u) << entry.path();
  }
  EXPECT_EQ(mode_of(stick / "data"), 0700u);
  for (const char* name : {"knowledge", "skills"}) EXPECT_EQ(mode_of(stick / name), 0755u) << name;
  EXPECT_TRUE(fs::is_symlink(data()));
  if (!logs_here) GTEST_SKIP() << "the log was opened by an earlier case of this process";
  auto entries = logs::read_log_entries(data() / "logs.jsonl");
  ASSERT_TRUE(entries);
  std::vector<std::string> told;
  for (const auto& entry : *entries) {
    if (entry.event != "folder-mode-kept") continue;
    EXPECT_EQ(entry.level, logs::Level::warn);
    const std::string folder = entry.context.value("folder", "");
    EXPECT_EQ(entry.message, fmt::format(fmt::runtime(keeping.why), folder) +
                                 "; the folder is used with the mode its file system gives (755)");
    told.push_back(fs::path(folder).lexically_relative(data()).string());
  }
  EXPECT_EQ(told, (std::vector<std::string>{"knowledge", "knowledge/files", "knowledge/links", "skills"}));
}

// Where such a file system gives the data folder a mode that lets others
// in, the start stops before it writes anything there: the saved session
// would be theirs to read.
TEST_F(SetUp, ADataFolderOthersMayReadOnAFileSystemThatRefusesModesStopsTheStart) {
  refuse_a_data_folder_others_may_read(refusing);
}

TEST_F(SetUp, ADataFolderOthersMayReadOnAFileSystemThatIgnoresModesStopsTheStart) {
  refuse_a_data_folder_others_may_read(ignoring);
}

void SetUp::refuse_a_data_folder_others_may_read(const KeepingModes& keeping) {
  const auto elsewhere = home.path() / "Stick";
  link_folders(data(), elsewhere, 0755);
  const std::string refusal = fmt::format(
      "The data folder {} has the mode 755, which its file system keeps and which lets other users in: "
      "another user could read the saved session there. Mount it for this user alone or choose another "
      "data folder, then start Plovern again.",
      data().string());
  ModesRefused refused(keeping.setter);
  auto guard = take_guard();
  ASSERT_FALSE(guard);
  EXPECT_EQ(guard.error(), refusal);
  // The set-up alone refuses it as well.
  const auto started = run();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), refusal);
  // Only the links to the knowledge and skills folders the user made.
  std::vector<std::string> there;
  for (const auto& entry : fs::directory_iterator(elsewhere / "data"))
    there.push_back(entry.path().filename().string());
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"knowledge", "skills"}));
  EXPECT_EQ(mode_of(elsewhere / "data"), 0755u);
}

TEST_F(SetUp, HiddenStartSetsEverythingUpButShowsNothing) {
  ASSERT_TRUE(run({"plovern", "--hidden"}));
  EXPECT_FALSE(shell.window("main")->visible);
  EXPECT_TRUE(shell.tray("main"));
  EXPECT_EQ(shell.window("main")->title, "Plovern");
  EXPECT_TRUE(app->managed.try_get<AppState>());
}

TEST_F(SetUp, MovedMarkerKeepsTheSession) {
  write(data() / "cloud.json", R"(["moved","/backup/copy.db"])");
  write(data() / "session.json", R"({"org":"o1","token":"t1"})");
  ASSERT_TRUE(run());
  auto state = app->managed.try_get<AppState>();
  EXPECT_TRUE(state->cloud->signed_in()->load());
  EXPECT_FALSE(state->cloud->moving()->load());
  EXPECT_TRUE(state->background->record->marker_found());
  EXPECT_EQ(state->background->record->kept_move_marker().stage, backup::Stage::moved);
  EXPECT_TRUE(fs::exists(data() / "session.json"));
  EXPECT_EQ(read_text(data() / "cloud.json"), R"({"stage":"moved","copy":"/backup/copy.db"})");
}

TEST_F(SetUp, TheWriterLeasesWhenSignedInAndStopsWithTheApp) {
  plovern_testing::CloudServer server;
  server.on("POST", "/v1/orgs/o1/proposals/lease", plovern_testing::Reply{.status = 204, .body = ""});
  ::setenv("PLOVERN_CLOUD_URL", server.url().c_str(), 1);
  write(data() / "cloud.json", R"(["moved","/backup/copy.db"])");
  write(data() / "session.json", R"({"org":"o1","token":"t1"})");
  ASSERT_TRUE(run());
  auto leases = [&](std::size_t n) { return posts_seen(server, "/v1/orgs/o1/proposals/lease", n); };
  EXPECT_EQ(leases(1), 1u);
  // Nothing to write: it waits until woken.
  app->managed.try_get<AppState>()->workers.writer->wake.wake();
  EXPECT_EQ(leases(2), 2u);
  app.reset();
}

TEST_F(SetUp, TheDifferLeasesAtStartAndWhenWokenAndStopsWithTheApp) {
  plovern_testing::CloudServer server;
  server.on("POST", "/v1/orgs/o1/proposals/lease", plovern_testing::Reply{.status = 204, .body = ""});
  server.on("POST", "/v1/orgs/o1/diffs/lease", plovern_testing::Reply{.status = 204, .body = ""});
  ::setenv("PLOVERN_CLOUD_URL", server.url().c_str(), 1);
  write(data() / "cloud.json", R"(["moved","/backup/copy.db"])");
  write(data() / "session.json", R"({"org":"o1","token":"t1"})");
  ASSERT_TRUE(run());
  auto leases = [&](std::size_t n) { return posts_seen(server, "/v1/orgs/o1/diffs/lease", n); };
  EXPECT_EQ(leases(1), 1u);
  auto& state = *app->managed.try_get<AppState>();
  state::wake_differ(state);
  EXPECT_EQ(leases(2), 2u);
  for (const auto& r : server.requests()) {
    if (r.path() == "/v1/orgs/o1/diffs/lease") {
      EXPECT_TRUE(r.body.starts_with(R"({"device":"Plovern)")) << r.body;
    }
  }
  app.reset();
}

TEST_F(SetUp, TheSchedulerClosesARunTheLastStartLeftOpen) {
  plovern_testing::CloudServer server;
  ::setenv("PLOVERN_CLOUD_URL", server.url().c_str(), 1);
  server.on("POST", "/v1/orgs/o1/runs/r9/finish",
            plovern_testing::Reply::json(
                200, R"({"id":"r9","trigger":"manual","status":"failed","startedAt":1,"finishedAt":2})"));
  write(data() / "cloud.json", R"({"stage":"moved","copy":null})");
  write(data() / "session.json", R"({"org":"o1","token":"t1"})");
  write(data() / "run", "r9\n");
  ASSERT_TRUE(run());
  ASSERT_TRUE(server.wait_for_requests(1));
  EXPECT_TRUE(testing::eventually([&] { return !fs::exists(data() / "run"); }));
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/runs/r9/finish"), 1u);
  app.reset();  // the scheduler's thread is stopped and joined with the app
}

TEST_F(SetUp, MalformedMarkerCountsAsNoneAndSignsOut) {
  write(data() / "cloud.json", "{not json");
  write(data() / "session.json", R"({"org":"o1","token":"t1"})");
  ASSERT_TRUE(run());
  EXPECT_EQ(read_text(data() / "cloud.json"), R"({"stage":"needed","copy":null})");
  EXPECT_FALSE(fs::exists(data() / "session.json"));
  EXPECT_FALSE(app->managed.try_get<AppState>()->cloud->signed_in()->load());
}

TEST_F(SetUp, BrowserFolderIsRemovedButABrowserFileStays) {
  write(data() / "browser" / "Default" / "cache", "x");
  ASSERT_TRUE(run());
  EXPECT_FALSE(fs::exists(data() / "browser"));
}

TEST_F(SetUp, BrowserFileIsLeftAlone) {
  write(data() / "browser", "not a folder");
  ASSERT_TRUE(run());
  EXPECT_TRUE(fs::is_regular_file(data() / "browser"));
}

TEST_F(SetUp, LaunchAtLoginFalseTurnsTheLoginItemOffAndOtherTextOn) {
  ASSERT_TRUE(run());
  ASSERT_TRUE(fs::exists(autostart()));
  app.reset();
  store_setting("launch-at-login", "false");
  ASSERT_TRUE(run());
  EXPECT_FALSE(fs::exists(autostart()));
  app.reset();
  store_setting("launch-at-login", "False");
  ASSERT_TRUE(run());
  EXPECT_TRUE(fs::exists(autostart()));
}

TEST_F(SetUp, UnopenableLogLetsTheStartGoOn) {
  // A folder with something in it where the log's temporary file goes.
  write(data() / "logs.jsonl.tmp" / "x", "x");
  write(data() / "logs.jsonl", "");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run());
  auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("the log can't be opened: ")) << err;
  // Open all the same, so that it is written once it can be.
  EXPECT_TRUE(logs::log_is_open());
  EXPECT_TRUE(app->managed.try_get<AppState>());
}

TEST_F(SetUp, AClaudeDesktopConfigNestedTooDeepIsLeftAsItIs) {
  // Beside an out-of-date entry that would otherwise be brought up to date.
  const std::string config =
      R"({"mcpServers":{"plovern":{"command":"/old/plovern","args":["--mcp"]}},"deep":)" +
      std::string(100'000, '[') + std::string(100'000, ']') + "}";
  const auto file = home.path() / ".config/Claude/claude_desktop_config.json";
  write(file, config);
  ASSERT_TRUE(run());
  EXPECT_TRUE(read_text(file) == config);
}

TEST_F(SetUp, UnreadableSessionFileSaysSoAndGoesOnSignedOut) {
  write(data() / "cloud.json", R"({"stage":"moved","copy":null})");
  fs::create_directories(data() / "session.json");  // exists, but cannot be read as a file
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run());
  auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the session file "), std::string::npos) << err;
  EXPECT_FALSE(app->managed.try_get<AppState>()->cloud->signed_in()->load());
}

TEST_F(SetUp, ForeignIdentifierRefusesToStart) {
  context.identifier = "net.tamrick.plovers";
  auto outcome = run();
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("this Plovern build runs with the config of net.tamrick.plovers;"))
      << outcome.error();
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_FALSE(fs::exists(home.path() / ".local/share/net.tamrick.plovers"));
}

TEST_F(SetUp, UnwritableMarkerFailsTheStart) {
  fs::create_directories(data() / "cloud.json" / "blocked");
  auto outcome = run();
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with((data() / "cloud.json").string() + " can't be written: "))
      << outcome.error();
  EXPECT_FALSE(app->managed.try_get<AppState>());
  EXPECT_FALSE(shell.scheme_source());  // the scheme keeps answering 503
}

TEST(DeviceName, FromTheComputersName) {
  struct Case {
    std::string host, want;
  };
  const Case cases[] = {
      {"ann-laptop", "Plovern on ann-laptop"},
      {"mac.local", "Plovern on mac"},
      {"mac.local.local", "Plovern on mac"},
      {".local", "Plovern"},
      {"  box \n", "Plovern on box"},
      {"", "Plovern"},
      {std::string(120, 'h'), "Plovern on " + std::string(89, 'h')},
  };
  for (const auto& c : cases) EXPECT_EQ(device_name_from(c.host), c.want) << c.host;
  EXPECT_TRUE(device_name().starts_with("Plovern"));
}

}  // namespace
}  // namespace plovern_lib
