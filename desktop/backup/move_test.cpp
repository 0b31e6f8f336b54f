/*
 * Drives move_local_data end to end against a test import server and checks what was sent, what
 * was reported and which sentence a stopped move gives. A move test fills a Legacy database, takes
 * its read-only copy, sets up the server's answers and calls MoveTest::move, which passes a small
 * chunk limit and a Reports object for the progress. The ImportServer keeps its counts across two
 * moves within one test, which is how resuming is shown. The last test needs no server and checks
 * only where rows are split into chunks.
 */
#include "desktop/backup/move.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "desktop/backup/moved_rows.h"
#include "desktop/backup/progress.h"
#include "desktop/backup/test_import_server.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/db/db_test_support.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::backup {
namespace {

using plovern_core::json::Json;
using namespace plovern_lib::backup::testing;
using plovern_testing::Reply;

// A legacy database at the final schema, its dated copy and a knowledge folder.
struct Legacy : db::testing::TestDatabase {
  // Built from the base's folder, which is ready by then because a base is constructed before the
  // members.
  std::filesystem::path knowledge = folder.path() / "knowledge";

  // A version below db::schema_version lets a test insert rows under an old schema and migrate
  // them later. "links" is made here but "files" is not, so the tests that add no files also run
  // without that folder.
  explicit Legacy(int version = db::schema_version) {
    migrate_to(version);
    std::filesystem::create_directories(knowledge / "links");
  }

