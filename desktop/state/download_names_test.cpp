#include "desktop/state/download_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "testing/test_folder.h"

namespace plovern_lib::state {
namespace {

namespace fs = std::filesystem;

TEST(PartialDownloads, NamesAreKnownByTheFormTheyAreMadeIn) {
  const std::string long_name = std::string(199, 'a') + "\xC3\xA9" + ".pdf";  // cut inside "é"
  for (const std::string& name :
       {std::string("deck.pdf"), std::string(".env"), std::string("x"), long_name}) {
    const auto made = partial_download_name(name);
    EXPECT_TRUE(is_partial_download_name(made)) << made;
    EXPECT_LE(made.size(), 200u + 1 + 16 + 8) << made;
  }
  EXPECT_TRUE(partial_download_name(long_name).starts_with(std::string(199, 'a') + "."));

  struct Row {
    std::string name;
    bool ours;
  };
  const Row rows[] = {
      {"deck.pdf.0123456789abcdef.partial", true},
      {"x.0123456789abcdef.partial", true},
      {std::string(200, 'n') + ".0123456789abcdef.partial", true},
      {"report.partial", false},
      {"x.abc.partial", false},
      {".0123456789abcdef.partial", false},    // no name before it
      {"x.0123456789ABCDEF.partial", false},   // not as we write it
      {"x.0123456789abcde.partial", false},    // one digit short
      {"x.0123456789abcdef0.partial", false},  // one too many
      {"x-0123456789abcdef.partial", false},
      {"x.0123456789abcdef.partial.pdf", false},
      {"x.0123456789abcdeg.partial", false},
      {std::string(201, 'n') + ".0123456789abcdef.partial", false},  // longer than we keep
  };
  for (const auto& row : rows) EXPECT_EQ(is_partial_download_name(row.name), row.ours) << row.name;
}

// A Downloads folder and this data folder's marks, as a start finds them.
struct Folders {
  testing::TestFolder t;
  fs::path downloads = t.path() / "Downloads";
  fs::path marks = t.path() / "data" / "partial-downloads";
  Folders() { fs::create_directories(downloads); }
  std::vector<std::string> names(const fs::path& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run killed while it wrote a download: what it left is marked, and
// nobody holds it. Answers the temporary's path.
fs::path killed_run_temporary(const Folders& f, std::string_view name) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    PartialDownload file;
    if (file.create(f.marks, f.downloads, name) && file.write_at(0, "half")) {
      const std::string path = file.path().native();
      (void)!::write(pipe_fds[1], path.data(), path.size());
    }
    ::close(pipe_fds[1]);
    ::kill(::getpid(), SIGKILL);  // no destructor runs, as in a crash
    ::_exit(1);
  }
  ::close(pipe_fds[1]);
  std::string path;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) path.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return path;
}

TEST(PartialDownloads, AStartLeavesFilesThatOnlyLookLikeTemporaries) {
  Folders f;
  // The user's own file, and a finished download of an asset named so.
  const char* names[] = {"Quarterly report.pdf.89abcdef01234567.partial", "report.0123456789abcdef.partial"};
  for (const char* name : names) std::ofstream(f.downloads / name) << "the user's";
  // A mark of another run naming one of them, though it is not the file marked.
  const auto other = killed_run_temporary(f, "report");
  ASSERT_FALSE(other.empty());
  fs::remove(other);
  const auto mark = f.names(f.marks);
  ASSERT_EQ(mark.size(), 1u);
  std::string text = read_text(f.marks / mark[0]);
  text.replace(text.find(other.native()), other.native().size(), (f.downloads / names[1]).native());
  std::ofstream(f.marks / mark[0]) << text;

  remove_left_partial_downloads(f.marks, f.downloads);
  for (const char* name : names) EXPECT_EQ(read_text(f.downloads / name), "the user's") << name;
  EXPECT_TRUE(f.names(f.marks).empty());
  remove_left_partial_downloads(f.t.path() / "missing", f.downloads);
}

TEST(PartialDownloads, AStartRemovesWhatAKilledRunLeftAndNotWhatALivingOneHolds) {
  Folders f;
  const auto left = killed_run_temporary(f, "deck.pdf");
  ASSERT_TRUE(fs::exists(left));
  PartialDownload living;
  ASSERT_TRUE(living.create(f.marks, f.downloads, "video.mp4"));
  ASSERT_EQ(f.names(f.marks).size(), 2u);

  remove_left_partial_downloads(f.marks, f.downloads);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(living.path()));
  EXPECT_EQ(f.names(f.marks), std::vector<std::string>{living.mark().filename().string()});
  // Placed: its mark goes with its temporary name.
  ASSERT_TRUE(living.write_at(0, "film"));
  auto placed = living.place(f.downloads, "video.mp4");
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(f.names(f.downloads), std::vector<std::string>{"video.mp4"});
  EXPECT_TRUE(f.names(f.marks).empty());
  {
    PartialDownload dropped;
    ASSERT_TRUE(dropped.create(f.marks, f.downloads, "video.mp4"));
  }
  EXPECT_EQ(f.names(f.downloads), std::vector<std::string>{"video.mp4"});
  EXPECT_TRUE(f.names(f.marks).empty());
}

