/*
 * Runs the knowledge store against a scripted server and folders on disk, comparing what ends up
 * in the copies, the two lists, the folder rows and the requests sent. The read_knowledge tests
 * lay out the disk or the rows first, then set the server's replies, then call it, because one
 * call does the listing, the downloads, the removals and the move of rows. MoveFolders repeats
 * that path over a table of cases. The remaining tests check extensions and folder scans without a
 * server, and the inventory that is built from the lists and the disk.
 */
#include "desktop/knowledge/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/db/database.h"
#include "desktop/knowledge/readable.h"
#include "desktop/state/knowledge_fixture.h"
#include "desktop/tasks/pool.h"
#include "testing/eventually.h"
#include "testing/text.h"

namespace plovern_lib {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
using testing::KnowledgeTest;
using testing::read_text;
namespace fs = std::filesystem;

class ReadKnowledge : public KnowledgeTest {};

TEST_F(ReadKnowledge, FetchesWhatDiffersAndRemovesWhatTheServerNoLongerKeeps) {
  // One byte short of the 1000 the server lists, so this copy is out of date by its size; same.md
  // has the listed 4 bytes and is not asked for again.
  put_file(files() / "cv.pdf", std::string(999, 'o'));
  put_file(files() / "same.md", "same");
  put_file(files() / "old.txt", "old");
  put_file(files() / ".hidden.md", "kept aside");
  put_file(links() / "l1.md", "on disk");
  put_file(links() / "stray.md", "nobody's");
  // Two names must lead to no request: "../x.md", which would point out of the folder, and the
  // hidden ".l3.md". gone.md is listed here although its download is answered with 404.
  serve_kept({file_json("cv.pdf", 1000), file_json("same.md", 4), file_json("../x.md", 5), file_json("gone.md", 2)},
             {link_json("l1", "l1.md"), link_json("l2", "l2.md"), link_json("l3", ".l3.md")});
  // The 404 stands for a file deleted between the listing and its download. The read still
  // succeeds and leaves no copy of it.
  server.on("GET", "/v1/orgs/o1/files", [](const Recorded& r) {
    if (r.target.ends_with("name=cv%2Epdf")) return data_reply(std::string(1000, 'n'));
    return Reply::refusal(404, "No such file.");
  });
  server.on("GET", "/v1/orgs/o1/links/l2/body", data_reply("# Page two"));

  ASSERT_TRUE(knowledge::read_knowledge(store(), session()));

  // The downloads run side by side, so they arrive in either order.
  auto fetched = targets("GET", "/v1/orgs/o1/files");
  std::ranges::sort(fetched);
  EXPECT_EQ(fetched,
            (std::vector<std::string>{"/v1/orgs/o1/files?name=cv%2Epdf", "/v1/orgs/o1/files?name=gone%2Emd"}));
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/links/l1/body"), 0u);
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/links/l3/body"), 0u);
  EXPECT_EQ(read_text(files() / "cv.pdf"), std::string(1000, 'n'));
  // A link's copy that is present stays as it was, without a request for its body; the missing
  // l2.md is fetched.
  EXPECT_EQ(read_text(links() / "l1.md"), "on disk");
  EXPECT_EQ(read_text(links() / "l2.md"), "# Page two");
  EXPECT_FALSE(fs::exists(files() / "old.txt"));
  EXPECT_FALSE(fs::exists(files() / "gone.md"));
  EXPECT_FALSE(fs::exists(links() / "stray.md"));
  EXPECT_TRUE(fs::exists(files() / ".hidden.md"));  // not listed, so never a stray
  auto listed = knowledge::list_knowledge_files(store().folder);
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed, (std::vector<knowledge::File>{{"cv.pdf", 1000}, {"same.md", 4}}));
  const auto kept = knowledge::copy_kept_links(store());
  // The list keeps l3 too, although no copy of it was fetched, and follows the server's order, so
  // l2 is second.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].id, "l2");
}

