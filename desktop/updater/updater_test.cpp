/*
 * Drives the updater through check, download, signature test, install and restart against a server
 * each test fills, then reads back the answer, the state, the log and the executable's bytes. The
 * usual path sets `server_.manifest`, builds an `Updates` from `settings()`, calls
 * `check_and_download_update` to reach Ready, then installs, which replaces `exe_`, fills
 * `restart_args` and asks for an exit; `restart_if_asked` comes last and starts the successor. The
 * server, log, counters and executable belong to the fixture, so a test that loops over cases puts
 * them back or compares with a count read before. The tests after the fixture's own call the
 * version, key, fetch and JSON helpers directly, with no server.
 */
#include "desktop/updater/updater.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/app/config.h"
#include "desktop/platform/files.h"
#include "desktop/platform/process.h"
#include "desktop/updater/fetch.h"
#include "desktop/updater/install.h"
#include "desktop/updater/test_updates.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

namespace plovern_lib::updates {
namespace {

namespace fs = std::filesystem;
using plovern_lib::testing::TestFolder;

using namespace fixture;

// Every case gets a fresh `Updates` on the one server. A success compares the state only; a
// failure also has to log one warning, return to Unknown and leave nothing that an install would
// take.
TEST_F(Updater, CheckOutcomes) {
  struct Case {
    std::string name;
    std::function<void(Updater&, UpdateServer&)> serve;
    std::optional<Update> state;  // answered on success
    std::string failure;          // else the sentence
    // Only the last case lowers this, to 100 bytes, so its correctly signed release fails on size
    // alone.
    std::uint64_t cap = max_release_bytes;
  };
  const std::vector<Case> cases = {
      {"newer release, signed",
       [](Updater& t, UpdateServer& s) { s.manifest = s.manifest_for("2.18.0", t.good_signature()); },
       Update{states::Ready{"2.18.0"}}, ""},
      {"legacy signature",
       [](Updater& t, UpdateServer& s) {
         // Minisign's legacy form signs the file's own bytes, the newer one a hash of them; both
         // have to end in Ready.
         s.manifest =
             s.manifest_for("2.18.0", sign(t.folder_.path(), *ours_, s.release, "version:2.18.0", true));
       },
       Update{states::Ready{"2.18.0"}}, ""},
      {"version among other words",
       [](Updater& t, UpdateServer& s) {
         // The version has to be found as one word among others, here between a tab and a space,
         // so a trusted comment may carry more than the version.
         s.manifest = s.manifest_for(
             "2.18.0", sign(t.folder_.path(), *ours_, s.release, "timestamp:1\tversion:2.18.0 file:plovern"));
       },
       Update{states::Ready{"2.18.0"}}, ""},
      {"nothing newer",
       [](Updater& t, UpdateServer& s) { s.manifest = s.manifest_for("2.17.0", t.good_signature("2.17.0")); },
       Update{states::Current{}}, ""},
      {"older",
       [](Updater& t, UpdateServer& s) { s.manifest = s.manifest_for("2.9.9", t.good_signature("2.9.9")); },
       Update{states::Current{}}, ""},
      {"pre-release of ours is older",
       [](Updater& t, UpdateServer& s) {
         // A pre-release sorts below its own release, so 2.17.0-rc.1 is not newer than 2.17.0 and
         // nothing is downloaded.
         s.manifest = s.manifest_for("2.17.0-rc.1", t.good_signature("2.17.0-rc.1"));
       },
       Update{states::Current{}}, ""},
      {"signed by another key",
       [](Updater& t, UpdateServer& s) {
         // Bytes and version are right here and only the key differs, so the sentence has to name
         // the key and not a mismatch.
         s.manifest = s.manifest_for("2.18.0", sign(t.folder_.path(), *theirs_, s.release, "version:2.18.0"));
       },
       std::nullopt, "could not update Plovern: the release was signed with another key"},
      {"signature of other bytes",
       [](Updater& t, UpdateServer& s) {
         // The key and the version are right and the signed bytes are not those served, which
         // separates this failure from the one about the key.
         s.manifest =
             s.manifest_for("2.18.0", sign(t.folder_.path(), *ours_, "something else", "version:2.18.0"));
       },
       std::nullopt, "could not update Plovern: the release's signature does not match it"},
      {"signed for another version",
       [](Updater& t, UpdateServer& s) { s.manifest = s.manifest_for("2.18.0", t.good_signature("2.17.5")); },
       std::nullopt, "could not update Plovern: the release's signature was not made for version 2.18.0"},
      {"trusted comment changed",
       [](Updater& t, UpdateServer& s) {
         // The signature is made for 2.17.5 and its comment then edited in place; both texts are
         // 14 characters long. Minisign signs the trusted comment as well, so the edit is found
         // before the version it now names can count. The case above keeps the comment intact and
         // fails on the version instead.
         std::string sig = t.good_signature("2.17.5");
         sig.replace(sig.find("version:2.17.5"), 14, "version:2.18.0");
         s.manifest = s.manifest_for("2.18.0", sig);
       },
       std::nullopt, "could not update Plovern: the release's trusted comment does not match its signature"},
      {"unsigned", [](Updater&, UpdateServer& s) { s.manifest = s.manifest_for("2.18.0", ""); }, std::nullopt,
       "could not update Plovern: the update manifest's release is not signed"},
      {"signature that is not minisign",
       [](Updater&, UpdateServer& s) { s.manifest = s.manifest_for("2.18.0", "hello"); }, std::nullopt,
       "could not update Plovern: the release's signature is not a minisign signature"},
      {"manifest 404", [](Updater&, UpdateServer& s) { s.manifest_status = 404; }, std::nullopt,
       "could not update Plovern: Update check failed with status: 404"},
      {"manifest unreadable", [](Updater&, UpdateServer& s) { s.manifest = "{\"version\": 2"; }, std::nullopt,
       "could not update Plovern: the update manifest is not readable"},
      {"no release for this platform",
       [](Updater& t, UpdateServer& s) {
         // These tests need POSIX headers, so a Windows key is never the running platform's and
         // the lookup finds no release.
         s.manifest = s.manifest_for("2.18.0", t.good_signature(), "windows-x86_64");
       },
       std::nullopt,
       "could not update Plovern: the update manifest has no release for " + std::string(platform_key())},
      {"release 404",
       [](Updater& t, UpdateServer& s) {
         // The manifest is good, so the 404 can only come from the second request, and the
         // sentence speaks of the download instead of the check.
         s.manifest = s.manifest_for("2.18.0", t.good_signature());
         s.release_status = 404;
       },
       std::nullopt, "could not update Plovern: Download request failed with status: 404"},
      {"release cut short",
       [](Updater& t, UpdateServer& s) {
         // The signature fits the whole release, yet the answer has to be about the missing bytes:
         // the length is judged before the signature.
         s.manifest = s.manifest_for("2.18.0", t.good_signature());
         s.cut_short = true;
       },
       std::nullopt, "could not update Plovern: the download was cut short"},
      {"release above the cap",
       [](Updater& t, UpdateServer& s) { s.manifest = s.manifest_for("2.18.0", t.good_signature()); },
       std::nullopt, "could not update Plovern: the download is larger than 100 bytes", 100},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    {
      // The server outlives the case, so a 404 or a cut left by the last one would fail the next.
      // The manifest is not put back: a case either sets its own or fails on the status before it
      // is read.
      std::lock_guard l(server_.lock);
      server_.manifest_status = 200;
      server_.release_status = 200;
      server_.cut_short = false;
    }
    test.serve(*this, server_);
    auto s = settings();
    s.component->max_release_bytes = test.cap;
    Updates updates(s);
    auto answer = updates.check_and_download_update();
    if (test.state) {
      ASSERT_TRUE(answer) << describe_update(answer.error());
      // The cast picks the comparison of the underlying variant, which takes in both the
      // alternative and its contents: Ready with another version would not be equal.
      EXPECT_EQ(static_cast<const Update::variant&>(*answer),
                static_cast<const Update::variant&>(*test.state));
      continue;
    }
    ASSERT_FALSE(answer);
    EXPECT_EQ(describe_update(answer.error()), test.failure);
    // Logged once, naming what failed.
    const std::string cause = test.failure.substr(std::string("could not update Plovern: ").size());
    // The log names the stage that failed, worked out here from the sentence. "the update
    // manifest's release is not signed" has the word manifest and so belongs to the check, while
    // "the release was signed with another key" belongs to the download. "Update check failed with
    // status: 404" lacks the word and needs the second test.
    const bool in_check = cause.find("manifest") != std::string::npos || cause.starts_with("Update check");
    auto failures = logged("update-failed");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].level, logs::Level::warn);
    EXPECT_EQ(failures[0].message, (in_check ? "the check: " : "the download: ") + cause);
    {
      // Cleared so that the next case's count of one holds only its own failure.
      std::lock_guard l(log_lock_);
      logged_.clear();
    }
    // A failed download does not stay in Downloading: the state goes back to Unknown, from which a
    // later check starts afresh.
    EXPECT_TRUE(std::holds_alternative<states::Unknown>(updates.update_status()));
    // Nothing is pending, so nothing installs.
    auto install = updates.install_and_restart(false);
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error(), UpdateError::up_to_date());
    EXPECT_EQ(read_file(exe_), "the old executable");
  }
}

