// The application's window commands with their real peers: the login item
// (scripted, and the real autostart entry in a temporary home), the updater
// against its test server, and the move to the cloud with a real database
// and the import stand-in.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>

#include "desktop/app/setup.h"
#include "desktop/backup/progress.h"
#include "desktop/backup/test_import_server.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/commands/test_calls.h"
#include "desktop/db/settings.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/changes.h"
#include "desktop/updater/test_updates.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

// What the window is told, as the notices' payloads.
struct Told {
  std::mutex lock;  // guards kinds
  std::vector<std::string> kinds;
  // The notifier keeps a pointer to this object, so a Told must outlive the state it is given to;
  // the tests declare it before the state for that reason.
  ChangeNotifier notifier() {
    return [this](const Topics& topics) {
      std::lock_guard held(lock);
      kinds.push_back(topic_names(topics).dump());
    };
  }
  // Returns a copy made under the lock, so a test can compare it while another thread still adds
  // notices.
  std::vector<std::string> all() {
    std::lock_guard held(lock);
    return kinds;
  }
};

// Builds an AppState from the few parts a test cares about and fresh, empty handles for the rest.
// Tests pass null for the cloud, the database, the login switch or the updater when the command
// under test does not use it.
std::shared_ptr<AppState> make_state(std::shared_ptr<CloudClient> cloud, DatabaseHandle database,
                                     ChangeNotifier notify, LoginItemSwitch login = nullptr,
                                     std::shared_ptr<Updates> updates = nullptr) {
  Workers workers{.writer = std::make_shared<WriterHandle>(), .differ = std::make_shared<DifferHandle>()};
  return std::make_shared<AppState>(std::move(database), std::make_shared<MonitorHandle>(),
                                    std::make_shared<KnowledgeStore>(), std::make_shared<SkillsStore>(),
                                    std::move(notify), std::move(workers), std::move(login), fs::path(),
                                    fs::path(), "0.0.0", std::move(updates), std::move(cloud));
}

DatabaseHandle open_database(const fs::path& folder) {
  auto database = std::make_shared<db::Database>();
  auto connection = db::open_database_file(folder);
  // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded here
  // and the handle comes back without a connection.
  EXPECT_TRUE(connection) << connection.error().message;
  if (connection) database->replace(std::move(*connection));
  return database;
}

// Gives "none" both for a setting that is not stored and for a read that failed.
std::string launch_setting(db::Database& database) {
  auto stored = db::read_setting(database, db::SettingKey::launch_at_login);
  return stored && *stored ? **stored : "none";
}

// Pins down the order of the two steps through their failures: when the login item fails, the
// setting and the notices stay as they were; when the database fails, the item has already
// changed.
TEST(LaunchAtLogin, TheItemFirstThenTheSetting) {
  TestFolder folder;
  Told told;
  auto database = open_database(folder.path());
  // The login item as scripted: whether it is on, and what fails.
  bool on = true;
  std::optional<std::string> fails;
  std::vector<bool> asked;
  LoginItemSwitch item = [&](bool wanted) -> Result<void> {
    // Noted before the scripted failure, so `asked` also counts the attempts that fail.
    asked.push_back(wanted);
    if (fails) return std::unexpected(*fails);
    on = wanted;
    return {};
  };
  auto state = make_state(nullptr, database, told.notifier(), item);
  ManagedState managed;
  managed.manage(state);
  auto call = [&](Json args) { return shown(call_command(managed, "set_launch_at_login", std::move(args))); };

  EXPECT_EQ(call({{"enabled", true}}), "null");
  EXPECT_EQ(launch_setting(*database), "true");
  EXPECT_EQ(call({{"enabled", false}}), "null");
  EXPECT_FALSE(on);
  EXPECT_EQ(launch_setting(*database), "false");
  EXPECT_EQ(told.all(), (std::vector<std::string>{R"(["settings"])", R"(["settings"])"}));

  for (const char* reason :
       {"could not read the login item: no home", "could not change the login item: EACCES"}) {
    // The item's reason must reach the window word for word, and the stored "false" from the last
    // success must stay.
    fails = reason;
    EXPECT_EQ(call({{"enabled", true}}), std::string("error: ") + reason);
    EXPECT_EQ(launch_setting(*database), "false");
  }
  fails.reset();
  EXPECT_EQ(told.all().size(), 2u);
  // Values that are not booleans are refused while the arguments are read, before the login item
  // is asked.
  for (const Json& wrong : {Json("true"), Json(1), Json(nullptr)})
    EXPECT_TRUE(call({{"enabled", wrong}})
                    .starts_with("error: invalid args `enabled` for command `set_launch_at_login`: "));
  EXPECT_EQ(call(Json::object()),
            "error: invalid args `enabled` for command `set_launch_at_login`: command "
            "set_launch_at_login missing required key enabled");
  // Two successful calls (true, false) and the two failing ones (true, true); the four calls with
  // bad or missing arguments added nothing.
  EXPECT_EQ(asked, (std::vector<bool>{true, false, true, true}));

  // A database that fails keeps the item's new state.
  ASSERT_TRUE(database->exec("DROP TABLE settings"));
  EXPECT_EQ(call({{"enabled", true}}), "error: the database failed: no such table: settings");
  EXPECT_TRUE(on);
  EXPECT_EQ(told.all().size(), 2u);
}

