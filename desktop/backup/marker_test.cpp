/*
 * Pins the marker's exact text, the forms its reader accepts, how its file is replaced, and how
 * BackupRecord loads, reports and saves it. Most checks run over tables of cases, and tests that
 * touch the disk work in a TestFolder. Write failures are real ones, brought about by a file size
 * limit or by a folder standing where the file belongs.
 */
#include "desktop/backup/marker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "desktop/backup/progress.h"
#include "json/record.h"
#include "testing/full_disk.h"
#include "testing/test_folder.h"
#include "testing/text.h"

namespace plovern_lib::backup {
namespace {

using plovern_lib::testing::TestFolder;

using plovern_lib::testing::read_text;

TEST(MoveMarker, IsWrittenAsOneExactLine) {
  struct Case {
    Marker marker;
    std::string text;
  };
  // The last path holds backslashes and quotes, which JSON must escape, and a letter outside
  // ASCII, which must come out unescaped.
  const Case cases[] = {
      {Marker{}, R"({"stage":"needed","copy":null})"},
      {Marker{Stage::moving, "/home/a b/plovern-backup-2026-12-21.db"},
       R"({"stage":"moving","copy":"/home/a b/plovern-backup-2026-12-21.db"})"},
      {Marker{Stage::moved, "C:\\Users\\Zoë\\\"x\".db"},
       R"({"stage":"moved","copy":"C:\\Users\\Zoë\\\"x\".db"})"},
  };
  for (const auto& c : cases) {
    auto text = move_marker_text(c.marker);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, c.text);
    // Reading the text back to an equal marker keeps writer and reader from drifting apart.
    EXPECT_EQ(read_move_marker_text(*text), c.marker) << c.text;
  }
  // The byte 0xff never occurs in UTF-8, so this path has no JSON form.
  auto bad = move_marker_text(Marker{Stage::moving, std::filesystem::path(std::string("/tmp/\xff.db"))});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "path contains invalid UTF-8 characters");
}

TEST(MoveMarker, ReadsLenientlyAndCountsAnythingElseAsNeeded) {
  struct Case {
    const char* text;
    Marker marker;
  };
  // The first four rows are accepted: keys in another order with an extra one, the array form, a
  // missing copy, and white space around the object. The others have one fault each and must give
  // the whole default marker. A copy of the wrong type, for example, also discards the valid stage
  // beside it.
  const Case cases[] = {
      {R"({"copy":null,"stage":"moved","extra":1})", {Stage::moved, std::nullopt}},
      {R"(["moving","/d/plovern-backup-2026-01-02.db"])", {Stage::moving, "/d/plovern-backup-2026-01-02.db"}},
      {R"({"stage":"moved"})", {Stage::moved, std::nullopt}},
      {" {\"stage\":\"moving\",\"copy\":\"/x\"}\n", {Stage::moving, "/x"}},
      {R"({"stage":"done"})", {}},
      {R"({"stage":"Moved"})", {}},
      {R"({"copy":"/x"})", {}},
      {R"({"stage":"moved","copy":3})", {}},
      {"{\"stage\":\"moved\"", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_move_marker_text(c.text), c.marker) << c.text;
}

TEST(MoveMarker, FileIsReplacedWholeAndPrivate) {
  TestFolder dir;
  auto file = dir.path() / "cloud.json";
  // Nothing has been written yet, so this covers the missing file.
  EXPECT_EQ(read_move_marker(file), Marker{});
  ASSERT_TRUE(write_move_marker(file, Marker{Stage::moving, dir.path() / "c.db"}));
  EXPECT_EQ(read_text(file), R"({"stage":"moving","copy":")" + (dir.path() / "c.db").string() + "\"}");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second write meets an existing file, so it tests replacement where the first tested
  // creation.
  ASSERT_TRUE(write_move_marker(file, Marker{Stage::needed, std::nullopt}));
  EXPECT_EQ(read_text(file), R"({"stage":"needed","copy":null})");
  // Nothing but the marker is left in the folder: no temporary file.
  std::size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);

  auto blocked = dir.path() / "folder";
  // A folder with something in it can't be replaced by renaming a file over it, so the write fails
  // whatever rights the test runs with.
  std::filesystem::create_directories(blocked / "cloud.json" / "inside");
  auto failed = write_move_marker(blocked / "cloud.json", Marker{});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with((blocked / "cloud.json").string() + " can't be written: "))
      << failed.error();
}