  // The copy the move reads, as the backup task makes it.
  db::Connection copy() {
    // copy_database works on a Database, so the connection is lent to one; conn must not be used
    // until it is handed back below.
    db::Database live(std::move(conn));
    auto path = choose_copy_path(folder.path(), "2026-12-21");
    auto made = copy_database(live, path);
    EXPECT_TRUE(made) << made.error();
    // Takes the connection back, so the test can go on using this object after the copy is made.
    conn = live.replace({});
    auto opened = db::Connection::open_read_only(path);
    EXPECT_TRUE(opened) << opened.error().message;
    return std::move(*opened);
  }
};

// Collects the move's progress: `states` grows with each report, in order and as JSON text, while
// `last` holds only the newest table list. The reporter captures `this`, so the object has to
// outlive the move.
struct Reports {
  std::mutex mutex;
  std::vector<std::string> states;
  std::vector<TableReport> last;
  MoveReporter reporter() {
    return [this](const BackupState& s, const std::vector<TableReport>& t) {
      std::lock_guard lock(mutex);
      states.push_back(plovern_core::json::to_text(s));
      last = t;
    };
  }
  // Compares whole JSON texts, so the key order in the expected string matters. It takes no lock:
  // call it once the move has returned.
  std::size_t count(const std::string& state) {
    return static_cast<std::size_t>(std::count(states.begin(), states.end(), state));
  }
};

// Small enough that a page of 5 kB activities needs more than one chunk; the default of 8,000,000
// would take such a page whole.
constexpr std::size_t test_chunk_bytes = 300'000;

// Pads to five digits so that text order equals number order: l00999 sorts before l01000, which a
// resume by last key relies on.
std::string id(const char* prefix, int n) {
  return fmt::format("{}{:05}", prefix, n);
}

class MoveTest : public cloud::CloudTest {
 protected:
  Result<std::vector<TableReport>> move(db::Connection& copy, Reports& reports,
                                                            const std::filesystem::path& knowledge) {
    // Locals are enough for the lock and the settings, because move_local_data answers only when
    // the whole move is over.
    std::mutex lock;
    Settings settings;
    settings.apify_token = "apify_api_x";
    MoveLimits limits;
    // The other limits keep their defaults, so the key checks below still go in groups of 1000.
    limits.chunk_bytes = test_chunk_bytes;
    return move_local_data(MoveCopy{&copy, &lock, knowledge}, settings, session(), reports.reporter(),
                           limits);
  }
};

TEST_F(MoveTest, AWholeMoveStoppedMidTableResumesWhereTheServerSaysAndSendsNothingTwice) {
  // The leads were kept by the first version of the schema, the rest later.
  Legacy db(1);
  // One transaction for the whole batch spares a commit per row.
  std::string sql = "BEGIN;";
  for (int i = 1; i <= 1234; ++i)
    sql += fmt::format(
        "INSERT INTO leads (id, linkedin_url, created_at) VALUES "
        "('{}','https://www.linkedin.com/in/p{}',{});",
        id("l", i), i, i);
  // The leads are committed under version 1 before the migration, so they reach the final schema
  // the way long-kept rows do.
  db.exec(sql + "COMMIT;");
  db.migrate_to(db::schema_version);
  sql = "BEGIN;";
  sql +=
      "INSERT INTO runs (id, trigger, status, started_at) VALUES ('r1','manual','running',1);"
      "INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at) VALUES "
      "('s1','r1','l00001','posts','running',1);"
      "INSERT INTO tags VALUES ('t1','Job post','Hiring',1,1,NULL);";
  // Activities of about 5 kB each: a page of 100 passes the chunk limit the
  // test sets (the real one is tested on its own below).
  const std::string big(5'000, 'x');
  // 104 rows fill one page of 100 and leave 4 for the next, so the move has to go on past a full
  // page.
  for (int i = 1; i <= 104; ++i)
    sql += fmt::format(
        "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at) "
        "VALUES ('{}','l00001','s1','post','x{}','u','{{\"t\":\"{}\"}}',{});",
        id("a", i), i, big, i);
  sql += "INSERT INTO activity_tags VALUES ('a00001','t1');";
  for (int i = 1; i <= 7; ++i)
    sql += fmt::format(
        "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) "
        "VALUES ('{}','urn:li:activity:{}','u','p',1,1);",
        id("f", i), i);
  sql += "INSERT INTO links VALUES ('k1','https://ex.com/a','A','k1.md',1,2);";
  sql += "COMMIT;";
  db.exec(sql);
  std::ofstream(db.knowledge / "links" / "k1.md") << "# A";
  // Only a.md and b.pdf may land. The folder, the hidden name and the link are left out of the
  // listing, while huge.bin is listed and then skipped when it is read.
  auto files = db.knowledge / "files";
  std::filesystem::create_directories(files / "sub");
  std::ofstream(files / "b.pdf") << "%PDF";
  std::ofstream(files / "a.md") << "hello";
  std::ofstream(files / "sub" / "inner.md") << "no";
  std::ofstream(files / ".hidden") << "no";
  std::ofstream(db.folder.path() / "outside.md") << "secret";
  std::filesystem::create_symlink(db.folder.path() / "outside.md", files / "link.md");
  {
    // The block closes the stream, so all bytes are on disk before the move starts. One byte past
    // the limit is the smallest size that is skipped.
    std::ofstream huge(files / "huge.bin", std::ios::binary);
    huge << std::string(moved_file_limit + 1, 'z');
  }
  auto copy = db.copy();

  ImportServer cloud(server);
  // The first attempt stops on the second chunk of the first activities page.
  cloud.fail_rows_request = 8;  // leads 3, tags, runs, scrapes and activities 1 landed
  Reports first;
  auto stopped = move(copy, first, db.knowledge);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "Plovern's server failed (503). Try again.");
  EXPECT_EQ(cloud.finished, 0);
  // The eighth request was refused and does not count as sent.
  ASSERT_EQ(cloud.sent_chunks.size(), 7u);
  // 1,234 leads go out in pages of 500, 500 and 234, so each page's last key is known beforehand.
  EXPECT_EQ(cloud.sent_chunks[0].last, "l00500");
  EXPECT_EQ(cloud.sent_chunks[1].last, "l01000");
  EXPECT_EQ(cloud.sent_chunks[2].last, "l01234");
  EXPECT_EQ(cloud.sent_chunks[3].table, "tags");
  // The page of 100 activities is split where the next row would pass the limit.
  EXPECT_EQ(cloud.sent_chunks[6].table, "activities");
  // `raw` alone takes over 5,000 bytes a row, so fewer than 60 rows fit into 300,000 bytes; the
  // other fields lower that further, but not to 50.
  const std::size_t first_chunk = cloud.sent_chunks[6].rows;
  EXPECT_LT(first_chunk, 100u);
  EXPECT_GT(first_chunk, 50u);
  // The limit covers the rows only, so the body may exceed it by the text wrapped around them; 200
  // bytes allow for that.
  EXPECT_LE(cloud.bodies[6], test_chunk_bytes + 200u);
  EXPECT_EQ(cloud.sent_chunks[6].last, id("a", static_cast<int>(first_chunk)));
  EXPECT_EQ(first.last.back().table, MovedTable::activities);
  // One chunk had landed, but the rest of its page had not, so the last reported state still shows
  // 0 sent.
  EXPECT_EQ(first.states.back(), R"({"state":"sending","table":"activities","sent":0,"total":104})");

  // The second attempt: the server's own answer says where it stopped; an
  // inflated count shows as the total, a negative one as 0, and a kind named
  // twice resumes from its first entry.
  cloud.fail_rows_request.reset();
  cloud.drop_once = {"refs/f00003"};
  cloud.edit_progress = [](Json& tables) {
    for (auto& t : tables)
      if (t["name"] == "leads") t["sent"] = 5000;
    tables.push_back({{"name", "blocklist"}, {"last", ""}, {"sent", -3}});
    // "zzz" sorts after every activity id, so a move that took this second entry would find
    // nothing left to send.
    tables.push_back({{"name", "activities"}, {"last", "zzz"}, {"sent", 0}});
  };
  Reports second;
  auto moved = move(copy, second, db.knowledge);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(cloud.finished, 1);

  // `received` counts deliveries per row over both attempts, so a single resent row would show up
  // here as 2.
  for (const auto& [key, times] : cloud.received) {
    if (key == "refs/f00003")
      EXPECT_EQ(times, 2) << "a row the server lacked is sent once more";
    else
      EXPECT_EQ(times, 1) << key;
  }
  EXPECT_EQ(cloud.held["leads"].size(), 1234u);
  // The exact text pins the key order of the record and shows that empty optional columns travel
  // as null instead of being left out.
  EXPECT_EQ(cloud.first_row["leads"],
            R"({"id":"l00001","linkedinUrl":"https://www.linkedin.com/in/p1","name":null,"pictureUrl":null,)"
            R"("headline":null,"location":null,"lookedUpAt":null,"createdAt":1,"removedAt":null})");
  EXPECT_EQ(cloud.held["activities"].size(), 104u);
  EXPECT_EQ(cloud.held["refs"].size(), 7u);
  EXPECT_EQ(cloud.held["files"], (std::set<std::string>{"a.md", "b.pdf"}));
  EXPECT_EQ(cloud.held["links"], (std::set<std::string>{"k1"}));

  // The second attempt sent no lead again and went on after the landed activities.
  std::size_t after = 7;
  // The first attempt left seven chunks, at places 0 to 6, so place 7 is the first chunk of the
  // second attempt.
  ASSERT_GT(cloud.sent_chunks.size(), after);
  EXPECT_EQ(cloud.sent_chunks[after].table, "activities");
  // The server claimed 5000 leads, but the shown state is held to the total of 1234.
  EXPECT_EQ(second.count(R"({"state":"sending","table":"leads","sent":1234,"total":1234})"), 1u);
  EXPECT_EQ(second.count(R"({"state":"sending","table":"blocklist","sent":0,"total":0})"), 1u);

  // The key-count check: the leads in a check of 1000 keys and one of 234.
  std::vector<std::size_t> lead_checks;
  for (const auto& [table, n] : cloud.checks)
    if (table == "leads") lead_checks.push_back(n);
  EXPECT_EQ(lead_checks, (std::vector<std::size_t>{1000, 234}));
  std::vector<std::size_t> ref_checks;
  for (const auto& [table, n] : cloud.checks)
    if (table == "refs") ref_checks.push_back(n);
  EXPECT_EQ(ref_checks, (std::vector<std::size_t>{7, 1})) << "then the missing key alone";

  ASSERT_EQ(moved->size(), moved_table_count);
  const auto& reports = *moved;
  // The final report, unlike the shown state, keeps the server's 5000. `merged` is 0 because this
  // attempt sent no lead.
  EXPECT_EQ(plovern_core::json::to_text(reports[0]),
            R"({"table":"leads","total":1234,"sent":5000,"merged":0,"skipped":[]})");
  // `sent` includes what the server already held, `merged` only what this attempt added: had the
  // first chunk held 52 rows, it would be 104 - 52 = 52.
  EXPECT_EQ(plovern_core::json::to_text(reports[8]),
            fmt::format(R"({{"table":"activities","total":104,"sent":104,"merged":{},"skipped":[]}})",
                        104 - first_chunk));
  // The total of 3 counts huge.bin, which was listed; only the two files that could be read were
  // sent.
  EXPECT_EQ(
      plovern_core::json::to_text(reports[22]),
      R"({"table":"files","total":3,"sent":2,"merged":2,"skipped":[{"id":"huge.bin","reason":"larger than 10 MB"}]})");
  EXPECT_EQ(second.states.back(), R"({"state":"done"})");
  EXPECT_EQ(second.count(R"({"state":"checking","table":"files"})"), 1u);
  EXPECT_EQ(Json::parse(cloud.settings)["apifyToken"], "apify_api_x");
  // The token has to reach the server with the settings, yet leave no trace in the log.
  EXPECT_EQ(log.text().find("apify_api_x"), std::string::npos);
}

// A missing row is sent once more; if the server still lacks it, the move stops before its end is
// declared.
TEST_F(MoveTest, RowsStillMissingAfterTheResendStopTheMove) {
  Legacy db;
  std::string sql;
  for (int i = 1; i <= 5; ++i)
    sql += fmt::format(
        "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) "
        "VALUES ('{}','urn:li:activity:{}','u','p',1,1);",
        id("f", i), i);
  db.exec(sql);
  auto copy = db.copy();
  ImportServer cloud(server);
  // Of the five refs only f00003 and f00005 can land, which gives the 3 in the sentence below.
  cloud.never = {"refs/f00001", "refs/f00002", "refs/f00004"};
  Reports reports;
  auto moved = move(copy, reports, db.knowledge);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "3 rows of refs didn't reach the cloud. Try again.");
  EXPECT_EQ(cloud.finished, 0);
  EXPECT_EQ(reports.states.back(), R"({"state":"checking","table":"refs"})");
  EXPECT_EQ(reports.last.size(), moved_table_count) << "the finished tables stay visible";
}