TEST(LaunchAtLogin, TheRealAutostartEntryInATemporaryHome) {
  TestFolder home;
  const char* old_home = std::getenv("HOME");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string kept = old_home ? old_home : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  Told told;
  TestFolder data;
  auto database = open_database(data.path());
  auto state = make_state(nullptr, database, told.notifier(), [](bool on) { return apply_login_item(on); });
  ManagedState managed;
  managed.manage(state);
  auto item = platform::LoginItem::for_user(app_identifier);
  ASSERT_TRUE(item) << item.error();
  // Shows that the entry's path follows the changed HOME. XDG_CONFIG_HOME had to be cleared for
  // this, since it takes precedence over HOME/.config.
  EXPECT_TRUE(item->entry().string().starts_with(home.path().string()));
  EXPECT_EQ(shown(call_command(managed, "set_launch_at_login", {{"enabled", true}})), "null");
  ASSERT_TRUE(fs::exists(item->entry()));
  const std::string entry = read_text(item->entry());
  EXPECT_NE(entry.find("--hidden"), std::string::npos) << entry;
  // Already on: the entry stays as it is.
  const auto written = fs::last_write_time(item->entry());
  EXPECT_EQ(shown(call_command(managed, "set_launch_at_login", {{"enabled", true}})), "null");
  EXPECT_EQ(fs::last_write_time(item->entry()), written);
  EXPECT_EQ(shown(call_command(managed, "set_launch_at_login", {{"enabled", false}})), "null");
  EXPECT_FALSE(fs::exists(item->entry()));
  EXPECT_EQ(launch_setting(*database), "false");
  if (old_home) ::setenv("HOME", kept.c_str(), 1);
}

// Each call builds a new state around the given Updates, with no database and a notifier that does
// nothing. Whatever carries over from one call to the next, such as a finished download, therefore
// lives in the Updates object.
class UpdateCommands : public updates::fixture::Updater {
 protected:
  std::string call(std::shared_ptr<Updates> updates, const char* command) {
    auto state = make_state(
        nullptr, nullptr, [](const Topics&) {}, nullptr, std::move(updates));
    ManagedState managed;
    managed.manage(state);
    return shown(call_command(managed, command));
  }
};

TEST_F(UpdateCommands, AgainstTheUpdateServer) {
  // A development copy never updates.
  auto off = std::make_shared<Updates>(updates::UpdatesSettings{});
  EXPECT_EQ(call(off, "check_for_update"), R"({"state":"off"})");
  EXPECT_EQ(call(off, "install_update"), "error: this development copy does not update itself");

  // The latest is running.
  auto current = std::make_shared<Updates>(settings());
  server_.manifest = server_.manifest_for("2.17.0", good_signature("2.17.0"));
  EXPECT_EQ(call(current, "check_for_update"), R"({"state":"current"})");
  EXPECT_EQ(call(current, "install_update"), "error: Plovern is up to date");

  // A failed download: unknown, and said so.
  auto failing = std::make_shared<Updates>(settings());
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  // The manifest still offers 2.18.0 and only the release itself answers 500, so the check gets as
  // far as the download before it fails.
  server_.release_status = 500;
  const std::string failed = call(failing, "check_for_update");
  EXPECT_TRUE(failed.starts_with("error: could not update Plovern: ")) << failed;
  EXPECT_EQ(plovern_core::json::to_text(failing->update_status()), R"({"state":"unknown"})");

  // Ready once downloaded; asked again, the same without a new check.
  server_.release_status = 200;
  // A new Updates, so that the failure above leaves no trace in this one.
  auto ready = std::make_shared<Updates>(settings());
  EXPECT_EQ(call(ready, "check_for_update"), R"({"state":"ready","version":"2.18.0"})");
  const int gets = server_.manifest_gets.load();
  EXPECT_EQ(call(ready, "check_for_update"), R"({"state":"ready","version":"2.18.0"})");
  EXPECT_EQ(server_.manifest_gets.load(), gets);

  // Installed, it restarts with the original arguments.
  EXPECT_EQ(call(ready, "install_update"), "null");
  // The running program's file now holds the new version's bytes.
  EXPECT_EQ(updates::fixture::read_file(exe_), updates::fixture::successor);
  EXPECT_EQ(ready->restart_args(), (std::vector<std::string>{exe_.string(), "--from-test"}));
  // The exit is only requested, through the fixture's counter, so the test goes on and can ask for
  // the state after it.
  EXPECT_EQ(exit_requests_.load(), 1);
  EXPECT_EQ(call(ready, "check_for_update"), R"({"state":"installing","version":"2.18.0"})");
  EXPECT_EQ(call(ready, "install_update"), "error: the update is being installed already");
}

using backup::testing::ImportServer;