// Four callers at once have to share one check and one download, and each gets the same answer.
TEST_F(Updater, ConcurrentChecksMakeOneDownload) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  // Holds the first download open long enough for the other three callers to arrive while it runs.
  server_.release_delay = std::chrono::milliseconds(300);
  Updates updates(settings());
  std::vector<std::expected<Update, UpdateError>> answers(4);
  {
    // Leaving this block joins the threads, so the answers are complete when they are read below.
    // Each thread writes its own element, and the vector must not grow meanwhile or the references
    // would dangle.
    std::vector<std::jthread> callers;
    for (auto& a : answers) callers.emplace_back([&updates, &a] { a = updates.check_and_download_update(); });
  }
  for (const auto& a : answers) {
    ASSERT_TRUE(a);
    EXPECT_EQ(static_cast<const Update::variant&>(*a), (Update::variant{states::Ready{"2.18.0"}}));
  }
  EXPECT_EQ(server_.manifest_gets.load(), 1);
  EXPECT_EQ(server_.release_gets.load(), 1);
  // unknown → downloading → ready, each told once.
  EXPECT_EQ(notified_.load(), 2);
}

// An install asked for during a download neither fails nor starts a second one: it waits for the
// running one and then replaces the executable.
TEST_F(Updater, InstallWhileDownloadingWaitsThenInstalls) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  server_.release_delay = std::chrono::milliseconds(300);
  Updates updates(settings());
  std::jthread background([&] { (void)updates.check_and_download_update(); });
  // The install below has to meet a download under way. Polling every 2 ms finds the Downloading
  // state within the 300 ms the server holds the release back.
  while (!std::holds_alternative<states::Downloading>(updates.update_status())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(updates.install_update_now());
  EXPECT_EQ(read_file(exe_), successor);
  EXPECT_EQ(server_.release_gets.load(), 1);
  EXPECT_EQ(exit_requests_.load(), 1);
}

