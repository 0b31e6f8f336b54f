#include "desktop/platform/files.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_folder.h"

namespace plovern_lib::platform {
namespace {

std::string read_file(const std::filesystem::path& path) {
  auto text = platform::read_file(path, 1 << 20);
  EXPECT_TRUE(text) << text.error().text;
  return text.value_or("");
}

unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(Files, PrivateFolderIsMadeAndSetTo0700) {
  testing::TestFolder t;
  const auto folder = t.path() / "a" / "b";
  ASSERT_TRUE(make_private_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(make_private_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);
}

// A link the user put in a private folder's place chooses where the folder
// lives: it stays, and the folder it leads to is made private when it is the
// user's own; another's is left as it is.
TEST(Files, APrivateFolderReachedThroughALinkIsMadePrivateOnlyWhenTheUsersOwn) {
  struct Case {
    const char* name;
    bool others;
    unsigned mode;  // of the folder it leads to, after
  };
  const Case cases[] = {{"the user's own", false, 0700u}, {"another user's", true, 0755u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestFolder t;
    const auto notes = t.path() / "Notes", folder = t.path() / "data";
    std::filesystem::create_directories(notes);
    ASSERT_EQ(::chmod(notes.c_str(), 0755), 0);
    if (c.others && ::chown(notes.c_str(), ::getuid() + 1, ::getgid() + 1) != 0) {
      std::printf("skipped: a folder of another user needs root\n");
      continue;
    }
    std::filesystem::create_directory_symlink(notes, folder);
    ASSERT_TRUE(make_private_folder(folder));
    EXPECT_EQ(mode_of(notes), c.mode);
    EXPECT_TRUE(std::filesystem::is_symlink(folder));
  }
}

// A file system that keeps its modes, in place of fchmod: every change is
// refused with `refusal`, or where that is `ignored` answered with success
// and not made.
constexpr int ignored = 0;
int refusal = 0;
int refuse_mode(int, mode_t) {
  if (refusal == ignored) return 0;
  errno = refusal;
  return -1;
}

// Why a change to `asked` of `path` did not hold, as the warning begins.
std::string why_kept(const std::filesystem::path& path, int error, mode_t asked) {
  if (error == ignored)
    return fmt::format("chmod of {} to {:o} succeeded but its file system kept its own mode", path.string(),
                       asked);
  return fmt::format("chmod of {} failed: {}", path.string(), error_text(error));
}

// Where the file system has no modes to change (FAT, a read-only mount, one
// that answers every change with success), a folder of the user's own is
// used as it is, with a warning; any other failure to set the mode still
// fails.
TEST(Files, APrivateFolderWhoseFileSystemRefusesModesIsUsedWithAWarning) {
  struct Case {
    int error;
    bool linked;
    bool goes_on;
  };
  const Case cases[] = {
      {EPERM, false, true},   {EPERM, true, true},      {EROFS, true, true},
      {ENOTSUP, false, true}, {EOPNOTSUPP, true, true}, {EIO, false, false},
      {EACCES, true, false},  {ignored, false, true},   {ignored, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}, {}", c.error == ignored ? "ignored" : error_text(c.error),
                             c.linked ? "linked" : "in place"));
    testing::TestFolder t;
    const auto folder = t.path() / "data", kept = c.linked ? t.path() / "Stick" : folder;
    std::filesystem::create_directories(kept);
    ASSERT_EQ(::chmod(kept.c_str(), 0755), 0);
    if (c.linked) std::filesystem::create_directory_symlink(kept, folder);
    refusal = c.error;
    const auto setter = replace_mode_setter(refuse_mode);
    const auto made = make_private_folder(folder);
    replace_mode_setter(setter);
    const std::string failure = why_kept(folder, c.error, 0700);
    if (c.goes_on) {
      ASSERT_TRUE(made) << made.error();
      ASSERT_TRUE(*made);
      EXPECT_EQ((*made)->warning, failure + "; the folder is used with the mode its file system gives (755)");
      EXPECT_EQ((*made)->mode, 0755u);
    } else {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error(), failure);
    }
    EXPECT_EQ(mode_of(kept), 0755u);
    EXPECT_EQ(std::filesystem::is_symlink(folder), c.linked);
  }
  // A folder already private asks nothing of its file system.
  testing::TestFolder t;
  ASSERT_TRUE(make_private_folder(t.path() / "private"));
  const auto setter = replace_mode_setter(refuse_mode);
  const auto made = make_private_folder(t.path() / "private");
  replace_mode_setter(setter);
  ASSERT_TRUE(made);
  EXPECT_FALSE(*made);
}

// A real file system that refuses every mode: the process's own folders in
// /proc, its own user's.
TEST(Files, ALinkToAFolderOnAFileSystemWithoutModesIsUsedWithAWarning) {
  testing::TestFolder t;
  const auto folder = t.path() / "data";
  std::filesystem::create_directory_symlink(fmt::format("/proc/{}/task", ::getpid()), folder);
  const auto made = make_private_folder(folder);
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(*made);
  EXPECT_TRUE((*made)->warning.starts_with(fmt::format(
      "chmod of {} failed: {}; the folder is used with the mode", folder.string(), error_text(EPERM))))
      << (*made)->warning;
}

// What the writers told of modes kept.
std::vector<std::pair<std::string, std::filesystem::path>> told_kept;
void tell_kept(const ModeKept& kept, const std::filesystem::path& file) {
  told_kept.emplace_back(kept.warning, file);
}

// Files written where the file system refuses every mode change, or answers
// it with success and does not make it: the mode it gives is kept, and told
// when it is not the one asked; any other failure fails the write and
// leaves the target as it was.
TEST(Files, AFileWhoseFileSystemRefusesModesIsKeptAndTold) {
  struct Case {
    bool replace;  // else made by make_private_file
    int error;
    mode_t asked;
    mode_t existing;  // 0: nothing there before
    mode_t kept;      // 0: the write fails
  };
  // Under a umask of 077 a file is made without the group's and others' bits,
  // in a folder without a default ACL (which would stand in for the umask).
  const Case cases[] = {
      {true, EPERM, 0644, 0, 0600},
      {true, EROFS, 0600, 0, 0600},
      {true, EIO, 0600, 0, 0},
      {false, EOPNOTSUPP, 0600, 0644, 0644},
      {false, ENOTSUP, 0600, 0, 0600},
      {false, EACCES, 0600, 0640, 0},
      {true, ignored, 0644, 0, 0600},
      {true, ignored, 0600, 0, 0600},
      {false, ignored, 0600, 0644, 0644},
  };
  const mode_t umask_was = ::umask(077);
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {:o}, {}", c.replace ? "replace" : "make", c.asked,
                             c.error == ignored ? "ignored" : error_text(c.error)));
    testing::TestFolder t;
    if (::removexattr(t.path().c_str(), "system.posix_acl_default") != 0) {
      ASSERT_TRUE(errno == ENODATA || errno == ENOTSUP) << error_text(errno);
    }
    const auto target = t.path() / "file";
    if (c.existing) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), c.existing), 0);
    }
    told_kept.clear();
    refusal = c.error;
    const auto teller = tell_modes_kept_to(tell_kept);
    const auto setter = replace_mode_setter(refuse_mode);
    const auto written =
        c.replace ? replace_file(target, "new", c.asked) : make_private_file(target, c.asked);
    replace_mode_setter(setter);
    tell_modes_kept_to(teller);
    if (!c.kept) {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error(), fmt::format("chmod of {} failed: {}", target.string(), error_text(c.error)));
      if (c.existing) {
        EXPECT_EQ(mode_of(target), c.existing);
      }
      EXPECT_TRUE(told_kept.empty());
      continue;
    }
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(mode_of(target), c.kept);
    if (c.replace) {
      EXPECT_EQ(read_file(target), "new");
    }
    std::vector<std::pair<std::string, std::filesystem::path>> told;
    if (c.kept != c.asked)
      told.emplace_back(fmt::format("{}; the file is used with the mode its file system gives ({:o})",
                                    why_kept(target, c.error, c.asked), c.kept),
                        target);
    EXPECT_EQ(told_kept, told);
  }
  ::umask(umask_was);
}