// Runs the move to the cloud with a real database and records the steps it passes through. The
// move works on its own thread, so tests wait with reached() for a step and with join() for the
// end of the task.
class BackUp : public cloud::CloudTest {
 protected:
  void SetUp() override {
    database = open_database(folder.path());
    // One lead gives the copy something to carry; it is looked for on the import side at the end.
    ASSERT_TRUE(database->exec(
        "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1','https://www.linkedin.com/in/a',1)"));
    // The callback reads `record`, which is set only after this call returns, so it relies on not
    // being run before then.
    auto made = backup::read_data_move_marker(folder.path(), database.get(), client->moving(), [this] {
      const std::string step = plovern_core::json::to_json(record->status().status)["state"];
      std::lock_guard held(lock);
      // A step that reports several times in a row is kept once, so `steps` lists changes of step,
      // not reports.
      if (steps.empty() || steps.back() != step) steps.push_back(step);
      changed.notify_all();
    });
    ASSERT_TRUE(made) << made.error();
    record = std::move(*made);
    state = make_state(client, database, told.notifier());
    // The command finds the record through the state, so this must be set before the first
    // back_up.
    state->background = Background{.record = record};
    managed.manage(state);
  }
  // Waits for the move task started `n`th (from 0) to end.
  void join(std::size_t n) {
    // The lock is held during the join, so a task that needed it to finish would hang here. The
    // joined thread stays in the list, which keeps the later indexes right.
    std::lock_guard held(state->backup_tasks.lock);
    ASSERT_GT(state->backup_tasks.threads.size(), n);
    state->backup_tasks.threads[n].join();
  }
  // Waits, with a generous deadline, until the record reaches `step`.
  bool reached(const std::string& step) {
    std::unique_lock held(lock);
    // `steps` keeps its history, so a step that came and went before this wait began still counts.
    return changed.wait_for(held, std::chrono::seconds(60),
                            [&] { return std::find(steps.begin(), steps.end(), step) != steps.end(); });
  }

  TestFolder folder;
  DatabaseHandle database;
  std::shared_ptr<backup::BackupRecord> record;
  Told told;
  std::shared_ptr<AppState> state;
  ManagedState managed;
  std::mutex lock;  // guards steps
  std::condition_variable changed;
  std::vector<std::string> steps;
};

// The refusal has to come before any effect: no task, no request, no step, and the marker file
// still says "needed".
TEST_F(BackUp, SignedOutStartsNothing) {
  ImportServer imports(server);
  ASSERT_TRUE(cloud::forget_session(*client));
  EXPECT_EQ(shown(call_command(managed, "back_up")),
            "error: Sign in, and choose the org your data goes to, first.");
  EXPECT_TRUE(state->backup_tasks.threads.empty());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(read_text(folder.path() / "cloud.json"), R"({"stage":"needed","copy":null})");
}

TEST_F(BackUp, StartsTheMoveAndAnswersAtOnce) {
  ImportServer imports(server);
  ASSERT_TRUE(client->moving()->load());
  // A monitor run and a proposal being written hold the move back.
  std::unique_lock run(state->monitor->run_lock);
  state->workers.writer->start_writing("p1");
  EXPECT_EQ(shown(call_command(managed, "back_up")), "null");
  // The command answers before its task has got anywhere, so the status can be read only after
  // this wait.
  ASSERT_TRUE(reached("waiting"));
  EXPECT_EQ(plovern_core::json::to_text(record->status().status),
            R"({"state":"waiting","on":["run","writer"]})");
  // A second one meanwhile ends at once.
  EXPECT_EQ(shown(call_command(managed, "back_up")), "null");
  // The second task has index 1 and ends while the first still waits, which shows that two moves
  // do not run side by side.
  join(1);
  // Nothing may be sent while the move is held back, and the writer must not have been woken.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(state->workers.writer->wake.take());
  run.unlock();
  state->workers.writer->done_writing();
  ASSERT_TRUE(reached("done"));
  // The task may still have work after it reports "done"; the notices and wake-ups below are
  // checked only once its thread has ended.
  join(0);
  EXPECT_EQ(steps.front(), "waiting");
  EXPECT_NE(std::find(steps.begin(), steps.end(), "copying"), steps.end());
  EXPECT_EQ(steps.back(), "done");
  // The flag was set before the move and must be cleared by it, in step with the stage in the
  // record and in cloud.json.
  EXPECT_FALSE(client->moving()->load());
  EXPECT_EQ(record->kept_move_marker().stage, backup::Stage::moved);
  EXPECT_TRUE(read_text(folder.path() / "cloud.json").starts_with(R"({"stage":"moved","copy":")"));
  EXPECT_EQ(imports.held["leads"], (std::set<std::string>{"l1"}));
  // The whole move gives the window a single notice, for everything, rather than one per table.
  EXPECT_EQ(told.all(), (std::vector<std::string>{R"(["everything"])"}));
  // Both workers are woken after the move; the writer's same check was false while the move
  // waited.
  EXPECT_TRUE(state->workers.writer->wake.take());
  EXPECT_TRUE(state->workers.differ->wake.take());
}

}  // namespace
}  // namespace plovern_lib::testing