// A failed check is not remembered as the answer, so the next call asks the server again. The
// manifest is fetched twice in all: once for the 503 and once for the success.
TEST_F(Updater, FailedFirstCheckLetsTheNextCheckAgain) {
  server_.manifest_status = 503;
  Updates updates(settings());
  EXPECT_FALSE(updates.check_and_download_update());
  server_.manifest_status = 200;
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  auto second = updates.check_and_download_update();
  ASSERT_TRUE(second);
  EXPECT_TRUE(std::holds_alternative<states::Ready>(*second));
  EXPECT_EQ(server_.manifest_gets.load(), 2);
  // Ready: a further check asks nothing.
  EXPECT_TRUE(updates.check_and_download_update());
  EXPECT_EQ(server_.manifest_gets.load(), 2);
}

// Follows one install to its end: the new bytes, their mode, the empty surroundings, the exit
// request, and then the successor's start, which must wait for the callback.
TEST_F(Updater, InstallsInPlaceAndStartsTheSuccessorAfterTheGuard) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  Updates updates(settings());
  ASSERT_TRUE(updates.install_update_now());
  EXPECT_EQ(read_file(exe_), successor);
  struct stat st {};
  ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
  // The mask drops the file type bits that `st_mode` also holds, leaving the permissions: the
  // owner alone may read, write and run the successor.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(folder_entries(), (std::vector<fs::path>{"plovern"}));  // nothing left beside it
  EXPECT_EQ(exit_requests_.load(), 1);
  EXPECT_TRUE(std::holds_alternative<states::Installing>(updates.update_status()));
  ASSERT_TRUE(updates.restart_args());
  // The path of the executable comes first, then the arguments this process was given, so the
  // successor starts as its predecessor did.
  EXPECT_EQ(*updates.restart_args(), (std::vector<std::string>{exe_.string(), "--from-test"}));

  // The guard file stands until the callback removes it. The successor's first line then reads
  // "free", which shows that the callback ran before the start and not after it.
  write_file(exe_.parent_path() / "guard", "");
  bool released = false;
  ASSERT_TRUE(restart_if_asked(updates, [&] {
    released = true;
    fs::remove(exe_.parent_path() / "guard");
  }));
  EXPECT_TRUE(released);
  const fs::path started = exe_.parent_path() / "started";
  // The successor is a process of its own and writes this file in its own time, so the test has to
  // wait for it.
  ASSERT_TRUE(testing::eventually([&] { return fs::exists(started); }));
  EXPECT_EQ(read_file(started), "free\n--from-test\n");
  // Collects children that have ended without waiting for others: `waitpid` answers 0 while one
  // still runs and -1 when none is left, and both end the loop.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// A restart in the background passes `--hidden` on so that no window comes up. Arguments that
