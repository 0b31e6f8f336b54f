/*
 * Checks the listing and reading of knowledge files on real folders, with links and odd names
 * among them.
 */
#include "desktop/backup/moved_files.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace plovern_lib::backup {
namespace {

using plovern_lib::testing::TestFolder;

TEST(MovedFiles, OnlyPlainFilesAreListedInByteOrder) {
  TestFolder dir;
  auto knowledge = dir.path() / "knowledge";
  auto listed = list_moved_files(knowledge);
  ASSERT_TRUE(listed) << listed.error();
  // Neither "knowledge" nor "files" exists yet, and that is an empty list, not an error.
  EXPECT_TRUE(listed->empty()) << "a missing folder has no files";

  auto files = knowledge / "files";
  std::filesystem::create_directories(files / "sub");
  std::ofstream(files / "b") << "bb";
  std::ofstream(files / "a.md") << "a";
  std::ofstream(files / "a") << "";
  std::ofstream(files / "Z") << "z";
  std::ofstream(files / ".hidden") << "h";
  std::ofstream(files / "sub" / "inner") << "i";
  // The byte 0xFF never occurs in UTF-8, so this name could not be sent as JSON text.
  std::ofstream(files / std::string("bad\xff")) << "x";
  std::ofstream(dir.path() / "outside") << "secret";
  std::filesystem::create_symlink(dir.path() / "outside", files / "link");
  listed = list_moved_files(knowledge);
  ASSERT_TRUE(listed) << listed.error();
  // Byte order puts capitals first (Z is 0x5A, a is 0x61) and a name before its own extensions.
  EXPECT_EQ(*listed, (std::vector<MovedFile>{{"Z", 1}, {"a", 0}, {"a.md", 1}, {"b", 2}}));

  auto read = read_moved_files(knowledge, {"a.md", "b"});
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->rows.size(), 2u);
  EXPECT_EQ(read->rows[1].key, "b");
  EXPECT_EQ(read->rows[1].record.dump(), R"({"name":"b","data":"YmI="})");
  // The size is added up without dumping the record, so it is compared with a real dump.
  EXPECT_EQ(read->rows[1].size, read->rows[1].record.dump().size());
  EXPECT_TRUE(read->skipped.empty());

  // A link put in place after the listing is still not followed.
  auto followed = read_moved_files(knowledge, {"link"});
  ASSERT_FALSE(followed);
  EXPECT_TRUE(followed.error().starts_with("link: ")) << followed.error();
}

// The link's target exists, so this has to be a failure and not the empty list of a missing
// folder.
TEST(MovedFiles, AFilesFolderThatIsALinkIsNotRead) {
  TestFolder dir;
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::filesystem::create_directories(dir.path() / "knowledge");
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "knowledge" / "files");
  auto listed = list_moved_files(dir.path() / "knowledge");
  EXPECT_FALSE(listed);
}

}  // namespace
}  // namespace plovern_lib::backup
