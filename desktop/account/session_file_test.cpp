/*
 * Checks the session file against a real temporary folder, covering what is read as a session, as
 * none or as a failure, and what a save leaves on disk. The helpers write and read raw bytes and
 * modes, so the tests don't rely on the code under test to prepare or inspect a file.
 */
#include "desktop/account/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/test_folder.h"

namespace plovern_lib::account {
namespace {

namespace fs = std::filesystem;
using cloud::Saved;

// The mode is set after writing because the one a new file gets depends on the process's umask.
void write(const fs::path& path, std::string_view text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// The mask drops the file type bits, leaving the permissions to compare with 0600.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(SessionFile, ReadingTable) {
  testing::TestFolder folder;
  const auto path = folder.path() / "session.json";
  struct Case {
    std::string text;
    std::optional<Saved> want;
  };
  // Key order, unknown keys and the positional array form are all accepted. A missing, repeated or
  // mistyped token, or text after the value, makes the contents no session.
  const Case cases[] = {
      {R"({"token":"t1","org":"o1"})", Saved{"t1", "o1"}},
      {R"({"org":"o1","token":"t1"})", Saved{"t1", "o1"}},
      {R"({"token":"t1"})", Saved{"t1", std::nullopt}},
      {R"({"token":"t1","org":null})", Saved{"t1", std::nullopt}},
      {R"({"token":"t1","org":"o1","extra":[1]})", Saved{"t1", "o1"}},
      {R"(["t1","o1"])", Saved{"t1", "o1"}},
      {R"(["t1"])", Saved{"t1", std::nullopt}},
      {" {\"token\":\"t1\"} \n", Saved{"t1", std::nullopt}},
      {"", std::nullopt},
      {"{not json", std::nullopt},
      {R"({"org":"o1"})", std::nullopt},
      {R"({"token":"t1","token":"t2"})", std::nullopt},
      {R"({"token":1})", std::nullopt},
      {R"({"token":"t1"} x)", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    write(path, c.text);
    auto loaded = load_saved_session(path);
    // Even the rows that want none must load without an error; that difference is what sets bad
    // contents apart from a failed read.
    ASSERT_TRUE(loaded) << c.text;
    EXPECT_EQ(*loaded, c.want) << c.text;
  }
  fs::remove(path);
  EXPECT_EQ(load_saved_session(path).value(), std::optional<Saved>());
}

TEST(SessionFile, AFileThatCannotBeReadSaysSo) {
  testing::TestFolder folder;
  const auto path = folder.path() / "session.json";
  // A folder in the file's place exists but can't be read as a file, so it must not pass for a
  // missing one.
  fs::create_directories(path);
  auto loaded = load_saved_session(path);
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().starts_with("the session file " + path.string() + " failed: "))
      << loaded.error();
  fs::remove(path);
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // never hangs the start
  EXPECT_FALSE(load_saved_session(path));
  fs::remove(path);
  // One byte over the cap. Blanks alone would load as none, so the expected failure can only come
  // from the size.
  write(path, std::string(session_file_cap + 1, ' '));
  EXPECT_FALSE(load_saved_session(path));
}

TEST(SessionFile, SavedCompactPrivateAndByRename) {
  testing::TestFolder folder;
  const auto path = folder.path() / "session.json";
  const auto partial = folder.path() / "session.json.partial";
  // The leftover is writable by everyone: the save must replace its contents and must not carry
  // its mode over to the session file.
  write(partial, "left over from a crash", 0666);
  write(path, "old", 0644);
  ASSERT_TRUE(save_session(path, Saved{"t1", std::nullopt}));
  EXPECT_EQ(read(path), R"({"token":"t1","org":null})");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(fs::exists(partial));
  ASSERT_TRUE(save_session(path, Saved{"t2", "o 1"}));
  EXPECT_EQ(read(path), R"({"token":"t2","org":"o 1"})");

  ASSERT_TRUE(remove_saved_session(path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(remove_saved_session(path));  // already gone

  // The folder "blocked" is never created, so the save can't write there.
  auto blocked = folder.path() / "blocked" / "session.json";
  auto failed = save_session(blocked, Saved{"t1", std::nullopt});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("the session file " + blocked.string() + " failed: "))
      << failed.error();
  // Looked for with the folder's path taken out: a temporary folder's path
  // may hold anything.
  std::string told = failed.error();
  const std::string at = folder.path().string();
  // Searches on from the same position, because the erase has moved the following text there.
  for (auto found = told.find(at); found != std::string::npos; found = told.find(at, found))
    told.erase(found, at.size());
  // "t1" is the token given to the failed save, and no part of the message may show it.
  EXPECT_EQ(told.find("t1"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace plovern_lib::account