// Twenty files make runs of 8, 8 and 4: f00 to f07, f08 to f15 and f16 to f19. The failing f10
// falls in the second run, so the first is complete on disk and the third must not begin.
TEST_F(ReadKnowledge, DownloadsInRunsOfEightAndTheFirstFailureEndsIt) {
  std::vector<std::string> kept;
  for (int i = 0; i < 20; ++i) kept.push_back(file_json(fmt::format("f{:02}.md", i), 3));
  serve_kept(kept, {});
  std::atomic<int> in_flight = 0, most = 0;
  server.on("GET", "/v1/orgs/o1/files", [&](const Recorded& r) {
    const int now = ++in_flight;
    // Raises the peak to this request's count unless another handler has set it higher. A failed
    // exchange reloads `seen`, so the next turn compares with the fresh value.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // lets a run overlap; not a synchronisation
    --in_flight;
    // Unlike the 404 of a vanished file, a 500 ends the whole read.
    if (r.target.ends_with("f10%2Emd")) return Reply::json(500, "{}");
    return data_reply("abc");
  });

  auto read = knowledge::read_knowledge(store(), session());

  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Plovern's server failed (500). Try again.");
  // An upper bound and not an exact count, since how many requests overlap depends on scheduling.
  EXPECT_LE(most.load(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(fs::exists(files() / fmt::format("f{:02}.md", i))) << i;
  // Other files of the second run may or may not have been requested by the time f10 fails, so the
  // check looks at the third run alone, by its first and last names.
  for (const auto& target : targets("GET", "/v1/orgs/o1/files"))
    EXPECT_FALSE(target.ends_with("f16%2Emd") || target.ends_with("f19%2Emd")) << target;
  EXPECT_TRUE(knowledge::copy_kept_links(store()).empty());
}

// The local table of earlier versions, moved into the member's settings.
struct MoveCase {
  const char* name;
  // Paths put into the local table before the read.
  std::vector<std::string> rows;
  // The member's folders as the server holds them before the read.
  std::vector<std::string> settings;
  std::optional<std::vector<std::string>> saved;  // none: nothing is saved
};

// The case's name, in place of its bytes, where gtest shows the parameter.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveFolders : public KnowledgeTest, public ::testing::WithParamInterface<MoveCase> {};

// The rows of one case share a single save, and there is no save when no row adds a folder. The
// table ends empty either way, so a row that can't be added isn't tried again at the next read.
TEST_P(MoveFolders, MovesTheRowsOnceAndEmptiesTheTable) {
  const auto& c = GetParam();
  keep_rows(c.rows);
  serve_settings(c.settings);
  serve_kept({}, {});

  ASSERT_TRUE(knowledge::read_knowledge(store(), session()));

  const auto puts = server.count("PUT", "/v1/orgs/o1/me/settings");
  if (c.saved) {
    ASSERT_EQ(puts, 1u);
    for (const auto& r : server.requests())
      if (r.method == "PUT") {
        // The body is the whole new list, earlier folders first, and not just the additions.
        EXPECT_EQ(Json::parse(r.body), (Json{{"folders", *c.saved}}));
      }
    EXPECT_EQ(knowledge::copy_knowledge_folders(store()), *c.saved);
  } else {
    EXPECT_EQ(puts, 0u);
    EXPECT_EQ(knowledge::copy_knowledge_folders(store()), c.settings);
  }
  EXPECT_TRUE(rows_left().empty());
}

// As many folders as moved_folder_limit allows, so a list holding them has no room for a row.
std::vector<std::string> twenty() {
  std::vector<std::string> out;
  for (int i = 0; i < 20; ++i) out.push_back(fmt::format("/home/ann/n{}", i));
  return out;
}

// A relative path is dropped. The extended-length prefix is cut from C:\Notes but not from
// C:\con\x: "con" is a device name in the ordinary form, so the short path would not name the same
// file, and the row is dropped unsaved. TooLong puts a row on both sides of the length limit: 1 +
// 1000 = 1001 characters is refused, 1 + 999 = 1000 is kept. A share, a Unix path and a drive path
// with a forward slash count as full paths and are added after "/a" in row order.
INSTANTIATE_TEST_SUITE_P(
    Rows, MoveFolders,
    ::testing::Values(
        MoveCase{"FullPathOnly", {"C:\\Notes", "Notes"}, {}, std::vector<std::string>{"C:\\Notes"}},
        MoveCase{"ListFull", {"C:\\Notes", "D:\\More"}, twenty(), std::nullopt},
        MoveCase{"ExtendedLength", {"\\\\?\\C:\\Notes"}, {}, std::vector<std::string>{"C:\\Notes"}},
        MoveCase{"NoShortForm", {"\\\\?\\C:\\con\\x"}, {}, std::nullopt},
        MoveCase{"AlreadyThere", {"/home/ann/n1"}, {"/home/ann/n1"}, std::nullopt},
        MoveCase{"TooLong", {"/" + std::string(1000, 'a'), "/" + std::string(999, 'b')}, {},
                 std::vector<std::string>{"/" + std::string(999, 'b')}},
        MoveCase{"ServerAndUnixPaths", {"\\\\box\\share", "/srv/notes", "c:/x"}, {"/a"},
                 std::vector<std::string>{"/a", "\\\\box\\share", "/srv/notes", "c:/x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A row goes only once the settings the server answered hold its path (in
// its ordinary form), or when it could never be added: a path the move skips
// or a list already full. A save answered otherwise leaves the rest for a
// later run.
TEST_F(ReadKnowledge, RowsGoOnlyOnceTheAnsweredSettingsHoldThem) {
  const std::vector<std::string> rows = {"\\\\?\\C:\\Notes", "/srv/b", "Notes"};
  // An empty answer holds neither full path, so both rows stay while the relative "Notes" goes. An
  // answer with "/srv/b" releases that row alone. "C:\Notes" in the third answer releases the row
  // that carries the prefix. Twenty other folders leave no room, so the last case empties the
  // table.
  const struct {
    std::vector<std::string> answered;
    std::vector<std::string> left;
  } cases[] = {
      {{}, {"\\\\?\\C:\\Notes", "/srv/b"}},
      {{"/srv/b"}, {"\\\\?\\C:\\Notes"}},
      {{"C:\\Notes", "/srv/b"}, {}},
      {twenty(), {}},
  };
  serve_kept({}, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(Json(c.answered).dump());
    // The cases share one store, and the first leaves two rows behind, which would otherwise mix
    // with the rows of the next.
    if (store().db) {
      ASSERT_TRUE(store().db->with([](db::Connection& conn) { return conn.exec("DELETE FROM folders"); }));
    }
    keep_rows(rows);
    serve_settings({});
    // The save is answered with a list of the case's choosing, whatever was sent, so the checks
    // below show that the answer decides and not the request.
    serve("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, settings_json(c.answered)));
    ASSERT_TRUE(knowledge::read_knowledge(store(), session()));
    EXPECT_EQ(rows_left(), c.left);
    EXPECT_EQ(knowledge::copy_knowledge_folders(store()), c.answered);
  }
}

// A read that finds rows waits for the folder list's edit in hand; stopped
// while it waits, it fails as keeping and forgetting do and sends nothing.
// Without rows it waits for nothing.
TEST_F(ReadKnowledge, MovingRowsWaitsForTheFolderEditInHand) {
  serve_kept({}, {});
  // Held until the test ends, so both reads below run while the edit is in hand.
  auto held = knowledge::enter_folder_edit(store(), session(), {});
  ASSERT_TRUE(held);
  EXPECT_TRUE(knowledge::read_knowledge(store(), session()));

  keep_rows({"/srv/a"});
  // A slow answer to the list keeps its read going while the wait begins.
  serve("GET", "/v1/orgs/o1/knowledge", [](const Recorded&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return Reply::json(200, R"({"files":[],"links":[]})");
  });
  // The first read may have asked for the settings, so the check at the end looks at requests made
  // from here on.
  const auto sent = server.requests().size();
  std::stop_source stop;
  // Starts as a failure with its own text, so a thread that assigned nothing would fail the
  // comparison of the sentence.
  Result<remote::MemberSettings> read = std::unexpected(std::string("not run"));
  std::thread reader([&] { read = knowledge::read_knowledge(store(), session(), stop.get_token()); });
  // The server's list is read beside the wait, on a pool thread; the stop
  // comes once it has been answered, so the wait's failure is the one told.
  EXPECT_TRUE(testing::eventually([&] {
    // The first read made one request for the list, so a count of 2 means the reader has made its
    // own.
    return store().folder_edits.waiting() == 1 && server.count("GET", "/v1/orgs/o1/knowledge") == 2 &&
           tasks::pool().working() == 0;
  }));
  stop.request_stop();
  // Joined before `read` is looked at, since the thread writes it.
  reader.join();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "The change was stopped before it was saved.");
  for (const auto& r : server.requests_since(sent))
    EXPECT_NE(r.path(), "/v1/orgs/o1/me/settings") << r.method;
  EXPECT_EQ(rows_left(), std::vector<std::string>{"/srv/a"});
}

TEST(ReadableFiles, ExtensionsAsTheEngineReadsThem) {
  for (const char* yes : {"Notes.MD", "data.json", "page.htm", "a/b/c.txt", "x.markdown"})
    EXPECT_TRUE(knowledge::is_readable_file(yes)) << yes;
  // A leading dot alone gives no extension, so ".md" is refused, as is a name that ends in its
  // dot.
  for (const char* no : {".md", "notes.", "notes", "a.docx", "..", "", "dir/"})
    EXPECT_FALSE(knowledge::is_readable_file(no)) << no;
}

// A folder's own files come before those of its subfolders, so z.md precedes a/y.csv although "a"
// sorts first. Four files count: the .docx has no readable extension and .git is hidden.
TEST(ScanFolder, WalksDepthFirstInNameOrderWithinItsLimits) {
  testing::TestFolder root;
  const auto& r = root.path();
  fs::create_directories(r / "b" / "deep");
  fs::create_directories(r / "a");
  fs::create_directories(r / ".git");
  std::ofstream(r / "z.md") << "z";
  std::ofstream(r / "b" / "one.txt") << "1";
  std::ofstream(r / "b" / "deep" / "two.pdf") << "2";
  std::ofstream(r / "a" / "x.docx") << "x";
  std::ofstream(r / "a" / "y.csv") << "y";
  std::ofstream(r / ".git" / "hidden.md") << "h";
  // Following this link would list the files under b a second time.
  fs::create_directory_symlink(r / "b", r / "link");
  // Both pipes have readable extensions but are no plain files; opening one to read could block
  // until something writes to it.
  ASSERT_EQ(::mkfifo((r / "pipe.md").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((r / "a" / "queue.txt").c_str(), 0600), 0);
  const auto scan = knowledge::scan_folder(r);
  EXPECT_EQ(scan.count, 4u);
  EXPECT_EQ(scan.files, (std::vector<std::string>{"z.md", "a/y.csv", "b/one.txt", "b/deep/two.pdf"}));
  EXPECT_EQ(knowledge::scan_folder(r / "missing").count, 0u);
}

// 10,250 readable files stand here, 250 over the limit, so the count stops at 10,000 while the
// list of names stops at 100.
TEST(ScanFolder, CountsOnlyTheFirstTenThousandEntries) {
  testing::TestFolder root;
  for (int i = 0; i < 250; ++i) std::ofstream(root.path() / fmt::format("r{:03}.md", i)) << "";
  for (int i = 0; i < 10'000; ++i) std::ofstream(root.path() / fmt::format("s{:05}.txt", i)) << "";
  const auto scan = knowledge::scan_folder(root.path());
  EXPECT_EQ(scan.count, 10'000u);
  EXPECT_EQ(scan.files.size(), 100u);
  EXPECT_EQ(scan.files.front(), "r000.md");
}

TEST_F(ReadKnowledge, InventoryHoldsTheFoldersHereFilesAndLinks) {
  testing::TestFolder one, three;
  std::ofstream(one.path() / "a.md") << "a";
  for (int i = 0; i < 250; ++i) std::ofstream(three.path() / fmt::format("{:03}.txt", i)) << "";
  // The path in the middle does not exist: it stays in the member's list but is left out of the
  // existing folders and the inventory, so the third folder becomes index 1 there.
  knowledge::replace_knowledge_folders(store(), {one.path().string(), "/no/such/folder", three.path().string()});
  put_file(files() / "cv.pdf", "cv");
  knowledge::put_kept_link_first(store(), links::Link{"l1", "https://a.io/", std::nullopt, "l1.md", 1, 1});
  EXPECT_EQ(knowledge::existing_knowledge_folders(store()),
            (std::vector<std::string>{one.path().string(), three.path().string()}));
  auto inventory = knowledge::read_knowledge_inventory(store());
  ASSERT_TRUE(inventory);
  EXPECT_EQ(inventory->files, std::vector<std::string>{"cv.pdf"});
  ASSERT_EQ(inventory->links.size(), 1u);
  ASSERT_EQ(inventory->folders.size(), 2u);
  EXPECT_EQ(inventory->folders[1].count, 250u);
  EXPECT_EQ(inventory->folders[1].files.size(), 100u);
  // Without the "files" folder the listing fails, and the inventory with it, instead of passing
  // for empty knowledge.
  fs::remove_all(files());
  EXPECT_FALSE(knowledge::read_knowledge_inventory(store()));
}

}  // namespace
}  // namespace plovern_lib