// Three moves over the same copy, each stopped at a later step: the opening answer, the answer to
// a rows request and the key check.
TEST_F(MoveTest, AnswersOfTheWrongShapeAndASignOutStopTheMove) {
  Legacy db;
  db.exec("INSERT INTO chats VALUES ('k1',NULL,NULL,1,2);");
  auto copy = db.copy();
  Reports reports;
  // "cats" is not a kind the move knows, so the whole answer is refused instead of the entry being
  // ignored.
  server.once("POST", imports,
              Reply::json(200, R"({"id":"imp-1","tables":[{"name":"cats","last":"","sent":0}]})"));
  auto unknown = move(copy, reports, db.knowledge);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(log.of("api-failed").size(), 1u);

  server.once("POST", imports, Reply::json(200, R"({"id":"imp-1","tables":[]})"));
  // The opening answer is good this time, so the chat row is sent and it is this answer to it that
  // stops the move.
  server.once("POST", imports + "/imp-1/rows", Reply::json(200, R"({"merged":1})"));
  auto landing = move(copy, reports, db.knowledge);
  ASSERT_FALSE(landing);
  EXPECT_EQ(landing.error(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(log.of("api-failed").size(), 1u) << "a rows answer of the wrong shape is not logged";

  ImportServer cloud(server);
  server.once("POST", imports + "/imp-1/check", Reply::json(401, "{}"));
  auto signed_out = move(copy, reports, db.knowledge);
  ASSERT_FALSE(signed_out);
  EXPECT_EQ(signed_out.error(), "You're signed out. Sign in again.");
  // A 401 in the middle of a move also ends the client's session.
  EXPECT_EQ(client->session(), std::nullopt);
}

// Ranges are half open and together cover every row in order.
TEST(MoveChunks, SplitAtTheByteLimit) {
  struct Case {
    std::vector<std::size_t> sizes;
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
  };
  // The limit is 10 here. 4 + 6 fits exactly, 4 + 7 does not. A row of 25 goes alone, and of the
  // four 3s after it three make 9 while the fourth would make 12. No rows give no chunks.
  const Case cases[] = {
      {{}, {}},
      {{10}, {{0, 1}}},
      {{4, 6}, {{0, 2}}},
      {{4, 7}, {{0, 1}, {1, 2}}},
      {{25, 3, 3, 3, 3}, {{0, 1}, {1, 4}, {4, 5}}},
      {{3, 25, 1}, {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_rows_by_size(c.sizes, 10), c.chunks);
  // The move's own limit: 8,000,000 bytes fit, one more does not.
  EXPECT_EQ(split_rows_by_size({4'000'000, 4'000'000, 1}),
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 3}}));
  EXPECT_EQ(split_rows_by_size({4'000'000, 4'000'001}),
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(split_rows_by_size({9'000'000}), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
}

}  // namespace
}  // namespace plovern_lib::backup
