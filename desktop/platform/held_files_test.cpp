/*
 * Runs the held-file functions against real files in a temporary folder, with flock as the only
 * sign that a maker lives. The first two tests follow one file from creation, through the callback
 * told of it, to removal by device and inode. The last one sweeps a folder of mixed entries while
 * this process and a forked child each hold a file, then sweeps again once both have let go.
 */
#include "desktop/platform/held_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "testing/file_locks.h"
#include "testing/test_folder.h"

namespace plovern_lib::platform {
namespace {

namespace fs = std::filesystem;

// Entries that must survive for their kind or their lock carry this prefix too, so the name alone
// is not what spares them.
bool named_ours(std::string_view name) {
  return name.starts_with("ours-");
}

TEST(HeldFiles, ANewFileIsPrivateHeldAndNotInherited) {
  testing::TestFolder t;
  const auto path = t.path() / "ours-1";
  // With no mask the permission bits come from the call alone. The mask is process-wide, so it is
  // put back before an assertion can leave the test.
  const mode_t mask = ::umask(0);
  auto fd = create_held_file(path, 0600);
  ::umask(mask);
  ASSERT_TRUE(fd) << fd.error();
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(::fcntl(*fd, F_GETFD) & FD_CLOEXEC);
  EXPECT_FALSE(testing::lock_is_free(path));
  ASSERT_EQ(::write(*fd, "abc", 3), 3);
  ::close(*fd);
  EXPECT_TRUE(testing::lock_is_free(path));

  // Never over a name that is taken, nor through a link.
  auto again = create_held_file(path, 0600);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "File exists");
  fs::create_symlink(t.path() / "target", t.path() / "ours-link");
  EXPECT_FALSE(create_held_file(t.path() / "ours-link", 0600));
  EXPECT_FALSE(fs::exists(t.path() / "target"));
  EXPECT_FALSE(create_held_file(t.path() / "missing" / "ours-2", 0600));
}

TEST(HeldFiles, ANewFileIsToldBeforeItsNameAppearsAndRemovedOnlyWhileItIsTheOneRecorded) {
  testing::TestFolder t;
  const auto path = t.path() / "ours-told";
  struct stat told {};
  // Starts true, so a callback that never ran fails the check below as well.
  bool named_when_told = true;
  auto fd = create_held_file(path, 0600, [&](const struct stat& made) -> Result<void> {
    told = made;
    named_when_told = fs::exists(fs::symlink_status(path));
    return {};
  });
  ASSERT_TRUE(fd) << fd.error();
  // Holds only where unnamed files can be made and linked in: the fallback creates the file by
  // name before it tells anyone.
  EXPECT_FALSE(named_when_told);
  struct stat named {};
  ASSERT_EQ(::lstat(path.c_str(), &named), 0);
  EXPECT_EQ(named.st_ino, told.st_ino);

  // Refused by the one told: no file is left.
  auto refused = create_held_file(t.path() / "ours-refused", 0600, [](const struct stat&) -> Result<void> {
    return std::unexpected("no room");
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no room");
  EXPECT_FALSE(fs::exists(fs::symlink_status(t.path() / "ours-refused")));

  // flock belongs to the open file description, so a second open conflicts even within this
  // process.
  EXPECT_EQ(remove_unheld_file(path, told.st_dev, told.st_ino), LeftFile::held);
  ::close(*fd);
  // The lock is free by now: only the inode, one off, spares the file.
  EXPECT_EQ(remove_unheld_file(path, told.st_dev, told.st_ino + 1), LeftFile::other);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(remove_unheld_file(path, told.st_dev, told.st_ino), LeftFile::removed);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(remove_unheld_file(path, told.st_dev, told.st_ino), LeftFile::other);
}

TEST(HeldFiles, OnlyUnheldRegularFilesOfOurNamesAreRemoved) {
  testing::TestFolder t;
  const auto& dir = t.path();
  std::ofstream(dir / "ours-left") << "a dead run's";
  std::ofstream(dir / "theirs") << "a user's";
  std::ofstream(dir / "target") << "a link's target";
  fs::create_symlink(dir / "target", dir / "ours-link");
  fs::create_directory(dir / "ours-folder");
  ASSERT_EQ(::mkfifo((dir / "ours-fifo").c_str(), 0600), 0);
  auto held = create_held_file(dir / "ours-held-here", 0600);
  ASSERT_TRUE(held) << held.error();

  // A run of another process, holding its file until told to end.
  int ready[2], end[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(end), 0);
  const auto other = dir / "ours-held-elsewhere";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(end[1]);
    const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Sends 1 only once the lock is held; the parent waits for it, or the sweep could run first
    // and remove the file.
    char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
    [[maybe_unused]] auto w = ::write(ready[1], &byte, 1);
    [[maybe_unused]] auto r = ::read(end[0], &byte, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(end[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);

  // Just "ours-left" goes: the link and the folder fail to open, the FIFO is not a regular file,
  // and both held files refuse the lock.
  EXPECT_EQ(remove_unheld_files(dir, named_ours), 1u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ours-left")));
  for (const char* kept :
       {"theirs", "target", "ours-link", "ours-folder", "ours-fifo", "ours-held-here", "ours-held-elsewhere"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;

  // Their holders gone, so are they.
  ::close(end[1]);
  int status = 0;
  // The fork also copied the descriptor of "ours-held-here", and close-on-exec does nothing
  // without an exec. Its lock therefore lasts until the child has ended and the parent has closed
  // its own copy.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(*held);
  EXPECT_EQ(remove_unheld_files(dir, named_ours), 2u);
  EXPECT_FALSE(fs::exists(dir / "ours-held-here"));
  EXPECT_FALSE(fs::exists(dir / "ours-held-elsewhere"));
  EXPECT_EQ(remove_unheld_files(dir / "missing", named_ours), 0u);
}

}  // namespace
}  // namespace plovern_lib::platform
