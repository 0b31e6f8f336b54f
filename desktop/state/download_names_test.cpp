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

  remove_left_partial_downloads(f.marks);
  for (const char* name : names) EXPECT_EQ(read_text(f.downloads / name), "the user's") << name;
  EXPECT_TRUE(f.names(f.marks).empty());
  remove_left_partial_downloads(f.t.path() / "missing");
}

TEST(PartialDownloads, AStartRemovesWhatAKilledRunLeftAndNotWhatALivingOneHolds) {
  Folders f;
  const auto left = killed_run_temporary(f, "deck.pdf");
  ASSERT_TRUE(fs::exists(left));
  PartialDownload living;
  ASSERT_TRUE(living.create(f.marks, f.downloads, "video.mp4"));
  ASSERT_EQ(f.names(f.marks).size(), 2u);

  remove_left_partial_downloads(f.marks);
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
    remove_left_partial_downloads(f.marks);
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
    remove_left_partial_downloads(f.marks);
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(read_text(f.downloads / "deck.pdf"), "finished");
    EXPECT_FALSE(fs::exists(mark));
  }
  // A link or a folder in the marked temporary's place stays too.
  std::ofstream(mark) << whole;
  fs::rename(temporary, f.t.path() / "moved");
  fs::create_symlink(f.t.path() / "moved", temporary);
  remove_left_partial_downloads(f.marks);
  EXPECT_TRUE(fs::is_symlink(temporary));
  EXPECT_TRUE(fs::exists(f.t.path() / "moved"));
  std::ofstream(mark) << whole;
  fs::remove(temporary);
  fs::create_directory(temporary);
  remove_left_partial_downloads(f.marks);
  EXPECT_TRUE(fs::is_directory(temporary));
  EXPECT_FALSE(fs::exists(mark));
}

}  // namespace
}  // namespace plovern_lib::state
