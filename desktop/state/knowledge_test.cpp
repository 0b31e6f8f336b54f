/*
 * Runs the member's knowledge operations against a stubbed cloud and checks the three places a
 * change shows: the requests sent, the local copies and the window's messages. Each test first
 * sets what the cloud answers and which local files exist, then calls the state functions or, for
 * single uploads, the knowledge ones beneath them. The fixture's defaults are an empty cloud that
 * accepts uploads, and a test serves its own answers over them where it needs others. Many checks
 * count requests or messages since the test began, so the order of the calls within a test
 * matters.
 */
#include "desktop/state/knowledge.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "desktop/knowledge/store.h"
#include "desktop/knowledge/uploads.h"
#include "desktop/state/app_state.h"
#include "desktop/state/knowledge_fixture.h"
#include "testing/text.h"

namespace plovern_lib {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
using testing::KnowledgeTest;
namespace fs = std::filesystem;

// What the window holds after one knowledge change. Comparing the whole list with this single
// entry also proves that the change was told once.
const std::string knowledge_told = "monitor-changed [\"knowledge\"]";

class KnowledgeOps : public KnowledgeTest {
 protected:
  // The default upload answer repeats the sent name and gives the size of the decoded bytes, so a
  // name in a result is the one the client chose, not one made up by the server.
  void SetUp() override {
    KnowledgeTest::SetUp();
    serve_kept({}, {});
    serve("PUT", "/v1/orgs/o1/files", [](const Recorded& r) {
      const auto sent = Json::parse(r.body);
      const auto bytes = platform::decode_base64(sent["data"].get<std::string>());
      return Reply::json(200, file_json(sent["name"].get<std::string>(), bytes->size()));
    });
  }
};

// The folder still on disk counts its one file, while the missing one stays in the view as absent
// with a count of 0. The directory "sub" beside the kept files must not appear among them.
TEST_F(KnowledgeOps, ViewShowsFoldersFilesAndLinks) {
  testing::TestFolder mine;
  std::ofstream(mine.path() / "a.md") << "a";
  serve_settings({mine.path().string(), "/gone/folder"}, "Be brief.");
  serve_kept({file_json("B.md", 1), file_json("a.md", 1)}, {link_json("l1", "l1.md")});
  put_file(files() / "B.md", "b");
  put_file(files() / "a.md", "a");
  put_file(links() / "l1.md", "page");
  fs::create_directory(files() / "sub");
  auto view = state::knowledge_view(*state);
  ASSERT_TRUE(view) << view.error();
  EXPECT_EQ(view->instructions, "Be brief.");
  EXPECT_EQ(view->folders, (std::vector<knowledge::Folder>{{mine.path().string(), true, 1}, {"/gone/folder", false, 0}}));
  EXPECT_EQ(view->files, (std::vector<knowledge::File>{{"B.md", 1}, {"a.md", 1}}));
  ASSERT_EQ(view->links.size(), 1u);
  // Comparing the dumped text fixes the key names as well as the values, and shows that a link
  // without a title carries null and doesn't drop the key.
  EXPECT_EQ(plovern_core::json::to_json(view->links[0]).dump(),
            R"({"id":"l1","url":"https://a.io/","title":null,"file":"l1.md","fetchedAt":5,"createdAt":4})");
}

// The view's instructions and folders come from one read of the member's
// settings, however the server's answers change between requests.
TEST_F(KnowledgeOps, ViewReadsTheSettingsOnce) {
  testing::TestFolder mine;
  // Shared between the test and the handler, so that the test can set the count back while the
  // handler stays served.
  auto answered = std::make_shared<std::atomic<int>>(0);
  serve("GET", "/v1/orgs/o1/me/settings", [answered, path = mine.path().string()](const Recorded&) {
    // Only the first read of a round gets the folder and "First."; a second one would bring
    // "Later." or an empty folder list into the view.
    return ++*answered == 1 ? Reply::json(200, settings_json({path}, "First."))
                            : Reply::json(200, settings_json({}, "Later."));
  });
  // Repeated because a second read that depends on timing could stay unseen in a single round.
  for (int round = 0; round < 20; ++round) {
    answered->store(0);
    const auto before = server.count("GET", "/v1/orgs/o1/me/settings");
    auto view = state::knowledge_view(*state);
    ASSERT_TRUE(view) << view.error();
    // The server's count runs on through the rounds, so each round checks the difference from its
    // own start.
    EXPECT_EQ(server.count("GET", "/v1/orgs/o1/me/settings") - before, 1u) << round;
    EXPECT_EQ(view->instructions, "First.") << round;
    EXPECT_EQ(view->folders, (std::vector<knowledge::Folder>{{mine.path().string(), true, 0}})) << round;
  }
}

// HOME is pointed at the temporary folder, so the refusal of the home folder can be tested without
// the real one.
TEST_F(KnowledgeOps, KeepAndForgetFolders) {
  testing::TestFolder home;
  const auto notes = home.path() / "Notes";
  fs::create_directories(notes);
  fs::create_directories(home.path() / ".ssh");
  std::ofstream(home.path() / "file.md") << "";
  std::ofstream(notes / "a.md") << "";
  ::setenv("HOME", home.path().c_str(), 1);
  const std::string whole =
      "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home "
      "folder or Plovern's own data";
  const std::string hidden =
      "choose a folder that holds only what the AI engine may read about you, not your keys, keyrings or browser "
      "profiles";
  const std::string system =
      "choose a folder that holds only what the AI engine may read about you, not the system's own /proc, /sys or "
      "/dev";
  // The link's own path lies in the home folder and looks harmless; it must be refused for where
  // it leads.
  fs::create_directory_symlink("/proc/self", home.path() / "proc-link");
  // Bare "Notes" is refused although a folder of that name exists in the home folder: a relative
  // path isn't looked up there.
  const std::pair<std::string, std::string> refused[] = {
      {"Notes", "Notes is not a folder"},
      {(home.path() / "file.md").string(), (home.path() / "file.md").string() + " is not a folder"},
      {"/", whole},
      {home.path().string(), whole},
      {folder.path().string(), whole},
      {store().folder.string(), whole},
      {(home.path() / ".ssh").string(), hidden},
      {"/proc/self", system},
      {"/sys", system},
      {"/dev", system},
      {(home.path() / "proc-link").string(), system},
  };
  for (const auto& [path, sentence] : refused) {
    auto kept = state::keep_knowledge_folder(*state, path);
    ASSERT_FALSE(kept) << path;
    EXPECT_EQ(kept.error(), sentence) << path;
  }
  // Every refusal comes before the save, so none of the paths above reached the cloud's list.
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/me/settings"), 0u);

  // The spaces around the path and the trailing "/." are gone from what is kept, sent and copied
  // locally. This matters later, as forgetting compares with the kept spelling.
  auto kept = state::keep_knowledge_folder(*state, "  " + (notes / "." ).string() + "  ");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(*kept, (knowledge::Folder{notes.string(), true, 1}));
  EXPECT_EQ(Json::parse(server.requests().back().body), (Json{{"folders", {notes.string()}}}));
  EXPECT_EQ(knowledge::copy_knowledge_folders(store()), std::vector<std::string>{notes.string()});
  EXPECT_EQ(window().back(), knowledge_told);

  // The stub doesn't take over what was saved, so the kept folder has to be served before a forget
  // can find it.
  serve_settings({notes.string()});
  // The path must match the kept text exactly: one more slash finds nothing, answers false and
  // saves nothing, so the count of saves stays at 1.
  EXPECT_EQ(state::forget_knowledge_folder(*state, notes.string() + "/"), false);
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/me/settings"), 1u);
  EXPECT_EQ(state::forget_knowledge_folder(*state, notes.string()), true);
  EXPECT_EQ(Json::parse(server.requests().back().body), (Json{{"folders", Json::array()}}));
  EXPECT_TRUE(knowledge::copy_knowledge_folders(store()).empty());
  // One message for the keep and one for each forget, including the forget that removed nothing.
  EXPECT_EQ(window().size(), 3u);
}

// The number starts at 2, skips the taken ones and goes before the last extension: with "cv.pdf"
// and "cv (2).pdf" there, the next is "cv (3).pdf", and "talk.v2.md" becomes "talk.v2 (2).md".
// Case counts, so "NOTES.MD" is free even after "notes.md" was uploaded.
TEST_F(KnowledgeOps, UploadsTakeAFreeNameAndAFailedOneLeavesNoCopy) {
  put_file(files() / "cv.pdf", "1");
  put_file(files() / "cv (2).pdf", "2");
  put_file(files() / "Report.PDF", "3");
  put_file(files() / "talk.v2.md", "4");
  const std::pair<const char*, const char*> names[] = {
      {"cv.pdf", "cv (3).pdf"}, {"notes.md", "notes.md"}, {"Report.PDF", "Report (2).PDF"},
      {"talk.v2.md", "talk.v2 (2).md"}, {"NOTES.MD", "NOTES.MD"}};
  for (const auto& [given, chosen] : names) {
    auto kept = knowledge::upload_knowledge_file(store(), session(), given, "text");
    ASSERT_TRUE(kept) << given << ": " << kept.error();
    EXPECT_EQ(kept->name, chosen);
    EXPECT_EQ(testing::read_text(files() / chosen), "text");
  }
  // Exactly 10 × 1024 × 1024 bytes, the largest size still accepted.
  EXPECT_TRUE(knowledge::upload_knowledge_file(store(), session(), "big.md", std::string(10'485'760, 'x')));
  const std::pair<std::string, std::string> refused[] = {
      {"huge.md", "huge.md is larger than 10 MB"},
      {"notes.docx", "Plovern reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not notes.docx"},
      {"a/b.md", "\"a/b.md\" is not a file name Plovern can use"},
      {".md", "\".md\" is not a file name Plovern can use"},
  };
  for (const auto& [name, sentence] : refused) {
    // Every refused name comes with one byte too many. Only "huge.md" is told about its size,
    // which shows that the name and its type are checked before the size.
    auto kept = knowledge::upload_knowledge_file(store(), session(), name, std::string(10'485'761, 'x'));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), sentence);
  }
  serve("PUT", "/v1/orgs/o1/files", Reply::json(500, "{}"));
  EXPECT_FALSE(knowledge::upload_knowledge_file(store(), session(), "lost.md", "x"));
  EXPECT_FALSE(fs::exists(files() / "lost.md"));
}

