// The skills' operations where their faults lie: the local copy read without
// following links, the upload's query and size limit, telling an upload apart.
#include "desktop/state/skills.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "desktop/remote/skills.h"
#include "desktop/skills/archive.h"
#include "desktop/skills/test_skill_state.h"

namespace plovern_lib::state::skills {
namespace {

namespace fs = std::filesystem;
namespace sk = plovern_lib::skills;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// Every upload the tests make is answered here, whether it goes to /skills as a new skill or to
// the versions of s.1 as a new version of that one. The dot of the id s.1 appears as %2E in the
// path, so the handler has to be registered under the encoded form.
class SkillOperations : public sk::testing::SkillStateTest {
 protected:
  void SetUp() override {
    SkillStateTest::SetUp();
    for (const char* path : {"/skills", "/skills/s%2E1/versions"})
      server.on("POST", sk::testing::skills_org + path, [this](const Recorded& r) {
        posted = r;
        return Reply::json(200, pdf_json);
      });
  }
  // Folds text and failure into one string, so a single EXPECT_EQ can check either; the "error: "
  // prefix keeps a refusal from passing for a file's content.
  std::string read(std::string_view name, std::string_view path) {
    auto text = open_skill_file(*state, name, path);
    return text ? *text : "error: " + text.error();
  }
  // The latest upload only: each one answered overwrites it.
  Recorded posted;
};

TEST_F(SkillOperations, TheLocalCopyIsReadFirstAndNeverThroughALink) {
  const fs::path pdf = store->folder / "pdf";
  fs::create_directories(pdf / "ref");
  std::ofstream(pdf / "ref" / "notes.md") << "local notes";
  // 262,145 bytes, one over the limit; exact.md below has exactly 262,144 and must still be read
  // whole.
  std::ofstream(pdf / "big.md") << std::string(max_skill_file_text + 1, 'b');
  std::ofstream(pdf / "exact.md") << std::string(max_skill_file_text, 'e');
  // Neither 0xFF nor 0xFE can occur in valid UTF-8, so this file cannot be taken for text.
  std::ofstream(pdf / "bin") << "\xFF\xFE";
  // Lies outside the skill's folder and is reached by two links: ln.md is itself a link to it,
  // while up links the directory above, so the link sits in the middle of the path up/secret.
  std::ofstream(data.path() / "secret") << "outside";
  fs::create_symlink(data.path() / "secret", pdf / "ln.md");
  fs::create_directory_symlink(data.path(), pdf / "up");
  const auto before = server.requests().size();
  EXPECT_EQ(read("pdf", "ref/notes.md"), "local notes");
  EXPECT_EQ(read("pdf", "exact.md").size(), max_skill_file_text);
  EXPECT_EQ(read("pdf", "big.md"), "error: big.md is over 256 KB: read it from the skill's folder, a part at a time");
  EXPECT_EQ(read("pdf", "bin"), "error: bin is not text");
  // All four reads were settled from the local copy. The two refusals are final as well: a file
  // too long or not text is not asked of the server instead.
  EXPECT_EQ(sent_since(before).size(), 0u);
  // Links are not followed: the file is looked for in the stored version.
  EXPECT_EQ(read("pdf", "ln.md"), "error: pdf holds no ln.md");
  EXPECT_EQ(read("pdf", "up/secret"), "error: pdf holds no up/secret");
  EXPECT_EQ(read("..", "secret"), "error: The org has no skill called ..");
  EXPECT_EQ(read("pdf", "../secret"), "error: ../secret is no path inside the skill");
}

TEST_F(SkillOperations, AVersionGoneAfterTheListingAsksToTryAgain) {
  // Listed with version v1, which is no longer there when it is fetched.
  server.once("GET", sk::testing::skills_org + "/skills/s%2E1/versions/v1",
              Reply::refusal(404, "No such version."));
  const auto before = server.requests().size();
  // The new text has complete frontmatter with the skill's own name, so the refusal comes from the
  // missing version and not from the text.
  auto replaced = replace_skill_text(*state, "pdf", "---\nname: pdf\ndescription: d\n---\nbody\n");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "pdf changed meanwhile: try again");
  // The list ends with the failed GET: no new version is posted once the current one cannot be
  // read.
  EXPECT_EQ(sent_since(before),
            (std::vector<std::string>{"GET " + sk::testing::skills_org + "/skills",
                                      "GET " + sk::testing::skills_org + "/skills/s%2E1/versions/v1"}));
}

TEST_F(SkillOperations, TheUploadQueryLeavesOutWhatIsAbsent) {
  // The two nullopt fields are the licence and the compatibility, set further down. Absent ones
  // leave no empty parameter behind, whereas scripts is sent even when false.
  remote::SkillUpload upload{"/skills", {"a", "x & y? z", std::nullopt, std::nullopt}, Source::written,
                             std::nullopt, false, ""};
  // The description's & and ? must be escaped: a bare & would end the value and start another
  // parameter.
  EXPECT_EQ(remote::skill_upload_target(upload), "/skills?name=a&description=x%20%26%20y%3F%20z&source=written&scripts=false");
  upload.front.license = "MIT";
  upload.front.compatibility = "Python 3";
  upload.source = Source::github;
  upload.source_url = "https://h/a";
  upload.scripts = true;
  EXPECT_EQ(remote::skill_upload_target(upload),
            "/skills?name=a&description=x%20%26%20y%3F%20z&license=MIT&compatibility=Python%203&source=github"
            "&sourceUrl=https%3A%2F%2Fh%2Fa&scripts=true");
}

TEST_F(SkillOperations, TwentyMegabytesZippedIsSentAndOneByteMoreIsNot) {
  // The fixed seed gives the same bytes on every run. Random bytes barely compress, so the zipped
  // size follows the input size closely enough to steer it.
  std::mt19937 random(7);
  std::string noise(sk::max_zipped_skill_bytes, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  const std::string md = sk::testing::skill_md("pdf");
  auto folder_of = [&](std::size_t size) {
    return sk::check_skill_folder({{"SKILL.md", md, false}, {"noise.bin", noise.substr(0, size), false}});
  };
  // Deflate stores noise with a fixed overhead per block: find the size that
  // zips to exactly 20 MB.
  std::size_t size = sk::max_zipped_skill_bytes - 200;
  // Each pass adds what is still missing: a zip 50 bytes short makes size grow by 50. If a pass
  // overshoots, the unsigned difference wraps round and the addition lowers size by the excess.
  for (int i = 0; i < 4; ++i) {
    const auto zipped = sk::zip_skill_files(folder_of(size)->files);
    size += sk::max_zipped_skill_bytes - zipped->size();
  }
  // The two sends below test the limit only if this size lands on it exactly, so the test stops
  // here otherwise.
  ASSERT_EQ(sk::zip_skill_files(folder_of(size)->files)->size(), sk::max_zipped_skill_bytes);
  const auto session = *cloud::require_org_session(cloud);
  EXPECT_TRUE(send_skill_zip(session, *folder_of(size), nullptr, Source::upload, std::nullopt));
  EXPECT_EQ(posted.body.size(), sk::max_zipped_skill_bytes);
  const auto before = server.requests().size();
  // One more byte of noise puts the zip over the limit. The refusal comes before any request, as
  // the unchanged count shows.
  EXPECT_EQ(send_skill_zip(session, *folder_of(size + 1), nullptr, Source::upload, std::nullopt),
            Result<Skill>(std::unexpect, "pdf is over 20 MB zipped: a skill holds at most that"));
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SkillOperations, AnUploadIsToldApartByItsNameThenItsFirstBytes) {
  const std::string zip = sk::testing::skill_archive("pdf");
  // A zip with no entries is just its end record: the 4-byte signature and 18 more bytes, 22 in
  // all.
  const std::string empty_zip("PK\x05\x06" + std::string(18, '\0'));
  // Name, bytes, then the id or the error expected. The first row is taken as a zip by its bytes
  // despite .txt; in the second the .MD ending wins, so the same zip is read as a SKILL.md and
  // refused as no text.
  const std::vector<std::tuple<std::string, std::string, std::string>> upload_rows = {
      {"skill.txt", zip, "s.1"},
      {"Notes.MD", zip, "Notes.MD makes no skill: its SKILL.md is not text (UTF-8)"},
      {"SKILL.markdown", sk::testing::skill_md("pdf"), "s.1"},
      {"skill.zip", "PK\x03", "skill.zip is no skill: Plovern takes a skill as a .zip or .skill of its folder, or its SKILL.md"},
      {"empty.zip", empty_zip, "empty.zip is no skill: Plovern takes a skill as a .zip or .skill of its folder, or its SKILL.md"},
      {"a.skill", sk::testing::skill_zip_of({sk::testing::unix_file("x", "")}),
       "a.skill makes no skill: it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
  };
  for (const auto& [name, bytes, expect] : upload_rows) {
    auto skill = unpack_skill_upload(*state, name, bytes);
    EXPECT_EQ(skill ? skill->id : skill.error(), expect) << name;
  }
  // Left by the SKILL.markdown row, the last one that was accepted. It went to the versions of s.1
  // because the organisation already has a skill named pdf.
  EXPECT_EQ(posted.target, sk::testing::skills_org + "/skills/s%2E1/versions?name=pdf&description=Reads%20PDFs%2E&source=upload&scripts=false");
}

}  // namespace
}  // namespace plovern_lib::state::skills
