// GitHub addresses read into folders, the import against a stand-in GitHub
// host serving archives built with libzip, the built-in skill and the
// sandbox settings.
#include "desktop/skills/github.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "desktop/skills/bundled.h"
#include "desktop/skills/sandbox.h"
#include "desktop/skills/test_skill_state.h"
#include "desktop/state/skills.h"
#include "plovern/build_settings.h"
#include "testing/dev_build.h"
#include "testing/text.h"

namespace plovern_lib::skills {
namespace {

namespace fs = std::filesystem;
using plovern_testing::Recorded;
using plovern_testing::Reply;

std::string folder_shown(std::string_view address) {
  const auto f = read_github_address(address);
  if (!f) return "none";
  return f->owner + "|" + f->repository + "|" + f->ref + "|" + f->folder + "|" + github_page_address(*f);
}

TEST(GithubAddress, ReadsTheBrowsersAddressesAndNothingElse) {
  // The host comes from the build settings, so the rows hold for whatever host the build names.
  const std::string h = build::github_web_host;
  // A ref is a single path part, so "tree/feature/x" reads as ref "feature" and folder "x", even
  // if a branch is called "feature/x". A "blob" address names a file, so its last part is dropped:
  // "blob/main/skills/x/SKILL.md" gives folder "skills/x", and "blob/main" with no file gives
  // none. Port, query and fragment fall away, "HEAD" is left out of the page address, and "%20"
  // comes back there as a plain space.
  const std::vector<std::pair<std::string, std::string>> address_rows = {
      {h + "/acme/app", "acme|app|HEAD||https://" + h + "/acme/app"},
      {"  https://www." + h + "/acme/app.git/  ", "acme|app|HEAD||https://" + h + "/acme/app"},
      {"https://" + h + "/acme/app.git.git", "acme|app|HEAD||https://" + h + "/acme/app"},
      {h + "/acme/app/tree/main/skills/x/", "acme|app|main|skills/x|https://" + h + "/acme/app/tree/main/skills/x"},
      {h + "/acme/app/blob/main/skills/x/SKILL.md", "acme|app|main|skills/x|https://" + h + "/acme/app/tree/main/skills/x"},
      {h + "/acme/app/tree/main", "acme|app|main||https://" + h + "/acme/app/tree/main"},
      {h + "/acme/app/tree/feature/x", "acme|app|feature|x|https://" + h + "/acme/app/tree/feature/x"},
      {h + "/acme/my%20app/tree/v1", "acme|my app|v1||https://" + h + "/acme/my app/tree/v1"},
      {"HTTP://" + h + ":8443/acme/app?x=1#y", "acme|app|HEAD||https://" + h + "/acme/app"},
      {h + "/acme/app/tree", "none"},
      {h + "/acme", "none"},
      {h + "/acme/app/issues/3", "none"},
      {h + "/acme/app/blob/main", "none"},
      {"gist." + h + "/acme/app", "none"},
      {"example.com/acme/app", "none"},
      {h + "/acme/%FF/tree/x", "none"},
      {"", "none"},
  };
  for (const auto& [address, expect] : address_rows) EXPECT_EQ(folder_shown(address), expect) << address;
  // The archive's first path part is dropped whatever it is called, then the rest must lie below
  // the folder as whole parts. "skills/xy/a" begins with the same letters as "skills/x" but is
  // another folder, and "README" has no top folder to drop.
  EXPECT_EQ(path_in_skill_folder("app-main/skills/x/SKILL.md", "skills/x"), "SKILL.md");
  EXPECT_EQ(path_in_skill_folder("app-main/skills/x", "skills/x"), std::nullopt);
  EXPECT_EQ(path_in_skill_folder("app-main/skills/xy/a", "skills/x"), std::nullopt);
  EXPECT_EQ(path_in_skill_folder("README", ""), std::nullopt);
  EXPECT_EQ(path_in_skill_folder("app-main/", ""), std::nullopt);
}

class GithubImport : public testing::SkillStateTest {
 protected:
  void SetUp() override {
    SkillStateTest::SetUp();
    PLOVERN_NEEDS_DEV_BUILD("a release build takes no GitHub address from the environment");
    ::setenv("PLOVERN_GITHUB_URL", github.url().c_str(), 1);
    // Copies the upload's request into the fixture, so a test can look at its target and body
    // after the import has returned.
    server.on("POST", testing::skills_org + "/skills", [this](const Recorded& r) {
      uploaded = r;
      return Reply::json(200, testing::skill_json("s.9", "x", "v9", true, "github"));
    });
  }
  void TearDown() override {
    ::unsetenv("PLOVERN_GITHUB_URL");
    SkillStateTest::TearDown();
  }
  // Folds both outcomes into one string: "skill " and the id on success, the bare error sentence
  // on failure.
  std::string imported(const std::string& address) {
    auto skill = state::skills::import_github_skill(*state, address);
    return skill ? "skill " + skill->id : skill.error();
  }
  plovern_testing::CloudServer github;
  Recorded uploaded;
};

TEST_F(GithubImport, UnpacksTheFolderOnlyAndPublishesItFromGithub) {
  using testing::unix_file;
  const std::string md = testing::skill_md("x");
  // Zip keeps a Unix mode in the upper 16 bits of an entry's attributes, hence the shift by 16:
  // 0120777 marks a symbolic link, 0100755 a regular file with its executable bits. The last entry
  // is made on a DOS host and has nothing in those upper bits, so it must arrive as a plain file
  // that is not executable.
  std::vector<testing::ZipEntry> entries = {
      unix_file("app-main/", ""),
      unix_file("app-main/README.md", "top"),
      unix_file("app-main/skills/x/", ""),
      unix_file("app-main/skills/x/SKILL.md", md),
      unix_file("app-main/skills/x/scripts/run.py", "print(1)", 0100755),
      unix_file("app-main/skills/x/.DS_Store", "junk"),
      {"app-main/skills/x/ln", "/etc/passwd", testing::unix_host, 0120777u << 16},
      {"app-main/skills/x/win.txt", "w", testing::dos_host, 0x20},
  };
  github.on("GET", "/acme/app/archive/main.zip", Reply::text(200, testing::skill_zip_of(entries), "application/zip"));
  const std::string h = build::github_web_host;
  EXPECT_EQ(imported(h + "/acme/app/tree/main/skills/x"), "skill s.9");
  // The sourceUrl is the folder's page address encoded as one query value, so its slashes arrive
  // as %2F and its colon as %3A.
  EXPECT_EQ(uploaded.target, testing::skills_org + "/skills?name=x&description=Reads%20PDFs%2E&source=github&sourceUrl=" +
                                 "https%3A%2F%2F" + cloud::encode_path_segment(h) +
                                 "%2Facme%2Fapp%2Ftree%2Fmain%2Fskills%2Fx&scripts=true");
  // The uploaded body is an archive again, with paths now relative to skills/x. The star shows
  // that run.py kept its executable flag; the top README, .DS_Store and the link "ln" must be
  // gone.
  const auto checked = check_skill_archive(uploaded.body);
  ASSERT_TRUE(checked) << checked.error();
  std::vector<std::string> paths;
  for (const auto& f : checked->files) paths.push_back(f.path + (f.executable ? "*" : ""));
  EXPECT_EQ(paths, (std::vector<std::string>{"SKILL.md", "scripts/run.py*", "win.txt"}));
  const auto sent = github.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The download goes to another host than the account's cloud, so the request must carry no
  // authorization header.
  EXPECT_EQ(sent[0].header("authorization"), std::nullopt);
  EXPECT_TRUE(sent[0].header("user-agent").value_or("").ends_with(" Plovern"));
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(GithubImport, EachFailureIsWrappedWithTheAddress) {
  const std::string h = build::github_web_host;
  const std::string a = h + "/acme/app";
  // An address that names no ref asks for the archive of "HEAD", hence HEAD.zip in these paths.
  github.on("GET", "/acme/gone/archive/HEAD.zip", Reply::refusal(404, "Not Found"));
  github.on("GET", "/acme/busy/archive/HEAD.zip", Reply::text(503, "busy"));
  github.on("GET", "/acme/text/archive/HEAD.zip", Reply::text(200, "not a zip"));
  // One byte over the cap, 104,857,601 bytes, is the smallest body that must be refused for its
  // size.
  github.on("GET", "/acme/big/archive/HEAD.zip",
            Reply::text(200, std::string(max_github_archive_bytes + 1, 'z'), "application/zip"));
  github.on("GET", "/acme/app/archive/HEAD.zip",
            Reply::text(200, testing::skill_zip_of({testing::unix_file("app-HEAD/README", "x")}), "application/zip"));
  std::vector<testing::ZipEntry> many;
  // 4001 folder entries are one more than the limit in the expected sentence. They hold no files,
  // so it is the entries that are counted, not the files.
  for (int i = 0; i < 4001; ++i) many.push_back(testing::unix_file("m-HEAD/d" + std::to_string(i) + "/", ""));
  github.on("GET", "/acme/many/archive/HEAD.zip", Reply::text(200, testing::skill_zip_of(many), "application/zip"));
  // The archive is sound but has nothing below skills/x, which gives another sentence than a
  // folder that has files and lacks SKILL.md, as /acme/app does.
  github.on("GET", "/acme/empty/archive/main.zip",
            Reply::text(200, testing::skill_zip_of({testing::unix_file("e-main/other/a", "x")}), "application/zip"));
  const std::vector<std::pair<std::string, std::string>> import_rows = {
      {h + "/acme", h + "/acme makes no skill: " + no_github_address(h + "/acme")},
      {h + "/acme/gone", h + "/acme/gone makes no skill: GitHub shows no https://" + h +
                             "/acme/gone: check the address, and that the repository is public"},
      {h + "/acme/busy", h + "/acme/busy makes no skill: GitHub answered 503 for https://" + h + "/acme/busy"},
      {h + "/acme/text", h + "/acme/text makes no skill: it is no zip: "},
      {h + "/acme/big", h + "/acme/big makes no skill: the repository is over 100 MB zipped: download the skill's "
                            "folder and upload it as a zip"},
      {a, a + " makes no skill: it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
      {h + "/acme/many", h + "/acme/many makes no skill: it lists over 4000 entries: no skill holds as many"},
      {h + "/acme/empty/tree/main/skills/x",
       h + "/acme/empty/tree/main/skills/x makes no skill: GitHub shows no files in https://" + h +
           "/acme/empty/tree/main/skills/x"},
  };
  // Only the beginning is compared, because the "it is no zip: " row ends where further detail
  // follows.
  for (const auto& [address, expect] : import_rows) EXPECT_TRUE(imported(address).starts_with(expect)) << imported(address);
  EXPECT_TRUE(window().empty());
  // No failure may get as far as publishing, so the cloud must have seen no POST.
  for (const auto& r : server.requests()) EXPECT_NE(r.method, "POST");
}

TEST(BundledGithubSkill, WrittenOnlyWhenItsBytesDiffer) {
  plovern_lib::testing::TestFolder folder;
  const auto place = folder.path() / ".bundled" / "github" / "SKILL.md";
  auto skill = write_bundled_github_skill(folder.path());
  ASSERT_TRUE(skill) << skill.error();
  EXPECT_EQ(skill->name, "github");
  EXPECT_EQ(skill->path, place);
  EXPECT_FALSE(skill->scripts);
  EXPECT_EQ(plovern_lib::testing::read_text(place), BUILTIN_GITHUB_SKILL);
  EXPECT_TRUE(BUILTIN_GITHUB_SKILL.ends_with("\n"));
  EXPECT_EQ(BUILTIN_GITHUB_SKILL.find('\r'), std::string_view::npos);
  // The inode number is noted before the second call, since a file swapped in by rename would have
  // a new one.
  struct stat before {};
  ::stat(place.c_str(), &before);
  ASSERT_TRUE(write_bundled_github_skill(folder.path()));
  struct stat same {};
  ::stat(place.c_str(), &same);
  EXPECT_EQ(same.st_ino, before.st_ino);  // the same bytes: nothing written
  // Changes the final newline to a space, so the length stays the same and only a comparison of
  // the bytes can tell the difference.
  std::string changed(BUILTIN_GITHUB_SKILL);
  changed.back() = ' ';
  std::ofstream(place, std::ios::binary | std::ios::trunc) << changed;
  ASSERT_TRUE(write_bundled_github_skill(folder.path()));
  EXPECT_EQ(plovern_lib::testing::read_text(place), BUILTIN_GITHUB_SKILL);
}

TEST(SandboxSettings, BuiltInTheirOrder) {
  // Reading is denied for the whole home folder, so the tool folders inside it have to be allowed
  // by name. The text starts with a comma because it is joined on after "/w".
  const std::string tools = R"(,"~/.local","~/Library/Python","~/.pyenv","~/.cache/uv","~/.nvm","~/.npm","~/.volta","~/.bun","~/.deno","~/.cargo","~/.rustup","~/.asdf"])";
  // The dump is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(build_sandbox_settings("/w", {}).dump(),
            R"({"sandbox":{"enabled":true,"autoAllowBashIfSandboxed":true,"allowUnsandboxedCommands":false,)"
            R"("failIfUnavailable":true,"network":{"allowedDomains":[],"strictAllowlist":true},)"
            R"("filesystem":{"allowWrite":["/w"],"denyWrite":[],"denyRead":["~/"],"allowRead":["/w")" + tools + "}}}");
  const auto two = build_sandbox_settings("/w", {"/a", "/b"});
  EXPECT_EQ(two["sandbox"]["filesystem"]["denyWrite"], nlohmann::ordered_json::parse(R"(["/a","/b"])"));
  // Two extra folders, the work folder and twelve tool folders make 15; the extra folders come
  // first, which puts "/w" at index 2.
  EXPECT_EQ(two["sandbox"]["filesystem"]["allowRead"].size(), 15u);
  EXPECT_EQ(two["sandbox"]["filesystem"]["allowRead"][2], "/w");
}

}  // namespace
}  // namespace plovern_lib::skills