// already have it are left as they are, so both rounds expect the same list.
TEST_F(Updater, BackgroundRestartAddsHiddenOnce) {
  for (bool already_hidden : {false, true}) {
    SCOPED_TRACE(already_hidden);
    server_.manifest = server_.manifest_for("2.18.0", good_signature());
    auto s = settings();
    if (already_hidden) s.args.push_back("--hidden");
    Updates updates(s);
    ASSERT_TRUE(updates.check_and_download_update());
    ASSERT_TRUE(updates.install_and_restart(true));
    EXPECT_EQ(*updates.restart_args(), (std::vector<std::string>{exe_.string(), "--from-test", "--hidden"}));
  }
}

TEST_F(Updater, FailedRestartIsLoggedAndStillEnds) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  Updates updates(settings());
  ASSERT_TRUE(updates.install_update_now());
  // Removed after the install succeeded, so that the failure comes from starting the successor and
  // from nothing before it.
  fs::remove(exe_);
  // True means that a restart was asked for, not that it worked: the caller ends in both cases. An
  // empty callback is accepted.
  EXPECT_TRUE(restart_if_asked(updates, {}));
  auto failed = logged("restart-failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, logs::Level::error);
  EXPECT_TRUE(failed[0].message.starts_with("Plovern could not start again: ")) << failed[0].message;
}

TEST_F(Updater, NothingToRestartWithoutAnInstall) {
  Updates updates(settings());
  bool released = false;
  // With no install there are no restart arguments, so the callback must not run: it would release
  // what the still running application holds.
  EXPECT_FALSE(restart_if_asked(updates, [&] { released = true; }));
  EXPECT_FALSE(released);
}