TEST(Files, ReplacingWritesWholeAndPrivate) {
  testing::TestFolder t;
  const auto target = t.path() / "cloud.json";
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0644);
  ASSERT_TRUE(replace_file(target, "new content"));
  EXPECT_EQ(read_file(target), "new content");
  EXPECT_EQ(mode_of(target), 0600u);
  // No temporary sibling is left behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(Files, AFailedReplacementLeavesTheTargetAsItWas) {
  testing::TestFolder t;
  const auto target = t.path() / "logs.jsonl";
  const auto temporary = t.path() / "logs.jsonl.tmp";
  { std::ofstream(target) << "old"; }
  // A leftover temporary file is replaced.
  { std::ofstream(temporary) << "leftover"; }
  ASSERT_TRUE(replace_file_through(temporary, target, "fresh"));
  EXPECT_EQ(read_file(target), "fresh");
  EXPECT_FALSE(std::filesystem::exists(temporary));

  // A folder in the temporary file's place cannot be replaced.
  std::filesystem::create_directories(temporary / "x");
  auto failed = replace_file_through(temporary, target, "lost");
  ASSERT_FALSE(failed);
  EXPECT_EQ(read_file(target), "fresh");
  // Nor can a target in a folder that does not exist.
  EXPECT_FALSE(replace_file(t.path() / "missing" / "f", "x"));
}