TEST(BackupRecord, StartUpReadsWritesBackAndSetsTheMovingFlag) {
  struct Case {
    std::optional<std::string> file;
    Stage stage;
    std::optional<std::string> copy;
    bool moving;
    std::string status;
  };
  // A marker at moving reports the state needed, just as a missing or garbled one does. Of these
  // cases only moved clears the flag and reports done.
  const std::vector<Case> cases = {
      {std::nullopt, Stage::needed, std::nullopt, true,
       R"({"needed":true,"status":{"state":"needed"},"tables":[]})"},
      {"garbage", Stage::needed, std::nullopt, true,
       R"({"needed":true,"status":{"state":"needed"},"tables":[]})"},
      {R"(["moving","/c.db"])", Stage::moving, "/c.db", true,
       R"({"needed":true,"status":{"state":"needed"},"tables":[]})"},
      {R"({"stage":"moved","copy":"/c.db","x":[]})", Stage::moved, "/c.db", false,
       R"({"needed":false,"status":{"state":"done"},"tables":[]})"},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    Marker marker{c.stage, std::nullopt};
    if (c.copy) marker.copy = *c.copy;
    if (c.file) std::ofstream(dir.path() / "cloud.json") << *c.file;
    // The flag starts as the opposite of the expected value, so the check below passes only if
    // start-up really sets it.
    auto moving = std::make_shared<std::atomic<bool>>(!c.moving);
    auto record = read_data_move_marker(dir.path(), nullptr, moving, [] {});
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ((*record)->kept_move_marker(), marker);
    EXPECT_EQ(moving->load(), c.moving);
    EXPECT_EQ(plovern_core::json::to_text((*record)->status()), c.status);
    // Comparing with the writer's own text shows that the missing file was created and that the
    // garbage, the array form and the extra key were all rewritten.
    EXPECT_EQ(read_text(dir.path() / "cloud.json"), *move_marker_text(marker));
  }
  // Without a record the status counts as done, with nothing needed.
  EXPECT_EQ(plovern_core::json::to_text(backup_status(nullptr)),
            R"({"needed":false,"status":{"state":"done"},"tables":[]})");
}

TEST(BackupRecord, AFullDiskKeepsTheMarkerAsReadButCannotMakeOne) {
  TestFolder dir;
  const auto file = dir.path() / "cloud.json";
  plovern_lib::testing::FileSizeLimit full;
  // Sixteen bytes let the 14-byte array written below through, but not the object form, which
  // takes at least 29.
  full.set(16);
  auto none = read_data_move_marker(dir.path(), nullptr, nullptr, [] {});
  EXPECT_FALSE(none) << "without a marker to keep, the start must record one";
  std::ofstream(file) << R"(["moved",null])";
  auto kept = read_data_move_marker(dir.path(), nullptr, nullptr, [] {});
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ((*kept)->kept_move_marker(), (Marker{Stage::moved, std::nullopt}));
  // The array form is still there, so the failed write-back left the old file untouched.
  EXPECT_EQ(read_text(file), R"(["moved",null])");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary is left";
}

TEST(BackupRecord, EveryReportTellsTheWindowOnceAndAFailedSaveKeepsTheOldMarker) {
  TestFolder dir;
  int notified = 0;
  BackupRecord record(
      dir.path(), nullptr, nullptr, [&] { ++notified; }, Marker{});
  std::vector<TableReport> tables{{MovedTable::leads, 1234, 1234, 1230, {{"l9", "a duplicate"}}}};
  BackupState sending = state::Sending{MovedTable::activities, 300, 1234};
  record.report_move_status(sending, tables);
  // The same report is sent twice on purpose: equal reports aren't merged, and each one notifies.
  record.report_move_status(sending, tables);
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(plovern_core::json::to_text(record.status()),
            R"({"needed":true,"status":{"state":"sending","table":"activities","sent":300,"total":1234},)"
            R"("tables":[{"table":"leads","total":1234,"sent":1234,"merged":1230,)"
            R"("skipped":[{"id":"l9","reason":"a duplicate"}]}]})");
  // Setting the state alone keeps the tables of the last report, as the expected text shows.
  record.set_backup_state(state::Failed{"Plovern's server failed (503). Try again."});
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(
      plovern_core::json::to_text(record.status()),
      R"({"needed":true,"status":{"state":"failed","reason":"Plovern's server failed (503). Try again."},)"
      R"("tables":[{"table":"leads","total":1234,"sent":1234,"merged":1230,)"
      R"("skipped":[{"id":"l9","reason":"a duplicate"}]}]})");
  record.set_backup_state(state::Waiting{{WaitingOn::run, WaitingOn::writer}});
  EXPECT_EQ(plovern_core::json::to_text(record.status().status),
            R"({"state":"waiting","on":["run","writer"]})");

  ASSERT_TRUE(record.save_move_marker(Marker{Stage::moving, "/c.db"}));
  EXPECT_EQ(record.kept_move_marker(), (Marker{Stage::moving, "/c.db"}));
  std::filesystem::remove(dir.path() / "cloud.json");
  // A filled folder now blocks the marker's place, so the next save must fail.
  std::filesystem::create_directories(dir.path() / "cloud.json" / "x");
  auto failed = record.save_move_marker(Marker{Stage::moved, "/c.db"});
  ASSERT_FALSE(failed);
  // The kept marker may advance only after the file does. Otherwise the record would say moved,
  // and needed would turn false, with nothing on disk to bear it out.
  EXPECT_EQ(record.kept_move_marker(), (Marker{Stage::moving, "/c.db"}));
  EXPECT_TRUE(record.status().needed);
}

}  // namespace
}  // namespace plovern_lib::backup