TEST_F(Updater, FailedInstallKeepsTheExecutableAndBacksOff) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  // An executable path that cannot be replaced: a folder stands there.
  fs::remove(exe_);
  // A file cannot be renamed onto a folder, so the install gets as far as its last step and fails
  // there.
  fs::create_directory(exe_);
  write_file(exe_ / "inside", "kept");
  Updates updates(settings());
  updates.set_quiet_test([] { return true; });
  auto first = updates.install_update_now();
  ASSERT_FALSE(first);
  EXPECT_TRUE(describe_update(first.error()).starts_with("could not update Plovern: renaming "))
      << describe_update(first.error());
  EXPECT_EQ(read_file(exe_ / "inside"), "kept");
  // The new file written beside the target has to be gone after the failure, or each later attempt
  // would leave another.
  EXPECT_EQ(folder_entries(), (std::vector<fs::path>{"plovern"}));
  // The state returns from Installing to Ready, so the checked download is kept and a later
  // attempt needs no new one.
  EXPECT_EQ(static_cast<const Update::variant&>(updates.update_status()),
            (Update::variant{states::Ready{"2.18.0"}}));
  EXPECT_EQ(exit_requests_.load(), 0);
  EXPECT_FALSE(updates.restart_args());

  // Three days of minute ticks: attempts 1, 2, 4 … minutes apart, at most a day.
  std::vector<int> attempts;
  // The clock is the fixture's and moves by hand, so three days pass without waiting. An attempt
  // shows as a change in the notification count, since the state goes to Installing and back; a
  // tick that is still backing off tells nothing.
  for (int minute = 0; minute <= 3 * 1440; ++minute) {
    clock_ = std::chrono::steady_clock::time_point{} + std::chrono::minutes(minute);
    const int before = notified_.load();
    updates.install_test();
    if (notified_.load() != before) attempts.push_back(minute);
  }
  // The user's failed install above sets the first wait to 1 minute, and each failure doubles it:
  // 1, then 1+2=3, 3+4=7, up to 1023+1024=2047. The next wait would be 2048 minutes but is held to
  // a day, 1440, giving 3487. One more day is 4927, past the end at 4320.
  EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 3487}));
  // The release stays pending: a user's install still tries at once.
  EXPECT_FALSE(updates.install_update_now());
}

// A file system that gives every file `given_mode` and answers each mode
// change with `refusal`, or with success where that is 0, in place of fchmod.
mode_t given_mode = 0;
int refusal = 0;
int give_own_mode(int fd, mode_t) {
  // The mode asked for is ignored and the given one really set, even when the call then reports a
  // refusal, so a later look at the file finds `given_mode`. A failure of the real call keeps its
  // own `errno`.
  if (::fchmod(fd, given_mode) != 0) return -1;
  if (refusal == 0) return 0;
  errno = refusal;
  return -1;
}