// The oversized file stands between two good ones, so the zero uploads prove that all are checked
// before the first is sent.
TEST_F(KnowledgeOps, ChosenFilesAreCheckedFirstThenEachUploaded) {
  testing::TestFolder picked;
  const auto one = picked.path() / "one.md", two = picked.path() / "two.md", big = picked.path() / "big.md";
  put_file(one, "1");
  put_file(two, "2");
  put_file(big, std::string(10'485'761, 'x'));
  auto refused = state::upload_chosen_files(*state, {one, big, two});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "big.md is larger than 10 MB");
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/files"), 0u);
  EXPECT_TRUE(window().empty());

  serve("PUT", "/v1/orgs/o1/files", [](const Recorded& r) {
    const auto name = Json::parse(r.body)["name"].get<std::string>();
    if (name == "two.md") return Reply::refusal(400, "No room.");
    return Reply::json(200, file_json(name, 1));
  });
  const auto three = picked.path() / "three.md";
  put_file(three, "3");
  // A refusal by the cloud doesn't end the batch: "three.md" is still sent after "two.md" failed.
  // The call answers the failure although two files were kept, and tells the window once.
  auto partly = state::upload_chosen_files(*state, {one, two, three});
  ASSERT_FALSE(partly);
  EXPECT_EQ(partly.error(), "No room.");
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/files"), 3u);
  EXPECT_TRUE(fs::exists(files() / "one.md"));
  EXPECT_FALSE(fs::exists(files() / "two.md"));
  EXPECT_TRUE(fs::exists(files() / "three.md"));
  EXPECT_EQ(window(), std::vector<std::string>{knowledge_told});
}