TEST(Files, PrivateFileIsCreatedOrSetTo0600) {
  testing::TestFolder t;
  const auto path = t.path() / "plovern.db";
  ASSERT_TRUE(make_private_file(path));
  EXPECT_EQ(mode_of(path), 0600u);
  ::chmod(path.c_str(), 0666);
  ASSERT_TRUE(make_private_file(path));
  EXPECT_EQ(mode_of(path), 0600u);
  std::filesystem::create_symlink(path, t.path() / "link");
  EXPECT_FALSE(make_private_file(t.path() / "link"));
}

TEST(Files, ReadingTakesOnlyRegularFilesUpToTheCap) {
  testing::TestFolder t;
  const auto small = t.path() / "small";
  { std::ofstream(small) << "12345"; }
  const auto fifo = t.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto link_to_zero = t.path() / "zero";
  std::filesystem::create_symlink("/dev/zero", link_to_zero);
  const auto dangling = t.path() / "dangling";
  std::filesystem::create_symlink(t.path() / "nowhere", dangling);

  struct Case {
    std::filesystem::path path;
    std::size_t cap;
    std::optional<ReadProblem> problem;  // none: read whole
  };
  const Case cases[] = {
      {small, 5, std::nullopt},
      {small, 4, ReadProblem::too_large},
      {t.path() / "missing", 5, ReadProblem::missing},
      {dangling, 5, ReadProblem::missing},
      {t.path(), 5, ReadProblem::not_regular},
      // Neither blocks in open nor reads for ever.
      {fifo, 5, ReadProblem::not_regular},
      {link_to_zero, 5, ReadProblem::not_regular},
  };
  for (const auto& c : cases) {
    auto text = platform::read_file(c.path, c.cap);
    if (!c.problem) {
      ASSERT_TRUE(text) << c.path;
      EXPECT_EQ(*text, "12345");
    } else {
      ASSERT_FALSE(text) << c.path;
      EXPECT_EQ(text.error().problem, *c.problem) << c.path << ": " << text.error().text;
      EXPECT_NE(text.error().text.find(c.path.string()), std::string::npos) << text.error().text;
    }
  }
}

TEST(Files, LeftoversOfAnInterruptedReplacementAreRemoved) {
  testing::TestFolder t;
  const auto target = t.path() / "cloud.json";
  { std::ofstream(target) << "kept"; }
  struct Case {
    std::string name;
    bool folder;
    bool removed;
  };
  const Case cases[] = {
      {"cloud.json.tmp-0123456789abcdef", false, true},
      {"cloud.json.tmp-fedcba9876543210", false, true},
      // Not the pattern: another length, upper case, another file's, a folder.
      {"cloud.json.tmp-0123", false, false},
      {"cloud.json.tmp-0123456789ABCDEF", false, false},
      {"cloud.json.tmp-0123456789abcdefa", false, false},
      {"session.json.tmp-0123456789abcdef", false, false},
      {"cloud.json.partial", false, false},
      {"cloud.json.tmp-aaaaaaaaaaaaaaaa", true, false},
  };
  for (const auto& c : cases) {
    if (c.folder)
      std::filesystem::create_directory(t.path() / c.name);
    else
      std::ofstream(t.path() / c.name) << "x";
  }
  // A link of the pattern goes, its target stays.
  const auto outside = t.path() / "outside";
  { std::ofstream(outside) << "x"; }
  std::filesystem::create_symlink(outside, t.path() / "cloud.json.tmp-1111111111111111");

  EXPECT_EQ(remove_replacement_leftovers(target), 3u);
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(t.path() / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_EQ(read_file(target), "kept");
  EXPECT_EQ(remove_replacement_leftovers(t.path() / "missing" / "cloud.json"), 0u);
}

}  // namespace
}  // namespace plovern_lib::platform