// An executable its owner could not run would end every later start: where
// its file system keeps a mode without the owner's execute bit, the install
// fails as in an unwritable folder, and the old executable stays; one that
// keeps the bit installs.
TEST_F(Updater, AnInstallWhoseFileSystemKeepsAModeItsOwnerCannotRunFails) {
  struct Case {
    int refusal;
    mode_t given;
    bool installs;
  };
  // What decides is the owner's execute bit, not the answer to the mode change. A refusal with
  // 0755 installs, since the file can run anyway, while a reported success that leaves 0644 or
  // 0600 fails.
  const Case cases[] = {{EPERM, 0644, false}, {0, 0644, false}, {0, 0600, false}, {EPERM, 0755, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{:o}, {}", c.given, c.refusal ? "refused" : "answered with success"));
    // Bytes and mode are set again in each round, since the checks below compare with exactly
    // these.
    write_file(exe_, "the old executable");
    ASSERT_EQ(::chmod(exe_.c_str(), 0755), 0);
    server_.manifest = server_.manifest_for("2.18.0", good_signature());
    Updates updates(settings());
    // The fixture counts exits over all rounds, so a failed install is compared with the count
    // before it.
    const int exits = exit_requests_.load();
    given_mode = c.given;
    refusal = c.refusal;
    const auto setter = platform::replace_mode_setter(give_own_mode);
    const auto installed = updates.install_update_now();
    // The setter is shared by the whole process. It goes back before the first ASSERT, which could
    // otherwise leave the test with the replacement still in place.
    platform::replace_mode_setter(setter);
    struct stat st {};
    ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
    EXPECT_EQ(folder_entries(), (std::vector<fs::path>{"plovern"}));
    if (c.installs) {
      ASSERT_TRUE(installed) << describe_update(installed.error());
      EXPECT_EQ(read_file(exe_), successor);
      EXPECT_EQ(st.st_mode & 0777, c.given);
      continue;
    }
    ASSERT_FALSE(installed);
    // A refusal is told with the system's error. A false success has no error to give, so the
    // sentence says that the mode asked for, 700, was not kept.
    const std::string why =
        c.refusal ? fmt::format("chmod of {} failed: {}", exe_.string(), platform::error_text(c.refusal))
                  : fmt::format("chmod of {} to 700 succeeded but its file system kept its own mode",
                                exe_.string());
    EXPECT_EQ(describe_update(installed.error()),
              fmt::format("could not update Plovern: {}; the mode its file system gives ({:o}) does not let "
                          "its owner run it",
                          why, c.given));
    EXPECT_EQ(read_file(exe_), "the old executable");
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(static_cast<const Update::variant&>(updates.update_status()),
              (Update::variant{states::Ready{"2.18.0"}}));
    EXPECT_EQ(exit_requests_.load(), exits);
  }
}

// A real mount that refuses every mode change and makes every file 0644, as
// `bindfs --chmod-deny --create-with-perms=0644` does: the install over a
// runnable executable there fails and leaves it. Skipped where bindfs
// cannot mount.
TEST(UpdaterInstall, OnAMountThatMakesEveryFile0644TheOldExecutableStays) {
  if (::access("/usr/bin/bindfs", X_OK) != 0) GTEST_SKIP() << "bindfs is not installed";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "there is no /dev/fuse to use";
  TestFolder t;
  // `source` holds the real files and `stick` shows them through the mount, so the install has to
  // work on the path under `stick`.
  const fs::path source = t.path() / "source", stick = t.path() / "stick", exe = stick / "plovern";
  fs::create_directories(source);
  fs::create_directories(stick);
  write_file(source / "plovern", "the old executable");
  // Set in the source before mounting, since the mount refuses each mode change.
  ASSERT_EQ(::chmod((source / "plovern").c_str(), 0755), 0);
  // `-f` keeps bindfs in the foreground, so this child is the mount itself and its end can be
  // waited for.
  auto bindfs = platform::ChildProcess::start(
      {"/usr/bin/bindfs", {"-f", "--chmod-deny", "--create-with-perms=0644", source, stick}, {}, false});
  ASSERT_TRUE(bindfs) << bindfs.error();
  // Fields in the mounts table are parted by spaces; with one on each side, a longer path that
  // merely starts the same does not match.
  const std::string listed = " " + stick.string() + " ";
  const auto mounted = [&] { return read_file("/proc/self/mounts").find(listed) != std::string::npos; };
  const auto ended = [&] {
    // A deadline of now makes the wait a mere look: `deadline` means that bindfs still runs.
    return bindfs->wait_exit(std::chrono::steady_clock::now(), {}).what != platform::Waited::deadline;
  };
  // Waits for either outcome, so a bindfs that gives up leads to the skip below at once and not
  // after the full wait.
  ASSERT_TRUE(testing::eventually([&] { return mounted() || ended(); }));
  if (!mounted()) GTEST_SKIP() << "bindfs could not mount: " << bindfs->error_output();
  // Results are only gathered from here to the unmount. An ASSERT in between would leave the test
  // with the folder still mounted, and after the unmount the path no longer shows the files.
  const auto installed = install_executable(exe, successor);
  struct stat st {};
  const int looked = ::stat(exe.c_str(), &st);
  const std::string kept = read_file(exe);
  std::vector<fs::path> there;
  for (const auto& entry : fs::directory_iterator(stick)) there.push_back(entry.path().filename());
  EXPECT_EQ(run(fmt::format("fusermount -u '{}'", stick.string())), 0);
  EXPECT_EQ(bindfs->wait_exit(std::chrono::steady_clock::now() + testing::patient_wait, {}).what,
            platform::Waited::done);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), fmt::format("chmod of {} failed: {}; the mode its file system gives (644) does "
                                           "not let its owner run it",
                                           exe.string(), platform::error_text(EPERM)));
  ASSERT_EQ(looked, 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(kept, "the old executable");
  EXPECT_EQ(there, (std::vector<fs::path>{"plovern"}));
}