// A file the cloud no longer has still loses its local copy, with false as the answer. A link the
// cloud doesn't know keeps both its page and its row until a delete succeeds.
TEST_F(KnowledgeOps, DeletesAndWhatTheyTouch) {
  put_file(files() / "cv.pdf", "cv");
  server.on("DELETE", "/v1/orgs/o1/files", Reply::refusal(404, "No such file."));
  EXPECT_EQ(state::delete_knowledge_file(*state, "cv.pdf"), false);
  EXPECT_FALSE(fs::exists(files() / "cv.pdf"));
  const auto sent = server.requests().size();
  // A name that leads out of the folder is turned down before any request, yet the window is still
  // told, which makes the second message.
  EXPECT_EQ(state::delete_knowledge_file(*state, "../x.md"), false);
  EXPECT_EQ(server.requests().size(), sent);
  EXPECT_EQ(window().size(), 2u);

  knowledge::put_kept_link_first(store(), links::Link{"l1", "u", std::nullopt, "l1.md", 1, 1});
  put_file(links() / "l1.md", "page");
  server.once("DELETE", "/v1/orgs/o1/links/l1", Reply::refusal(404, "No such link."));
  EXPECT_EQ(state::delete_link_and_page(*state, "l1"), false);
  EXPECT_TRUE(fs::exists(links() / "l1.md"));
  EXPECT_EQ(knowledge::copy_kept_links(store()).size(), 1u);
  server.on("DELETE", "/v1/orgs/o1/links/l1", Reply::json(204, ""));
  EXPECT_EQ(state::delete_link_and_page(*state, "l1"), true);
  EXPECT_FALSE(fs::exists(links() / "l1.md"));
  EXPECT_TRUE(knowledge::copy_kept_links(store()).empty());
  EXPECT_EQ(window().size(), 4u);
}

// The cloud's "bio.md" isn't in the local folder at the start. The new text still has to step
// aside to "bio (2).md", so the cloud's files are taken into account before a name is chosen.
TEST_F(KnowledgeOps, AgentFilesAndLinksBringTheKnowledgeInStepFirst) {
  serve_kept({file_json("bio.md", 3)}, {});
  server.on("GET", "/v1/orgs/o1/files", data_reply("old"));
  auto kept = state::add_knowledge_file(*state, "bio.md", "new text");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(*kept, (knowledge::File{"bio (2).md", 8}));
  // The size is the bytes sent: "é" is two in UTF-8, whatever the server counts.
  serve("PUT", "/v1/orgs/o1/files", Reply::json(200, file_json("a.md", 1)));
  auto accented = state::add_knowledge_file(*state, "a.md", "\u00e9");
  ASSERT_TRUE(accented) << accented.error();
  EXPECT_EQ(*accented, (knowledge::File{"a.md", 2}));
  auto bad = state::add_knowledge_link(*state, "localhost:8080");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "\"localhost:8080\" is not a web address");
  auto none = state::refresh_knowledge_link(*state, "l9");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no link l9");
}

}  // namespace
}  // namespace plovern_lib