// What a run killed at each point of making and placing a download leaves,
// made from the temporary of a real killed run; the finished file is never
// taken for a leftover.
TEST(PartialDownloads, ACrashAtAnyPointLeavesNoMarkThatTakesAFinishedFile) {
  struct Row {
    const char* point;
    // From the killed run's temporary to what the crash left; answers the finished file, if any.
    std::function<fs::path(const Folders&, const fs::path&)> leave;
    bool temporary_stays;
  };
  const Row rows[] = {
      {"marked, before its name was made or after it was removed",
       [](const Folders&, const fs::path& temporary) {
         fs::remove(temporary);
         return fs::path();
       },
       false},
      {"renamed into place, its mark not yet dropped",
       [](const Folders& f, const fs::path& temporary) {
         fs::rename(temporary, f.downloads / "deck.pdf");
         return f.downloads / "deck.pdf";
       },
       false},
      {"linked into place, its temporary name not yet unlinked",
       [](const Folders& f, const fs::path& temporary) {
         fs::create_hard_link(temporary, f.downloads / "deck.pdf");
         return f.downloads / "deck.pdf";
       },
       false},
      {"renamed into place, then a finished download of the temporary's own name",
       [](const Folders& f, const fs::path& temporary) {
         fs::rename(temporary, f.downloads / "deck.pdf");
         std::ofstream(temporary) << "half";
         return temporary;
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point);
    Folders f;
    const auto temporary = killed_run_temporary(f, "deck.pdf");
    ASSERT_TRUE(fs::exists(temporary));
    const fs::path finished = row.leave(f, temporary);
    remove_left_partial_downloads(f.marks, f.downloads);
    EXPECT_EQ(fs::exists(temporary), row.temporary_stays);
    if (!finished.empty()) {
      EXPECT_EQ(read_text(finished), "half");
    }
    EXPECT_TRUE(f.names(f.marks).empty());
  }
}

TEST(PartialDownloads, MarksThatAreNotWholeOrNotOursRemoveNothing) {
  Folders f;
  const auto temporary = killed_run_temporary(f, "deck.pdf");
  ASSERT_TRUE(fs::exists(temporary));
  const auto mark = f.marks / f.names(f.marks).at(0);
  const std::string whole = read_text(mark);
  const std::string elsewhere = (f.downloads / "deck.pdf").native();
  const std::string cases[] = {
      "",
      whole.substr(0, whole.size() - 1),                            // cut before its last line feed
      whole.substr(0, whole.find('\n') + 1),                        // no path
      "x" + whole,                                                  // no device
      whole.substr(0, whole.find('\n')) + "\n" + elsewhere + "\n",  // a name not of our form
      whole.substr(0, whole.find('\n')) + "\n" + fs::path(temporary).filename().native() + "\n",  // relative
  };
  std::ofstream(f.downloads / "deck.pdf") << "finished";
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    std::ofstream(mark, std::ios::binary | std::ios::trunc) << text;
    remove_left_partial_downloads(f.marks, f.downloads);
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(read_text(f.downloads / "deck.pdf"), "finished");
    EXPECT_FALSE(fs::exists(mark));
  }
  // A link or a folder in the marked temporary's place stays too.
  std::ofstream(mark) << whole;
  fs::rename(temporary, f.t.path() / "moved");
  fs::create_symlink(f.t.path() / "moved", temporary);
  remove_left_partial_downloads(f.marks, f.downloads);
  EXPECT_TRUE(fs::is_symlink(temporary));
  EXPECT_TRUE(fs::exists(f.t.path() / "moved"));
  std::ofstream(mark) << whole;
  fs::remove(temporary);
  fs::create_directory(temporary);
  remove_left_partial_downloads(f.marks, f.downloads);
  EXPECT_TRUE(fs::is_directory(temporary));
  EXPECT_FALSE(fs::exists(mark));
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Whatever stands in the marks folder's place that is not the user's own
// 0700 folder is never listed, followed or changed: it is put aside, and the
// next download makes a fresh one.
TEST(PartialDownloads, AMarksFolderThatIsNotOursIsPutAsideUnreadAndUnchanged) {
  enum class Kind { link_to_notes, file, open_folder, other_owner };
  struct Row {
    const char* name;
    Kind kind;
  };
  const Row rows[] = {
      {"a link to the user's notes", Kind::link_to_notes},
      {"a file", Kind::file},
      {"a folder others may read", Kind::open_folder},
      {"a folder of another user", Kind::other_owner},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Folders f;
    // A killed run's temporary, its mark kept where the listing would find
    // it if the marks folder were followed.
    const auto temporary = killed_run_temporary(f, "deck.pdf");
    ASSERT_TRUE(fs::exists(temporary));
    const auto mark_name = f.names(f.marks).at(0);
    const std::string mark = read_text(f.marks / mark_name);
    const auto notes = f.t.path() / "Notes";
    fs::create_directories(notes);
    std::ofstream(notes / "todo.mark") << mark;
    std::ofstream(notes / "plan.txt") << "my plan";
    ASSERT_EQ(::chmod(notes.c_str(), 0755), 0);
    fs::remove_all(f.marks);
    switch (row.kind) {
      case Kind::link_to_notes:
        fs::create_directory_symlink(notes, f.marks);
        break;
      case Kind::file:
        std::ofstream(f.marks) << mark;
        break;
      case Kind::open_folder:
      case Kind::other_owner:
        fs::create_directory(f.marks);
        std::ofstream(f.marks / mark_name) << mark;
        ASSERT_EQ(::chmod(f.marks.c_str(), row.kind == Kind::open_folder ? 0755 : 0700), 0);
        if (row.kind == Kind::other_owner && ::chown(f.marks.c_str(), ::getuid() + 1, ::getgid()) != 0) {
          std::printf("skipped: a folder of another user needs root\n");
          continue;
        }
        break;
    }
    struct stat was {};
    ASSERT_EQ(::lstat(f.marks.c_str(), &was), 0);

    remove_left_partial_downloads(f.marks, f.downloads);
    EXPECT_TRUE(fs::exists(temporary));
    struct stat aside {};
    const auto aside_path = fs::path(f.marks.native() + ".unreadable");
    ASSERT_EQ(::lstat(aside_path.c_str(), &aside), 0);
    EXPECT_EQ(aside.st_ino, was.st_ino);
    EXPECT_EQ(aside.st_mode, was.st_mode);
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.marks)));
    PartialDownload download;
    ASSERT_TRUE(download.create(f.marks, f.downloads, "video.mp4"));
    EXPECT_EQ(mode_of(f.marks), 0700u);
    EXPECT_FALSE(fs::is_symlink(f.marks));
    EXPECT_EQ(f.names(f.marks), std::vector<std::string>{download.mark().filename().string()});
    EXPECT_EQ(f.names(notes), (std::vector<std::string>{"plan.txt", "todo.mark"}));
    EXPECT_EQ(read_text(notes / "todo.mark"), mark);
    EXPECT_EQ(mode_of(notes), 0755u);
    ASSERT_TRUE(download.place(f.downloads, "video.mp4"));
    EXPECT_TRUE(f.names(f.marks).empty());
    EXPECT_EQ(mode_of(notes), 0755u);
  }
}