TEST_F(Updater, InstallTestWaitsForAQuietMoment) {
  struct Case {
    std::string name;
    bool quiet_given;
    bool quiet;
    // In order: whether there is a window, whether it has the focus and whether it is visible, the
    // last two empty where the system does not tell.
    MainWindow window;
    std::optional<bool> background;  // none: no install
  };
  // What cannot be read counts as the case that disturbs the user less: an unknown focus as
  // focused, so nothing installs, and an unknown visibility as visible, so the window comes back
  // after the restart.
  const std::vector<Case> cases = {
      {"no quiet test", false, true, {}, std::nullopt},
      {"not quiet", true, false, {}, std::nullopt},
      {"no window", true, true, {false, std::nullopt, std::nullopt}, true},
      {"focused", true, true, {true, true, true}, std::nullopt},
      {"focus unreadable", true, true, {true, std::nullopt, true}, std::nullopt},
      {"visible, not focused", true, true, {true, false, true}, false},
      {"hidden", true, true, {true, false, false}, true},
      {"visibility unreadable", true, true, {true, false, std::nullopt}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    write_file(exe_, "the old executable");
    server_.manifest = server_.manifest_for("2.18.0", good_signature());
    auto s = settings();
    s.main_window = [w = test.window] { return w; };
    Updates updates(s);
    if (test.quiet_given) updates.set_quiet_test([q = test.quiet] { return q; });
    // In the "not quiet" case this one would allow the install if it replaced the first, so that
    // case also proves that the first one stays.
    if (test.quiet_given) updates.set_quiet_test([] { return true; });  // a second one is ignored
    ASSERT_TRUE(updates.check_and_download_update());
    updates.install_test();
    if (!test.background) {
      EXPECT_FALSE(updates.restart_args());
      EXPECT_EQ(read_file(exe_), "the old executable");
      continue;
    }
    ASSERT_TRUE(updates.restart_args());
    // The last argument tells the two restarts apart: a background one ends in `--hidden`, the
    // other in the fixture's own `--from-test`.
    const bool hidden = updates.restart_args()->back() == "--hidden";
    EXPECT_EQ(hidden, *test.background);
    EXPECT_EQ(read_file(exe_), successor);
  }
}

// Nothing here calls the check or the install: the task behind `start_updates` has to do both on
// its ticks.
TEST_F(Updater, BackgroundTaskChecksThenInstalls) {
  server_.manifest = server_.manifest_for("2.18.0", good_signature());
  auto s = settings();
  s.tick = std::chrono::milliseconds(5);
  s.ticks_per_check = 3;
  // The fixture's clock stands still unless moved by hand, so the task gets the real one.
  s.now = [] { return std::chrono::steady_clock::now(); };
  auto updates = start_updates(s);
  updates->set_quiet_test([] { return true; });
  // Gives the task about two seconds, 400 looks 5 ms apart, and stops at the first sign of an
  // install.
  for (int i = 0; i < 400 && !updates->restart_args(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(updates->restart_args());
  EXPECT_EQ(updates->restart_args()->back(), "--hidden");
  EXPECT_EQ(read_file(exe_), successor);
}

TEST_F(Updater, SameStateIsToldOnce) {
  server_.manifest = server_.manifest_for("2.17.0", good_signature("2.17.0"));
  Updates updates(settings());
  ASSERT_TRUE(updates.check_and_download_update());
  ASSERT_TRUE(updates.check_and_download_update());
  // Two checks end in the same state, and only the change from unknown to current is told and
  // logged.
  EXPECT_EQ(notified_.load(), 1);
  auto told = logged("update");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].level, logs::Level::info);
  EXPECT_EQ(told[0].message, "current");
  EXPECT_EQ(told[0].context, (plovern_core::json::Json{{"state", "current"}}));
  auto install = updates.install_update_now();
  ASSERT_FALSE(install);
  EXPECT_EQ(describe_update(install.error()), "Plovern is up to date");
}

TEST(UpdaterOff, DevelopmentCopyDoesNotUpdate) {
  // Settings left at their defaults turn updating off. A check then succeeds with Off, so callers
  // need no error path for it, while an install is refused with a sentence of its own.
  Updates updates(UpdatesSettings{});
  auto check = updates.check_and_download_update();
  ASSERT_TRUE(check);
  EXPECT_TRUE(std::holds_alternative<states::Off>(*check));
  auto install = updates.install_update_now();
  ASSERT_FALSE(install);
  EXPECT_EQ(describe_update(install.error()), "this development copy does not update itself");
  EXPECT_EQ(describe_update(UpdateError::installing()), "the update is being installed already");
}

TEST(UpdaterJson, StatesAndSchema) {
  EXPECT_EQ(update_to_json(states::Ready{"1.2.0"}).dump(), R"({"state":"ready","version":"1.2.0"})");
  EXPECT_EQ(update_to_json(states::Off{}).dump(), R"({"state":"off"})");
  EXPECT_EQ(state_name(states::Installing{"3"}), "installing");
  auto schema = update_schema();
  ASSERT_TRUE(schema);
  EXPECT_NE(schema->dump().find("Downloaded and its signature checked"), std::string::npos);
}

TEST(UpdaterJson, TheStateIsDescribedWithItsExample) {
  auto schema = update_schema();
  ASSERT_TRUE(schema);
  const std::string want =
      "Where updating stands, as the window and `get_status` show it:\n"
      "`{ \"state\": \"ready\", \"version\": \"1.2.0\" }`.";
  // Dumping the wanted text escapes its quotes and line break as the schema's dump does. The outer
  // quotes are part of the search, so the description has to be this text and nothing more.
  EXPECT_NE(schema->dump().find(plovern_core::json::Json(want).dump()), std::string::npos) << schema->dump();
}

TEST(UpdaterVersions, TheUpdaterComparesTheApplicationsOwnVersion) {
  EXPECT_EQ(release_component_settings().current_version, app_version);
  // The literal has to be changed with each release; the other lines hold the updater, the context
  // and the package to the same value.
  EXPECT_EQ(app_version, "2.17.0");
  const AppContext context = make_app_context(AssetSet::embedded());
  EXPECT_EQ(context.version, app_version);
  EXPECT_EQ(fmt::format("{}.{}.{}", context.package.major, context.package.minor, context.package.patch),
            app_version);
}

TEST(UpdaterVersions, Order) {
  // Reads through the optional unchecked, so it may only be given texts that are valid versions.
  auto v = [](const char* t) { return *read_version(t); };
  EXPECT_LT(v("2.17.0"), v("2.18.0"));
  // Parts compare as numbers: as text, "2.9.0" would sort after "2.10.0".
  EXPECT_LT(v("2.9.0"), v("2.10.0"));
  EXPECT_LT(v("2.18.0-rc.1"), v("2.18.0"));
  EXPECT_EQ(v("1.2.3"), v("1.2.3"));
  // Exactly three numbers are needed, and a dash must have something after it. The last text has a
  // number too large for 64 bits, which is refused and not wrapped round.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "a.b.c", "1.2.3-", "-1.2.3", "1..3", "1.2.99999999999999999999"}) {
    EXPECT_FALSE(read_version(bad)) << bad;
  }
  EXPECT_TRUE(comment_names_version("version:1.2.3", "1.2.3"));
  // The whole word has to match: "1.2.30" begins with the wanted version and "myversion:" ends in
  // the wanted label, and neither counts.
  EXPECT_FALSE(comment_names_version("version:1.2.30", "1.2.3"));
  EXPECT_FALSE(comment_names_version("myversion:1.2.3", "1.2.3"));
}

TEST(UpdaterFetch, HttpsOnlyUnlessAllowed) {
  // The address is refused for its scheme before any connection, so it does not matter whether
  // something listens on that port.
  auto answer = fetch_url("http://127.0.0.1:1/x", FetchOptions{10, false, 5});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the update address is not an HTTPS address");
  // Allowing plain HTTP opens no other scheme: a file address still fails.
  EXPECT_FALSE(fetch_url("file:///etc/passwd", FetchOptions{10, true, 5}));
}

TEST(UpdaterKey, BuildSettingForms) {
  // An empty setting has its own sentence, so a build without a key is told apart from one whose
  // key is malformed.
  EXPECT_EQ(read_public_key("").error(), "this build has no update key");
  EXPECT_FALSE(read_public_key("not a key"));
  EXPECT_TRUE(read_public_key("RWRpfXSAWeHHJn9B0dXPUen3KJeevd4XtN6spXkP6aePw1wsuJQOtF1A"));
}

}  // namespace
}  // namespace plovern_lib::updates
