/*
 * Runs the whole backup task against a real database file and a scripted import server. The
 * fixture seeds two leads and one setting, reads the marker as start-up does, and wires the record
 * into the task's parts. One test takes a move through a failure, a resumed attempt and a further
 * run after the end. The other shows that nothing happens without a session. Results are read from
 * the record, from cloud.json and from what the server received.
 */
#include "desktop/backup/task.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/backup/marker.h"
#include "desktop/backup/test_import_server.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/db/database.h"
#include "testing/test_folder.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::backup {
namespace {

using namespace plovern_lib::backup::testing;

using plovern_lib::testing::read_text;

class BackupTaskTest : public cloud::CloudTest {
 protected:
  BackupTaskTest() {
    auto conn = db::open_database_file(folder.path());
    EXPECT_TRUE(conn) << conn.error().message;
    if (conn) live.replace(std::move(*conn));
    // Two leads give the totals of 2 expected below, and the budget is stored as text.
    EXPECT_TRUE(live.exec(
        "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1','https://www.linkedin.com/in/a',1),"
        "('l2','https://www.linkedin.com/in/b',2);"
        "INSERT INTO settings VALUES ('run-budget','250');"));
    // The folder has no cloud.json yet, so this writes a fresh marker and sets the client's moving
    // flag.
    auto made = read_data_move_marker(folder.path(), &live, client->moving(), [this] { ++notified; });
    EXPECT_TRUE(made) << made.error();
    record = std::move(*made);
    use_backup_record(parts, *record, client);
    // With nothing in progress the task has no reason to wait, so run_backup_task can finish
    // within the call.
    parts.run_in_progress = [] { return false; };
    parts.writer_busy = [] { return false; };
    parts.chat_running = [] { return false; };
    parts.notify_everything = [this] { ++everything; };
    parts.wake_writer = [] {};
    parts.wake_differ = [] {};
    parts.pause = [] {};
    // A fixed day makes the name of the dated copy predictable.
    parts.today = [] { return std::string("2026-12-21"); };
  }

  plovern_lib::testing::TestFolder folder;
  // The order of these members matters. `record` points at `live`, and `parts` refers to `record`;
  // members are destroyed in reverse order, so each one goes before what it uses.
  db::Database live;
  int notified = 0;
  int everything = 0;
  std::unique_ptr<BackupRecord> record;
  TaskParts parts;
};

TEST_F(BackupTaskTest, AFailedMoveKeepsItsDatedCopyAndTheNextAttemptResumesOnIt) {
  ASSERT_TRUE(client->moving()->load());
  // Takes the plain name for that day, so the copy has to be made under the name ending in -2.
  std::ofstream(folder.path() / "plovern-backup-2026-12-21.db") << "taken";
  ImportServer cloud(server);
  // The first rows request is answered with 503, before the server stores anything.
  cloud.fail_rows_request = 1;

  run_backup_task(parts);
  const auto copy = folder.path() / "plovern-backup-2026-12-21-2.db";
  // The marker already names the copy although the move failed, which is what lets the next
  // attempt find it.
  EXPECT_EQ(record->kept_move_marker(), (Marker{Stage::moving, copy}));
  EXPECT_EQ(read_text(folder.path() / "cloud.json"), R"({"stage":"moving","copy":")" + copy.string() + "\"}");
  auto failed = record->status();
  EXPECT_TRUE(failed.needed);
  EXPECT_EQ(plovern_core::json::to_text(failed.status),
            R"({"state":"failed","reason":"Plovern's server failed (503). Try again."})");
  // The total was counted, but the refused chunk does not count as sent.
  EXPECT_EQ(plovern_core::json::to_text(failed.tables),
            R"([{"table":"leads","total":2,"sent":0,"merged":0,"skipped":[]}])");
  EXPECT_TRUE(client->moving()->load());
  EXPECT_FALSE(record->task_running().load());
  // The general notice is for a finished move, not a failed one.
  EXPECT_EQ(everything, 0);

  // Rows added to the live database since are not in the copy the move reuses.
  ASSERT_TRUE(live.exec(
      "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l3','https://www.linkedin.com/in/c',3)"));
  cloud.fail_rows_request.reset();
  int before = notified;
  run_backup_task(parts);
  EXPECT_EQ(record->kept_move_marker(), (Marker{Stage::moved, copy}));
  EXPECT_EQ(read_text(folder.path() / "cloud.json"), R"({"stage":"moved","copy":")" + copy.string() + "\"}");
  EXPECT_FALSE(client->moving()->load());
  auto done = record->status();
  EXPECT_FALSE(done.needed);
  EXPECT_EQ(plovern_core::json::to_text(done.status), R"({"state":"done"})");
  ASSERT_EQ(done.tables.size(), moved_table_count);
  // The total stays 2 with three leads in the live database, because rows are counted in the copy.
  // Both are sent now, since the refused request left no progress on the server.
  EXPECT_EQ(plovern_core::json::to_text(done.tables[0]),
            R"({"table":"leads","total":2,"sent":2,"merged":2,"skipped":[]})");
  EXPECT_EQ(cloud.held["leads"], (std::set<std::string>{"l1", "l2"}));
  // The stored text '250' arrives as the number 250, without scaling.
  EXPECT_EQ(Json::parse(cloud.settings)["runBudgetCents"], 250);
  EXPECT_GT(notified, before);
  EXPECT_EQ(everything, 1);

  // Once moved, another attempt sends nothing and tells the window.
  const auto requests_before = server.requests().size();
  run_backup_task(parts);
  EXPECT_EQ(server.requests().size(), requests_before);
  EXPECT_EQ(everything, 2);
}

TEST_F(BackupTaskTest, NoMoveWithoutASessionAndOrg) {
  ASSERT_TRUE(forget_session(*client));
  ImportServer cloud(server);
  // has_move_target answers false here, so the task ends before a copy or a marker is made, and
  // the state stays needed, not failed.
  run_backup_task(parts);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(record->kept_move_marker(), Marker{});
  EXPECT_EQ(plovern_core::json::to_text(record->status().status), R"({"state":"needed"})");
}

}  // namespace
}  // namespace plovern_lib::backup
