// The folder and archive checks on archives built with libzip: the top, the
// clutter, links, the executable rule per host, and every limit.
#include "desktop/skills/checks.h"

#include <gtest/gtest.h>

#include "desktop/skills/test_zips.h"
#include "testing/text.h"

namespace plovern_lib::skills {
namespace {

using namespace std::string_literals;

// "path" or "path*" (executable) joined by ",", or the error.
std::string checked_files(const Result<CheckedSkill>& r) {
  // Flattens the result into one string, so a table row can state the files, their order, their
  // flags or the exact error in a single comparison.
  if (!r) return "error: " + r.error();
  std::string out;
  for (const auto& file : r->files) out += (out.empty() ? "" : ",") + file.path + (file.executable ? "*" : "");
  return out;
}

// Names are numbered from 0: folder "d", suffix "/" gives "d0/", "d1/" and so on, which are folder
// entries. With an empty suffix they are files of one byte each.
std::vector<testing::ZipEntry> many(const std::string& folder, std::size_t count, const std::string& suffix) {
  std::vector<testing::ZipEntry> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(testing::unix_file(folder + std::to_string(i) + suffix, "x"));
  return out;
}

TEST(SkillArchiveCheck, TopClutterLinksHostsNamesAndLimits) {
  using testing::unix_file;
  using testing::ZipEntry;
  // One valid document shared by the rows, so that a failing row fails for the reason it names and
  // not for its front matter.
  const std::string md = testing::skill_md();
  struct Row {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string expect;
  };
  // Puts a valid SKILL.md at the root, after the row's own entries. It still comes first in most
  // expected lists because they are sorted bytewise and capitals precede small letters.
  auto with = [&](std::vector<ZipEntry> entries) {
    entries.push_back(unix_file("SKILL.md", md));
    return entries;
  };
  // Rows with `with` have an empty top, so their paths are tested as written; rows under "pdf/"
  // also show the top being stripped. The 1025-byte path is 1021 letters plus four slashes, spaced
  // so that each part stays under 255 bytes and only the path limit can refuse it. In the "twice"
  // row the two names differ in the archive and become equal once the backslash is turned into a
  // slash.
  const std::vector<Row> archive_rows = {
      {"one top folder", {unix_file("pdf/", ""), unix_file("pdf/SKILL.md", md), unix_file("pdf/a/b.txt", "b")},
       "SKILL.md,a/b.txt"},
      {"at the root", {unix_file("SKILL.md", md), unix_file("x/y", "")}, "SKILL.md,x/y"},
      {"macOS clutter",
       {unix_file("pdf/SKILL.md", md), unix_file("__MACOSX/pdf/._SKILL.md", "junk"), unix_file("pdf/._a", ""),
        unix_file("pdf/.DS_Store", ""), unix_file("pdf/.git/config", ""), unix_file("pdf/a", "")},
       "SKILL.md,a"},
      {"two skills", {unix_file("b/SKILL.md", md), unix_file("a/SKILL.md", md)},
       "error: it holds 2 skills (a/, b/): add one at a time"},
      {"a nested SKILL.md stays a file", {unix_file("pdf/SKILL.md", md), unix_file("pdf/ex/SKILL.md", "x")},
       "SKILL.md,ex/SKILL.md"},
      {"no SKILL.md", {unix_file("a.txt", "")},
       "error: it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
      {"backslashes", {unix_file("pdf\\SKILL.md", md), unix_file("pdf\\s\\t.txt", "")}, "SKILL.md,s/t.txt"},
      {"a link is skipped", with({{"ln", "/etc/passwd", testing::unix_host, 0120777u << 16}}), "SKILL.md"},
      {"executable on Unix", with({unix_file("run.py", "", 0100755), unix_file("x.py", "", 0100700)}),
       "SKILL.md,run.py*,x.py*"},
      {"host 0 files", with({{"a.bat", "", testing::dos_host, 0x20}, {"odd", "", testing::dos_host, 0x10}}),
       "SKILL.md,a.bat,odd*"},
      {"other hosts and zero attributes",
       with({{"m", "", 19, 0100755u << 16}, {"z", "", testing::unix_host, 0}}), "SKILL.md,m,z"},
      {"Windows names", with({unix_file("docs/con.txt", "")}), "error: docs/con.txt is a name Windows refuses"},
      {"aux", with({unix_file("aux", "")}), "error: aux is a name Windows refuses"},
      {"LPT1.md", with({unix_file("LPT1.md", "")}), "error: LPT1.md is a name Windows refuses"},
      {"a final full stop", with({unix_file("a/b.", "")}), "error: a/b. is a name Windows refuses"},
      {"a final space", with({unix_file("b ", "")}), "error: b  is a name Windows refuses"},
      {"com0 and lpt10", with({unix_file("com0", ""), unix_file("lpt10.txt", "")}), "SKILL.md,com0,lpt10.txt"},
      {"a refused character", with({unix_file("a:b", "")}), "error: a:b has a character no file name may have"},
      {"a control character", with({unix_file("a\x7F", "")}), "error: a\x7F has a character no file name may have"},
      {"leaving the root is dropped", {unix_file("pdf/SKILL.md", md), unix_file("../x", "")}, "SKILL.md"},
      {"a .. inside", {unix_file("pdf/SKILL.md", md), unix_file("pdf/a/../b", "")},
       "error: a/../b is no path inside the skill"},
      {"twice", with({unix_file("a/x", ""), unix_file("a\\x", "")}), "error: it holds a/x twice"},
      {"a name of 256 bytes", with({unix_file(std::string(256, 'n'), "")}),
       "error: a name in " + std::string(256, 'n') + " is over 255 bytes"},
      {"a path of 1025 bytes", with({unix_file(std::string(1025 - 4, 'n').insert(200, "/").insert(400, "/").insert(600, "/").insert(800, "/"), "")}),
       "error: a skill's file path is at most 1024 bytes"},
      {"UTF-16 SKILL.md", {unix_file("SKILL.md", "\xFF\xFE-\0-\0-\0\n\0"s)}, "error: its SKILL.md is not text (UTF-8)"},
      {"front matter sentence", {unix_file("SKILL.md", "no")},
       "error: SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
  };
  // Goes through the real archive route, so each row tests the unpacking and the folder check
  // together.
  for (const auto& row : archive_rows)
    EXPECT_EQ(checked_files(check_skill_archive(testing::skill_zip_of(row.entries))), row.expect) << row.what;
}

TEST(SkillArchiveCheck, CountsEntriesFilesAndBytesAtTheirLimits) {
  using testing::unix_file;
  const std::string md = testing::skill_md();
  // The added SKILL.md counts towards every limit, which is why the numbers below are one short of
  // the limits they reach.
  auto skill_of = [&](std::vector<testing::ZipEntry> entries) {
    entries.push_back(unix_file("SKILL.md", md));
    return checked_files(check_skill_archive(testing::skill_zip_of(entries)));
  };
  // 999 files and SKILL.md make exactly 1000, which passes. Eleven characters of the list are
  // enough to tell success from an error.
  EXPECT_EQ(skill_of(many("f", 999, "")).substr(0, 11), "SKILL.md,f0");
  EXPECT_EQ(skill_of(many("f", 1000, "")), "error: it holds 1001 files: a skill holds at most 1000");
  // 3999 folders and SKILL.md are 4000 entries, the most allowed. The folders are counted but not
  // kept, so the file limit isn't touched; one folder more trips the entry limit.
  EXPECT_EQ(skill_of(many("d", 3999, "/")), "SKILL.md");
  EXPECT_EQ(skill_of(many("d", 4000, "/")), "error: it lists over 4000 entries: no skill holds as many");
  // What SKILL.md leaves of the byte limit, so that "big" at this size fills it exactly.
  const std::size_t room = max_skill_bytes - md.size();
  EXPECT_EQ(skill_of({unix_file("big", std::string(room, '\0'))}), "SKILL.md,big");
  // The sum is room - 10 + 11 plus SKILL.md, one byte over the limit. No entry is too large by
  // itself: the overflow shows only when SKILL.md, the last entry, is read, so this tests the
  // running total.
  EXPECT_EQ(skill_of({unix_file("big", std::string(room - 10, '\0')), unix_file("more", std::string(11, '\0'))}),
            "error: its files unpack to over 50 MB: a skill holds at most that");
  // Only the start is compared, as the rest of the sentence is libzip's own wording.
  EXPECT_TRUE(check_skill_archive("not a zip").error().starts_with("it is no zip: "));
}

TEST(SkillFolderCheck, SortsKeepsFlagsAndHoldsTheByteLimitOverFiles) {
  // Given out of order and with one file beside the top. 'B' < 'S' < 'z' bytewise, so a capital B
  // even precedes SKILL.md, and "elsewhere/x" drops out.
  std::vector<PackedFile> files = {{"top/z", "z", true}, {"top/SKILL.md", testing::skill_md(), false},
                                   {"top/B", "b", false}, {"elsewhere/x", "x", false}};
  const auto checked = check_skill_folder(files);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked_files(checked), "B,SKILL.md,z*");
  EXPECT_EQ(checked->document.front.name, "pdf");
  // "a" alone fills the limit and SKILL.md pushes the total over it. No unpacking is involved
  // here, so the folder check's own sum has to catch it, with a message of its own.
  files = {{"SKILL.md", testing::skill_md(), false}, {"a", std::string(max_skill_bytes, 'a'), false}};
  EXPECT_EQ(checked_files(check_skill_folder(files)), "error: its files hold over 50 MB: a skill holds at most that");
  // Here SKILL.md is a folder's name and not the last part of the path, so it doesn't mark a top.
  EXPECT_EQ(checked_files(check_skill_folder({{"a/SKILL.md/x", "", false}})),
            "error: it holds no SKILL.md: a skill is a folder with a SKILL.md at its top");
}

TEST(SkillFileName, EachRule) {
  // An empty second value means the name is accepted. The empty path gives one empty part, and its
  // message starts with a blank where the path would stand. The name of 1024 bytes is just within
  // the path limit, so it is the limit on a single part that refuses it.
  const std::vector<std::pair<std::string, std::string>> name_rows = {
      {"scripts/run.py", ""},
      {"", " is no path inside the skill"},
      {"/a", "/a is no path inside the skill"},
      {"a//b", "a//b is no path inside the skill"},
      {"./a", "./a is no path inside the skill"},
      {"a/|", "a/| has a character no file name may have"},
      {"NUL.tar.gz", "NUL.tar.gz is a name Windows refuses"},
      {"com9", "com9 is a name Windows refuses"},
      {std::string(1024, 'a'), "a name in " + std::string(1024, 'a') + " is over 255 bytes"},
  };
  for (const auto& [path, expect] : name_rows) {
    const auto r = check_file_name(path);
    EXPECT_EQ(r ? std::string() : r.error(), expect) << path;
  }
  EXPECT_TRUE(is_clutter_path("a/._x"));
  // Clutter is judged part by part: "_x" doesn't start with "._", and a lone "." is too short to
  // match, although "._" would. In the same way ".gitignore" only begins like ".git", which must
  // match whole.
  EXPECT_FALSE(is_clutter_path("a/_x/."));
  EXPECT_FALSE(is_clutter_path(".gitignore"));
}

}  // namespace
}  // namespace plovern_lib::skills