// A mark may name any file with its real device and inode; only a file of
// the downloads folder itself is ever removed.
TEST(PartialDownloads, AMarkNamingAFileOutsideTheDownloadsFolderRemovesNothing) {
  Folders f;
  const auto temporary = killed_run_temporary(f, "deck.pdf");
  const auto mark = f.marks / f.names(f.marks).at(0);
  const auto documents = f.t.path() / "Documents";
  fs::create_directories(documents);
  const auto thesis = documents / "thesis.docx.0123456789abcdef.partial";
  std::ofstream(thesis) << "four years of work";
  struct stat info {};
  ASSERT_EQ(::stat(thesis.c_str(), &info), 0);
  std::ofstream(mark, std::ios::trunc) << write_partial_mark({info.st_dev, info.st_ino, thesis});
  // The same name in the downloads folder, nobody's temporary.
  fs::remove(temporary);
  std::ofstream(f.downloads / thesis.filename()) << "a finished download";

  remove_left_partial_downloads(f.marks, f.downloads);
  EXPECT_EQ(read_text(thesis), "four years of work");
  EXPECT_EQ(read_text(f.downloads / thesis.filename()), "a finished download");
  EXPECT_FALSE(fs::exists(mark));

  // Named through another path to the downloads folder, a left temporary
  // is still found: the folder is told by what it is, not by its name.
  const auto left = killed_run_temporary(f, "deck.pdf");
  ASSERT_TRUE(fs::exists(left));
  const auto other_name = f.t.path() / "Downloads-link";
  fs::create_directory_symlink(f.downloads, other_name);
  remove_left_partial_downloads(f.marks, other_name);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(f.names(f.marks).empty());
}

}  // namespace
}  // namespace plovern_lib::state
