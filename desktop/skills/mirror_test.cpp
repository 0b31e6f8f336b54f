// Mirror passes against the stand-in cloud in a temporary folder: what is
// downloaded, in which groups, what stays, what goes, and the versions file.
#include "desktop/skills/mirror.h"

#include <gtest/gtest.h>

#include <thread>

#include "desktop/cloud/test_fixture.h"
#include "desktop/skills/prompt_section.h"
#include "desktop/skills/test_skills.h"
#include "testing/test_folder.h"
#include "testing/text.h"

namespace plovern_lib::skills {
namespace {

namespace fs = std::filesystem;
using plovern_testing::Reply;
using testing::skill_archive;
using testing::skill_json;
using testing::skills_json;

const std::string mirror_org = "/v1/orgs/org%201";

class SkillsMirror : public cloud::CloudTest {
 protected:
  void list(const std::vector<std::string>& skills) { server.on("GET", mirror_org + "/skills", Reply::json(200, skills_json(skills))); }
  void version(const std::string& id, const std::string& v, Reply reply) {
    server.on("GET", mirror_org + "/skills/" + id + "/versions/" + v, std::move(reply));
  }
  static Reply zip(const std::string& bytes) { return Reply::text(200, bytes, "application/zip"); }
  // Each comparison adds 0 or 1, and requests for the list have no "/versions/" in their path, so
  // only archive requests are counted.
  std::size_t downloads() const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path().find("/versions/") != std::string::npos;
    return n;
  }
  std::string versions_text() const { return plovern_lib::testing::read_text(store.folder / ".versions.json"); }
  bool has(const std::string& name) const { return fs::is_directory(store.folder / name); }

