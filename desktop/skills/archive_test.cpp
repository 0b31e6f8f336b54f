// The skill archive as libzip reads it back, byte for byte where the format
// fixes it, and the scripts flag.
#include "desktop/skills/archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>

namespace plovern_lib::skills {
namespace {

// Walks from the highest byte down, so the bytes 21 00 read with width 2 give 0x0021. The cast to
// unsigned char stops bytes from 0x80 up from being sign-extended into the result.
std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

TEST(SkillArchiveWriter, LibzipReadsBackWhatTheFormatFixes) {
  // The three files cover plain text, a long executable that compresses well, and an empty file
  // whose name is beyond ASCII.
  const std::vector<PackedFile> files = {{"SKILL.md", "---\nname: a\n---\n", false},
                                         {"scripts/run.sh", std::string(5000, 'e'), true},
                                         {"\xC3\xA9t\xC3\xA9.txt", "", false}};
  const auto zipped = zip_skill_files(files);
  ASSERT_TRUE(zipped) << zipped.error();
  zip_error_t error;
  zip_error_init(&error);
  // The zero leaves the buffer with `zipped`, which is declared before the archive and so outlives
  // it.
  zip_source_t* source = zip_source_buffer_create(zipped->data(), zipped->size(), 0, &error);
  // ZIP_CHECKCONS makes libzip compare the local headers with the central directory, so a mismatch
  // between the two fails the open.
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  ASSERT_TRUE(archive);
  ASSERT_EQ(zip_get_num_entries(archive.get(), 0), 3);
  int length = -1;
  zip_get_archive_comment(archive.get(), &length, 0);
  EXPECT_EQ(length, 0);
  for (zip_uint64_t i = 0; i < 3; ++i) {
    const auto& file = files[i];
    // Raw encoding returns the stored name bytes without conversion, so they compare directly with
    // the path.
    EXPECT_STREQ(zip_get_name(archive.get(), i, ZIP_FL_ENC_RAW), file.path.c_str());
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive.get(), i, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    std::uint8_t host = 0;
    std::uint32_t attributes = 0;
    zip_file_get_external_attributes(archive.get(), i, 0, &host, &attributes);
    EXPECT_EQ(host, ZIP_OPSYS_UNIX);
    EXPECT_EQ(attributes >> 16, file.executable ? 0100755u : 0100644u) << file.path;
    std::string back(file.contents.size(), '\0');
    zip_file_t* entry = zip_fopen_index(archive.get(), i, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(zip_fread(entry, back.data(), back.size()), static_cast<zip_int64_t>(back.size()));
    zip_fclose(entry);
    EXPECT_EQ(back, file.contents);
  }
  // The local headers: flags (UTF-8 only beyond ASCII), the DOS time and
  // date of 1980-01-01 00:00:00, no extra field (so no ZIP64).
  std::size_t at = 0;
  for (const auto& file : files) {
    ASSERT_EQ(le(*zipped, at, 4), 0x04034b50u);
    EXPECT_EQ(le(*zipped, at + 6, 2), file.path == "\xC3\xA9t\xC3\xA9.txt" ? 0x0800u : 0u) << file.path;
    EXPECT_EQ(le(*zipped, at + 10, 2), 0u);
    EXPECT_EQ(le(*zipped, at + 12, 2), 0x0021u);
    EXPECT_EQ(le(*zipped, at + 28, 2), 0u);
    // Steps to the next local header: 30 fixed bytes, the name, then the compressed size read from
    // offset 18. For "SKILL.md" that is 38 plus its compressed size. A wrong size or a stray extra
    // field would make the next signature check fail.
    at += 30 + file.path.size() + le(*zipped, at + 18, 4);
  }
  EXPECT_EQ(le(*zipped, zipped->size() - 2, 2), 0u);  // no archive comment
}

TEST(SkillArchiveWriter, OneFolderZippedTwiceIsTheSameBytesAndChecksBack) {
  // The files are already in bytewise order, 'S' before 'a', because the check returns them sorted
  // and the last comparison is order-sensitive. That comparison covers the executable flag as
  // well, so the mode has to survive the round trip.
  const std::vector<PackedFile> files = {{"SKILL.md", "---\nname: pdf\ndescription: d\n---\n", false},
                                         {"a/b.py", "print(1)\n", true}};
  const auto one = zip_skill_files(files), two = zip_skill_files(files);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(*one, *two);
  const auto checked = check_skill_archive(*one);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked->files, files);
}

TEST(SkillScripts, WhichFilesMayRun) {
  // The near misses matter most: a file named just "scripts" lacks the slash, "Scripts/" differs
  // in case, "notes." has an empty extension, and in "a.py/readme" the text after the last dot is
  // "py/readme". Extensions, unlike the folder, match in either case.
  const std::vector<std::pair<PackedFile, bool>> script_rows = {
      {{"tools/run.PS1", "", false}, true},
      {{"scripts", "", false}, false},
      {{"Scripts/x.txt", "", false}, false},
      {{"scripts/x.txt", "", false}, true},
      {{"bin/tool", "", true}, true},
      {{"notes.", "", false}, false},
      {{"a.py/readme", "", false}, false},
      {{"x.EXE", "", false}, true},
      {{"README.md", "", false}, false},
  };
  for (const auto& [file, expect] : script_rows) {
    const PackedFile one[] = {file};
    EXPECT_EQ(skill_has_scripts(one), expect) << file.path;
  }
}

}  // namespace
}  // namespace plovern_lib::skills