  // Declared before the store, because members are set up in order and the store's paths are built
  // from this folder.
  plovern_lib::testing::TestFolder data;
  SkillsStore store{data.path() / "skills", data.path() / "scratch"};
  // The mirror folder must exist beforehand: listing its entries fails the pass when it can't be
  // opened.
  void SetUp() override { fs::create_directories(store.folder); }
};

TEST_F(SkillsMirror, BringsTheFolderUpToDateAndKeepsWhatItMustKeep) {
  // Before: a stale folder, a turned-off skill's folder, dot-folders, a plain
  // file, a dangling link, a link to a folder under no skill's name.
  for (const char* folder : {"gone", "off", ".bundled/github", ".partial", ".cache"})
    fs::create_directories(store.folder / folder);
  fs::create_directories(data.path() / "elsewhere" / "target");
  std::ofstream(store.folder / "plain.txt") << "x";
  fs::create_directory_symlink(store.folder / "nowhere", store.folder / "dangling");
  fs::create_directory_symlink(data.path() / "elsewhere" / "target", store.folder / "linked");
  fs::create_directories(store.folder / "kept");
  std::ofstream(store.folder / "kept" / "SKILL.md") << "old";
  // Both recorded versions differ from the ones listed below, k1 against k2 and b0 against b1, so
  // both skills are due for download.
  std::ofstream(store.folder / ".versions.json") << R"({"kept":"k1","broken":"b0"})";
  fs::create_directories(store.folder / "broken");

  // "off" is turned off, and ".." and "a/b" are no valid skill names, which leaves alpha, kept and
  // broken to be asked for.
  list({skill_json("s1", "alpha", "a1"), skill_json("s2", "kept", "k2"), skill_json("s3", "off", "o1", false),
        skill_json("s4", "broken", "b1"), skill_json("s5", "..", "x1"), skill_json("s6", "a/b", "x1")});
  version("s1", "a1", zip(skill_archive("alpha")));
  version("s2", "k2", Reply::refusal(404, "no such version"));
  // A proper zip without a SKILL.md: the download succeeds and the check of its contents fails.
  version("s4", "b1", zip(testing::skill_zip_of({testing::unix_file("README", "no skill")})));

  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  EXPECT_EQ(plovern_lib::testing::read_text(store.folder / "alpha" / "ref" / "notes.md"), "notes");
  EXPECT_EQ(plovern_lib::testing::read_text(store.folder / "kept" / "SKILL.md"), "old");  // 404: left as it was
  EXPECT_FALSE(has("broken"));                                                            // failed its check
  EXPECT_FALSE(has("gone"));
  EXPECT_FALSE(has("off"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(store.folder / "linked")));
  EXPECT_TRUE(fs::is_directory(data.path() / "elsewhere" / "target"));  // the link went, not its target
  for (const char* kept : {".bundled/github", ".partial", ".cache"}) EXPECT_TRUE(has(kept)) << kept;
  EXPECT_TRUE(fs::exists(store.folder / "plain.txt"));
  EXPECT_TRUE(fs::is_symlink(store.folder / "dangling"));
  // "kept" stays at k1 because its new version was never unpacked, and "broken" has lost its
  // record along with its folder.
  EXPECT_EQ(versions_text(), "{\n  \"alpha\": \"a1\",\n  \"kept\": \"k1\"\n}");
  EXPECT_EQ(downloads(), 3u);  // the odd names neither downloaded nor used as paths
  // The list is stored as the server sent it, with the skill that is off and the two odd names;
  // the prompt section below offers just the two skills that have a folder.
  EXPECT_EQ(store.listed().size(), 6u);

  const auto section = skills_prompt_section(store);
  ASSERT_EQ(section.entries.size(), 2u);
  EXPECT_EQ(section.entries[0].name, "alpha");
  EXPECT_EQ(section.entries[0].path, store.folder / "alpha" / "SKILL.md");
  EXPECT_FALSE(section.scratch);

  // A second pass downloads nothing that is in place.
  const auto before = server.requests().size();
  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  // The list, kept's version again (its 404) and broken's (it failed its check).
  EXPECT_EQ(server.requests_since(before).size(), 3u);
}

// Skill 5 is refused once, in the second group of the first pass. The second pass meets no refusal
// and has to finish the work.
TEST_F(SkillsMirror, DownloadsInGroupsOfFourAndAFailureKeepsTheVersionsFile) {
  std::vector<std::string> skills;
  for (int i = 0; i < 9; ++i) {
    const std::string id = "s" + std::to_string(i), name = "skill-" + std::to_string(i);
    skills.push_back(skill_json(id, name, "v1"));
    version(id, "v1", zip(skill_archive(name)));
    // Overrides one answer only, so the next request for the same version gets the zip set just
    // above.
    if (i == 5) server.once("GET", mirror_org + "/skills/s5/versions/v1", Reply::refusal(403, "not yours"));
  }
  list(skills);
  std::ofstream(store.folder / ".versions.json") << R"({"skill-0": 3})";  // no string: counts as empty
  EXPECT_EQ(mirror_org_skills(store, session()), Result<void>(std::unexpect, "not yours"));
  // Skills 0 to 3 were unpacked before the second group was requested. The refusal of 5 fails its
  // whole group, so 4, 6 and 7 are not unpacked either, and 8 is never requested.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(has("skill-" + std::to_string(i))) << i;
  for (int i = 4; i < 9; ++i) EXPECT_FALSE(has("skill-" + std::to_string(i))) << i;
  // An upper bound and not an exact count, as a failure may stop others of its group before they
  // have sent their request.
  EXPECT_LE(downloads(), 8u);
  // The old text is still there byte for byte, though four folders were unpacked: versions are
  // written only by a pass that gets to its end.
  EXPECT_EQ(versions_text(), R"({"skill-0": 3})");
  EXPECT_TRUE(store.listed().empty());

  const auto before = server.requests().size();
  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(has("skill-" + std::to_string(i))) << i;
  // Nothing was recorded, so all nine again: groups of four, four and one.
  EXPECT_EQ(server.requests_since(before).size(), 10u);
  EXPECT_EQ(store.listed().size(), 9u);
}

// An empty list is a valid answer and not a failure, so every folder without a leading dot goes
// and the versions file becomes the short form "{}".
TEST_F(SkillsMirror, AnEmptyOrganisationLeavesOnlyTheDotFolders) {
  for (const char* folder : {"a", "b", ".bundled", ".partial"}) fs::create_directories(store.folder / folder);
  list({});
  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  EXPECT_FALSE(has("a"));
  EXPECT_FALSE(has("b"));
  EXPECT_TRUE(has(".bundled"));
  EXPECT_TRUE(has(".partial"));
  EXPECT_EQ(versions_text(), "{}");
}

// After the first pass both versions are on record and still current, so only the look at the
// folders themselves can bring about the second download.
TEST_F(SkillsMirror, AMissingFolderOrAFileInItsPlaceIsDownloadedAgain) {
  list({skill_json("s1", "alpha", "a1"), skill_json("s2", "beta", "b1")});
  version("s1", "a1", zip(skill_archive("alpha")));
  version("s2", "b1", zip(skill_archive("beta")));
  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  fs::remove_all(store.folder / "alpha");
  fs::remove_all(store.folder / "beta");
  // A plain file now has the skill's name; it must be cleared away before the unpacked folder can
  // be renamed into its place.
  std::ofstream(store.folder / "beta") << "a file";
  const auto before = server.requests().size();
  ASSERT_EQ(mirror_org_skills(store, session()), Result<void>());
  // One request for the list and one for each of the two archives.
  EXPECT_EQ(server.requests_since(before).size(), 3u);
  EXPECT_TRUE(has("alpha"));
  EXPECT_TRUE(has("beta"));
}

TEST_F(SkillsMirror, PassesRunOneAfterTheOtherAndAStoppedWaiterSendsNothing) {
  list({skill_json("s1", "alpha", "a1")});
  // The held reply keeps the first pass inside its download, and so inside the lock, until
  // release_held is called.
  Reply held = zip(skill_archive("alpha"));
  held.hold = true;
  version("s1", "a1", held);
  std::jthread first([&] { EXPECT_EQ(mirror_org_skills(store, session()), Result<void>()); });
  // The second request is the archive's, so by then the first pass has its list and is waiting for
  // the download.
  ASSERT_TRUE(server.wait_for_requests(2, std::chrono::seconds(60)));
  ASSERT_TRUE(store.mirror_lock.held("mirror"));

  // The token is stopped before the call, so the pass fails at the lock; the count staying at 2
  // shows that it did not even ask for the list.
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(mirror_org_skills(store, session(), stopped.get_token()));
  EXPECT_EQ(server.requests().size(), 2u);

  // The second pass lists only once the first has written its versions file.
  bool written_first = false;
  // The first pass already has its list, so this single answer goes to the second one. The handler
  // notes whether the versions file exists at the moment the second list is requested.
  server.once("GET", mirror_org + "/skills", [&](const plovern_testing::Recorded&) {
    written_first = fs::exists(store.folder / ".versions.json");
    return Reply::json(200, skills_json({skill_json("s1", "alpha", "a1")}));
  });
  std::jthread second([&] { EXPECT_EQ(mirror_org_skills(store, session()), Result<void>()); });
  server.release_held();
  // Both threads are joined before the flag is read, since the handler sets it while the second
  // pass runs.
  first.join();
  second.join();
  EXPECT_TRUE(written_first);
  // The second pass finds a1 recorded and the folder in place, so the only download is the first
  // pass's.
  EXPECT_EQ(downloads(), 1u);
}

TEST(SkillsVersionsFile, ReadsOnlyAnObjectOfStrings) {
  plovern_lib::testing::TestFolder folder;
  // White space around the object is accepted and the last of two equal keys wins, but text after
  // the object spoils the whole file. The last row shows that an escaped letter and its raw UTF-8
  // bytes read as the same string.
  const std::vector<std::pair<std::string, MirroredVersions>> file_rows = {
      {" {\"a\": \"1\", \"a\": \"2\"}\r\n", {{"a", "2"}}},
      {"{\"a\": 1}", {}},
      {"[]", {}},
      {"{} x", {}},
      {"\xEF\xBB\xBF{\"a\":\"1\"}", {}},
      {"{\"\xC3\xA9\": \"\\u00e9\"}", {{"\xC3\xA9", "\xC3\xA9"}}},
  };
  for (const auto& [text, expect] : file_rows) {
    std::ofstream(folder.path() / ".versions.json", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(read_versions_file(folder.path()), expect) << text;
  }
  // Letters outside ASCII are written as they are, and only the quote inside the value is escaped.
  EXPECT_EQ(versions_file_text({{"\xC3\xA9", "q\"1"}}), "{\n  \"\xC3\xA9\": \"q\\\"1\"\n}");
}

}  // namespace
}  // namespace plovern_lib::skills
