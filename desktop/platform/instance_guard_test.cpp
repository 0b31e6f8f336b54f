#include "desktop/platform/instance_guard.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/platform/local_socket.h"
#include "testing/descriptor_limit.h"
#include "testing/eventually.h"
#include "testing/file_locks.h"
#include "testing/test_folder.h"

extern char** environ;

namespace plovern_lib::platform {
namespace {

TEST(InstanceGuard, HandOverMessageRoundTrips) {
  SecondStart start{{"/usr/bin/plovern", "--hidden", "", "ünï"}, "/home/ann"};
  auto back = decode_second_start(encode_second_start(start));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, start.args);
  EXPECT_EQ(back->cwd, start.cwd);
  EXPECT_FALSE(decode_second_start(""));
  EXPECT_FALSE(decode_second_start(std::string("cwd\0arg", 7)));
}

// The start a guard is handed, as its listener gets it.
struct Received {
  std::mutex lock;
  std::condition_variable seen;
  std::optional<SecondStart> start;
  void listen_on(InstanceGuard& guard) {
    guard.listen([this](SecondStart handed) {
      std::lock_guard g(lock);
      start = std::move(handed);
      seen.notify_all();
      return true;
    });
  }
  std::optional<SecondStart> wait() {
    std::unique_lock g(lock);
    seen.wait_for(g, testing::patient_wait, [&] { return start.has_value(); });
    return start;
  }
};

TEST(InstanceGuard, SecondStartIsHandedToTheFirst) {
  testing::TestFolder folder;
  SecondStart first{{"plovern"}, "/"};
  auto taken = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", first, 500);
  ASSERT_TRUE(taken) << taken.error();
  auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "net.tamrick.plovern.instance").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Received received;
  received.listen_on(*guard);
  SecondStart second{{"plovern", "--hidden"}, "/tmp"};
  auto outcome = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", second, 2000);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*outcome));
  auto start = received.wait();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->args, second.args);
  EXPECT_EQ(start->cwd, "/tmp");

  // Given up, the guard can be taken again.
  guard->release();
  auto again = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", first, 500);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*again));
}

TEST(InstanceGuard, StaleSocketOfADeadInstanceIsReplaced) {
  testing::TestFolder folder;
  auto socket_path = folder.path() / "net.tamrick.plovern.instance";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // bound but never listening: what a crash leaves
  auto taken = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*taken));
}

// A connection of the same user to the guard's socket that may send a
// little and then stays open.
int connect_to(const std::filesystem::path& socket_path, std::string_view send = {}) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (!send.empty()) {
    EXPECT_EQ(::write(fd, send.data(), send.size()), static_cast<ssize_t>(send.size()));
  }
  return fd;
}

TEST(InstanceGuard, IdleAndSlowConnectionsNeverDelayAHandOver) {
  struct Case {
    std::string name;
    int idle;             // connected, sending nothing
    int slow;             // sent part of a message, never finishing
    bool garbage_closed;  // one that sent no message and closed
  };
  const Case cases[] = {
      {"none", 0, 0, false},
      {"three idle", 3, 0, false},
      {"slow writers", 0, 3, true},
      {"more than are served at once", 20, 4, true},
  };
  for (const auto& c : cases) {
    testing::TestFolder folder;
    auto taken = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
    ASSERT_TRUE(taken) << taken.error();
    auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
    std::mutex lock;
    std::vector<SecondStart> received;
    guard->listen([&](SecondStart start) {
      std::lock_guard g(lock);
      received.push_back(std::move(start));
      return true;
    });
    const auto socket_path = folder.path() / "net.tamrick.plovern.instance";
    std::vector<int> held;
    for (int i = 0; i < c.idle; ++i) held.push_back(connect_to(socket_path));
    for (int i = 0; i < c.slow; ++i) held.push_back(connect_to(socket_path, "/tmp"));
    if (c.garbage_closed) ::close(connect_to(socket_path, "no message"));

    // Before the change each idle connection was read for 2 s in turn.
    const auto began = std::chrono::steady_clock::now();
    auto outcome =
        take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern", "--x"}, "/w"}, 1500);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*outcome)) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500)) << c.name;
    {
      std::lock_guard g(lock);
      ASSERT_EQ(received.size(), 1u) << c.name;
      EXPECT_EQ(received[0].cwd, "/w");
    }
    // The held connections are closed at their read limit, unanswered.
    for (int fd : held) {
      pollfd p{fd, POLLIN, 0};
      EXPECT_EQ(::poll(&p, 1, 3000), 1) << c.name;
      char byte;
      EXPECT_EQ(::read(fd, &byte, 1), 0) << c.name;
      ::close(fd);
    }
    guard->release();
  }
}

TEST(InstanceGuard, HolderThatNeverAnswersIsAnError) {
  testing::TestFolder folder;
  auto taken = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken);
  // Holding the lock but not listening: the second start gives up in time.
  auto outcome = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern"}, "/"}, 300);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Plovern is already running but did not answer.");
}

// Two starts given two runtime folders (or a runtime folder made afresh
// under a running instance) share one data folder: the second is handed to
// the first, through the socket the data folder's lock names.
TEST(InstanceGuard, OneDataFolderHasOneInstanceWhateverTheRuntimeFolder) {
  testing::TestFolder folder;
  const auto data = folder.path() / "data";
  const auto first_runtime = folder.path() / "run-1", second_runtime = folder.path() / "run-2";
  std::filesystem::create_directories(first_runtime);
  std::filesystem::create_directories(second_runtime);
  auto taken = take_instance_guard(first_runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
  const auto lock_path = data / "instance.lock";
  struct stat info {};
  ASSERT_EQ(::lstat(lock_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::stringstream record;
  record << std::ifstream(lock_path).rdbuf();
  EXPECT_EQ(record.str(),
            fmt::format("{}\n{}", ::getpid(), (first_runtime / "net.tamrick.plovern.instance").string()));

  Received received;
  received.listen_on(*guard);
  auto second =
      take_instance_guard(second_runtime, data, "net.tamrick.plovern", {{"plovern", "--hidden"}, "/w"}, 2000);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  auto start = received.wait();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->cwd, "/w");
  // The second start left nothing in its own runtime folder.
  EXPECT_TRUE(std::filesystem::is_empty(second_runtime));

  // With the first's socket gone (its runtime folder removed at log-out),
  // a start cannot reach it and says so; the first keeps its data folder.
  std::filesystem::remove(first_runtime / "net.tamrick.plovern.instance");
  auto third = take_instance_guard(second_runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 300);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(),
            fmt::format("Plovern is already running with the data folder {} (process {}) but did "
                        "not answer; end it, then start Plovern again.",
                        data.string(), ::getpid()));
  EXPECT_TRUE(std::filesystem::is_empty(second_runtime));

  // Given up, both locks are free again.
  guard->release();
  auto again = take_instance_guard(second_runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*again));
}

// The first start's guard of `data`, its socket in `runtime`.
void take_holder(const std::filesystem::path& data, const std::filesystem::path& runtime,
                 std::unique_ptr<InstanceGuard>& guard) {
  std::filesystem::create_directories(runtime);
  auto taken = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
}

// An ending instance takes no more hand-overs but still holds its data
// folder: a start made then finds no one to hand over to, waits, and takes
// the guard once the ending one lets go, rather than give up at once.
TEST(InstanceGuard, AStartWaitsForAHolderThatTakesNoMoreHandOvers) {
  testing::TestFolder folder;
  const auto data = folder.path() / "data", runtime = folder.path() / "run";
  std::unique_ptr<InstanceGuard> ending;
  ASSERT_NO_FATAL_FAILURE(take_holder(data, runtime, ending));
  Received received;
  received.listen_on(*ending);
  ending->stop_listening();
  EXPECT_FALSE(std::filesystem::exists(runtime / "net.tamrick.plovern.instance"));

  // Each look at the lock file is one try; the ending one lets go once the
  // start has tried and come back for another.
  std::atomic<int> looks = 0;
  LockLookup counted;
  counted.open = [&](const char* path, int flags) {
    if (++looks == 2) ending->release();
    return ::open(path, flags);
  };
  auto second = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern", "--hidden"}, "/w"},
                                    60'000, counted);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*second));
  EXPECT_GE(looks.load(), 2);
  std::lock_guard hold(received.lock);
  EXPECT_FALSE(received.start) << "handed to an instance that had stopped taking starts";
}

// A holder whose quit was asked still listens but takes no start: the start
// is not told it was taken, tries again, and takes the guard once the holder
// lets go.
TEST(InstanceGuard, AStartTheHolderDoesNotTakeWaitsForItsLocks) {
  testing::TestFolder folder;
  const auto data = folder.path() / "data", runtime = folder.path() / "run";
  std::unique_ptr<InstanceGuard> ending;
  ASSERT_NO_FATAL_FAILURE(take_holder(data, runtime, ending));
  std::atomic<int> offered = 0;
  ending->listen([&](SecondStart) {
    ++offered;
    offered.notify_all();
    return false;
  });
  // Lets go once the start has been refused twice.
  std::jthread letting_go([&] {
    for (int seen = offered.load(); seen < 2; seen = offered.load()) offered.wait(seen);
    ending->release();
  });
  auto second =
      take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern", "--hidden"}, "/w"}, 60'000);
  const int refused = offered.load();
  offered = 2;  // the letting go never waits past here
  offered.notify_all();
  letting_go.join();
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*second));
  EXPECT_GE(refused, 2);
}

TEST(InstanceGuard, NoChildKeepsTheLocks) {
  testing::TestFolder folder;
  const auto data = folder.path() / "data";
  auto taken = take_instance_guard(folder.path(), data, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
  EXPECT_FALSE(testing::lock_is_free(data / "instance.lock"));
  // A program started while the guard is held, that outlives it. A child
  // holds what it inherits until its exec has let the close-on-exec
  // descriptors go, a moment after posix_spawn has returned: the parent goes
  // on once the child has its new memory. The shell says when it runs.
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, started[1], STDOUT_FILENO);
  char shell[] = "/bin/sh", command[] = "-c", script[] = "echo; exec /bin/sleep 1000";
  char* argv[] = {shell, command, script, nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, shell, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(started[1]);
  char said = 0;
  // Never hangs: the shell writes its line, or ends and closes the pipe.
  const bool running = spawned == 0 && ::read(started[0], &said, 1) == 1;
  ::close(started[0]);
  ASSERT_EQ(spawned, 0);
  EXPECT_TRUE(running) << "the child never said it runs";
  guard->release();
  EXPECT_TRUE(testing::lock_is_free(data / "instance.lock"));
  EXPECT_TRUE(testing::lock_is_free(folder.path() / "net.tamrick.plovern.lock"));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

std::string file_text(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A data folder and a runtime folder, both made, for one start.
struct StartFolders {
  testing::TestFolder folder;
  std::filesystem::path data = folder.path() / "data", runtime = folder.path() / "run";
  StartFolders() {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(runtime);
  }
};

// Whatever stands where the data folder's lock belongs and is no living
// instance's lock is put aside; the start goes on with a fresh lock, and
// nothing of the user's is written.
TEST(InstanceGuard, AStrayLockFileIsPutAsideAndTheStartGoesOn) {
  enum class Stray { hard_link, symlink, dangling_symlink, folder, read_only, fifo, other_owner };
  struct Case {
    const char* name;
    Stray stray;
  };
  const Case cases[] = {
      {"hard link to a file of the user's", Stray::hard_link},
      {"symbolic link to a file", Stray::symlink},
      {"dangling symbolic link", Stray::dangling_symlink},
      {"folder", Stray::folder},
      {"read-only file", Stray::read_only},
      {"FIFO", Stray::fifo},
      {"file of another user", Stray::other_owner},
  };
  const std::string notes = "my notes, not to be touched\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StartFolders folders;
    const auto& folder = folders.folder;
    const auto &data = folders.data, &runtime = folders.runtime;
    const auto lock = data / "instance.lock", other = folder.path() / "notes.txt";
    std::ofstream(other) << notes;
    switch (c.stray) {
      case Stray::hard_link:
        ASSERT_EQ(::link(other.c_str(), lock.c_str()), 0);
        break;
      case Stray::symlink:
        std::filesystem::create_symlink(other, lock);
        break;
      case Stray::dangling_symlink:
        std::filesystem::create_symlink(folder.path() / "nowhere", lock);
        break;
      case Stray::folder:
        std::filesystem::create_directories(lock / "inside");
        break;
      case Stray::read_only:
        std::ofstream(lock) << "12\n/old/socket";
        ASSERT_EQ(::chmod(lock.c_str(), 0444), 0);
        break;
      case Stray::fifo:
        ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        break;
      case Stray::other_owner:
        std::ofstream(lock) << "12\n/old/socket";
        if (::chown(lock.c_str(), ::getuid() + 1, ::getgid() + 1) != 0) {
          std::printf("skipped: a file of another user needs root\n");
          continue;
        }
        break;
    }
    struct stat was {};
    ASSERT_EQ(::lstat(lock.c_str(), &was), 0);

    // The start answers as soon as it holds the lock: the long deadline only
    // lets a start on a loaded machine finish, looking again at what the
    // system lists as held until then.
    auto taken = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 30000);
    ASSERT_TRUE(taken) << taken.error();
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*taken));
    auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
    EXPECT_EQ(file_text(other), notes);
    struct stat fresh {
    }, aside{};
    ASSERT_EQ(::lstat(lock.c_str(), &fresh), 0);
    EXPECT_TRUE(S_ISREG(fresh.st_mode));
    EXPECT_EQ(fresh.st_nlink, 1u);
    EXPECT_EQ(fresh.st_mode & 0777, 0600u);
    EXPECT_EQ(file_text(lock),
              fmt::format("{}\n{}", ::getpid(), (runtime / "net.tamrick.plovern.instance").string()));
    // The stray itself, kept under the name the log's unreadable files take.
    ASSERT_EQ(::lstat((data / "instance.lock.unreadable").c_str(), &aside), 0);
    EXPECT_EQ(aside.st_ino, was.st_ino);
    EXPECT_FALSE(testing::lock_is_free(lock));

    // The fresh lock is a living instance's: a later start hands over.
    Received received;
    received.listen_on(*guard);
    const auto later = folder.path() / "run-later";
    std::filesystem::create_directories(later);
    auto second = take_instance_guard(later, data, "net.tamrick.plovern", {{"plovern"}, "/w"}, 30000);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
    auto start = received.wait();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->cwd, "/w");
  }
}

// A lock file that looks stray (the user linked it elsewhere, or made it
// read-only) while its instance lives is still that instance's: a start
// hands over rather than becoming a second instance of the data folder.
TEST(InstanceGuard, ALivingInstancesLockIsHandedOverEvenWhenItLooksStray) {
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& lock, const std::filesystem::path& elsewhere);
  };
  const Case cases[] = {
      {"untouched", [](const auto&, const auto&) {}},
      {"linked elsewhere",
       [](const auto& lock, const auto& elsewhere) { ::link(lock.c_str(), elsewhere.c_str()); }},
      {"made read-only", [](const auto& lock, const auto&) { ::chmod(lock.c_str(), 0400); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestFolder folder;
    const auto data = folder.path() / "data", first = folder.path() / "run-1",
               second = folder.path() / "run-2";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    auto taken = take_instance_guard(first, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
    ASSERT_TRUE(taken) << taken.error();
    auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
    Received received;
    received.listen_on(*guard);
    c.spoil(data / "instance.lock", folder.path() / "elsewhere");

    auto later = take_instance_guard(second, data, "net.tamrick.plovern", {{"plovern"}, "/w"}, 2000);
    ASSERT_TRUE(later) << later.error();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*later));
    EXPECT_TRUE(received.wait());
    EXPECT_FALSE(std::filesystem::exists(data / "instance.lock.unreadable"));
  }
}

// A child process that takes the flock of `path` (waiting for it while
// another holds it) and keeps it until killed.
struct LockingChild {
  pid_t pid = -1;
  int ready = -1;  // readable once the child holds the lock
  explicit LockingChild(const std::filesystem::path& path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      // Only calls that are safe after a fork.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      char byte = 1;
      (void)!::write(fds[1], &byte, 1);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    ready = fds[0];
  }
  bool holds() const {
    pollfd p{ready, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  void end() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~LockingChild() {
    end();
    if (ready >= 0) ::close(ready);
  }
};

std::string system_locks() {
  std::stringstream text;
  text << std::ifstream("/proc/locks").rdbuf();
  return text.str();
}

// A file as the list of locks names it on a file system whose devices agree.
LockedFile listed_as_stat(dev_t device, ino_t inode) {
  return {device, device, inode};
}

// The system's list of locks, read as a start reads it, names the process
// that holds a real lock, and not one that only waits for it.
TEST(InstanceGuard, TheSystemsLockListNamesWhoHoldsAFile) {
  testing::TestFolder folder;
  const auto path = folder.path() / "instance.lock", other = folder.path() / "other";
  std::ofstream(path) << "";
  std::ofstream(other) << "";
  struct stat file {};
  struct stat unlocked {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat(other.c_str(), &unlocked), 0);
  EXPECT_FALSE(lock_holder(system_locks(), listed_as_stat(file.st_dev, file.st_ino)));

  LockingChild holder(path);
  ASSERT_TRUE(testing::eventually([&] { return holder.holds(); }));
  LockingChild waiter(path);
  // The waiter is listed once it blocks on the lock.
  ASSERT_TRUE(testing::eventually(
      [&] { return system_locks().find(fmt::format(" {} ", waiter.pid)) != std::string::npos; }));
  EXPECT_EQ(lock_holder(system_locks(), listed_as_stat(file.st_dev, file.st_ino)), holder.pid);
  EXPECT_FALSE(lock_holder(system_locks(), listed_as_stat(unlocked.st_dev, unlocked.st_ino)));
  EXPECT_FALSE(lock_holder(system_locks(), listed_as_stat(file.st_dev + 1, file.st_ino)));

  holder.end();
  ASSERT_TRUE(testing::eventually([&] { return waiter.holds(); }));
  EXPECT_EQ(lock_holder(system_locks(), listed_as_stat(file.st_dev, file.st_ino)), waiter.pid);
  waiter.end();
  EXPECT_FALSE(lock_holder(system_locks(), listed_as_stat(file.st_dev, file.st_ino)));
}

// The list gives the device of a file system's superblock, which on btrfs
// is not the one `stat` reports for a subvolume's files: the mount's device
// finds the lock, and without it the inode alone counts it as held.
TEST(InstanceGuard, TheLockListIsMatchedByTheDeviceTheMountGives) {
  const dev_t subvolume = makedev(0, 52), superblock = makedev(0, 45), other = makedev(8, 1);
  const std::string held = "1: FLOCK  ADVISORY  WRITE 4242 00:2d:257 0 EOF\n";
  struct Row {
    const char* name;
    std::string locks;
    LockedFile file;
    std::optional<long> holder;
  };
  const Row rows[] = {
      {"listed by the mount's device", held, {subvolume, superblock, 257}, 4242},
      {"listed by the stat device", held, {superblock, other, 257}, 4242},
      {"another file system's", held, {subvolume, other, 257}, std::nullopt},
      {"another inode", held, {subvolume, superblock, 258}, std::nullopt},
      {"the mount unknown: the inode alone, held by someone", held, {subvolume, std::nullopt, 257}, 0},
      {"the mount unknown, no such inode", held, {subvolume, std::nullopt, 258}, std::nullopt},
      {"the mount unknown, the device's own line named",
       "1: POSIX  ADVISORY  WRITE 77 08:01:257 0 EOF\n2: FLOCK  ADVISORY  WRITE 4242 00:34:257 0 EOF\n",
       {subvolume, std::nullopt, 257},
       4242},
      {"only a waiter",
       "1: -> FLOCK  ADVISORY  WRITE 4242 00:2d:257 0 EOF\n",
       {subvolume, superblock, 257},
       std::nullopt},
      {"an open file description's",
       "3: OFDLCK ADVISORY  WRITE -1 00:2d:257 0 EOF\n",
       {subvolume, superblock, 257},
       0},
  };
  for (const auto& row : rows) EXPECT_EQ(lock_holder(row.locks, row.file), row.holder) << row.name;

  const std::string mounts =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "31 1 0:45 /@home /home rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,space_cache=v2\n"
      "32 1 259:3 / /boot rw - ext4 /dev/nvme0n1p1 rw\n";
  EXPECT_EQ(mount_device(mounts, 31), superblock);
  EXPECT_EQ(mount_device(mounts, 32), makedev(259, 3));
  EXPECT_FALSE(mount_device(mounts, 3));
  EXPECT_FALSE(mount_device("31 1 garbage / /home\n", 31));
}

// The system's list of locks as a btrfs subvolume shows it: every lock on
// the file system under the superblock's device, not the file's own.
struct SubvolumeLists {
  dev_t superblock;
  LockLookup lookup;
  explicit SubvolumeLists(const std::filesystem::path& file, LockLookup base = {}) : lookup(std::move(base)) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    superblock = makedev(0, minor(info.st_dev) == 250 ? 251 : 250);
    struct statx mount {};
    EXPECT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_MNT_ID, &mount), 0);
    const std::string own = fmt::format(" {:02x}:{:02x}:{} ", major(info.st_dev), minor(info.st_dev),
                                        info.st_ino),
                      listed = fmt::format(" 00:{:02x}:{} ", minor(superblock), info.st_ino);
    lookup.read_locks = [own, listed] {
      std::string locks = system_locks();
      for (auto at = locks.find(own); at != std::string::npos; at = locks.find(own, at))
        locks.replace(at, own.size(), listed);
      return std::optional<std::string>(locks);
    };
    lookup.read_mounts = [id = mount.stx_mnt_id, device = superblock] {
      return std::optional<std::string>(
          fmt::format("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n{} 1 {}:{} /@home /home rw - btrfs /dev/sda2 rw\n",
                      id, major(device), minor(device)));
    };
  }
};

TEST(InstanceGuard, ARefusalNamesWhoseLockItIs) {
  struct Row {
    long pid;
    uid_t owner, user;
    const char* said;
  };
  const Row rows[] = {
      {4242, 0, 1000,
       "A Plovern started with sudo may be running with the data folder /d (process 4242), and this user "
       "can't open its lock file; end it, then start Plovern again."},
      {4242, 4'000'000'000u, 1000,
       "A Plovern started by the user 4000000000 may be running with the data folder /d (process 4242), and "
       "this user can't open its lock file; end it, then start Plovern again."},
      {0, 0, 1000,
       "A Plovern started with sudo may be running with the data folder /d, and this user can't open its "
       "lock file; end it, then start Plovern again."},
      {7, 1000, 1000,
       "Plovern may be running with the data folder /d (process 7), but its lock file can't be opened; end "
       "it, then start Plovern again."},
  };
  for (const auto& row : rows) EXPECT_EQ(held_lock_refusal("/d", row.pid, row.owner, row.user), row.said);
}

// This user may open anything but the file of `inode`, as a user may not
// open root's 0600 file (the tests may run as root, whom no mode stops).
LockLookup unopenable(ino_t inode) {
  LockLookup lookup;
  lookup.open = [inode](const char* path, int flags) {
    const int fd = ::open(path, flags);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_ino == inode) {
      ::close(fd);
      errno = EACCES;
      return -1;
    }
    return fd;
  };
  return lookup;
}

// Another user's living Plovern (one started with sudo) holds a lock file
// this user cannot open: the start does not run beside it and leaves its
// lock where it is; once nobody holds it, it is a stray like any other.
TEST(InstanceGuard, ALockThatCannotBeOpenedIsLeftWhileSomeoneHoldsIt) {
  const StartFolders folders;
  const auto &data = folders.data, &runtime = folders.runtime;
  const auto lock = data / "instance.lock";
  std::ofstream(lock) << "4242\n/run/user/0/net.tamrick.plovern.instance";
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  struct stat was {};
  ASSERT_EQ(::lstat(lock.c_str(), &was), 0);
  const LockLookup lookup = unopenable(was.st_ino);
  LockingChild other_user(lock);
  ASSERT_TRUE(testing::eventually([&] { return other_user.holds(); }));

  auto refused = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 300, lookup);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), held_lock_refusal(data, other_user.pid, was.st_uid, ::getuid()));
  struct stat now {};
  ASSERT_EQ(::lstat(lock.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_FALSE(std::filesystem::exists(data / "instance.lock.unreadable"));
  EXPECT_TRUE(std::filesystem::is_empty(runtime));

  // Where `stat` and the list of locks give the file two devices (a btrfs
  // subvolume), it is found held all the same.
  const SubvolumeLists subvolume(lock, lookup);
  refused =
      take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 300, subvolume.lookup);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), held_lock_refusal(data, other_user.pid, was.st_uid, ::getuid()));
  EXPECT_FALSE(std::filesystem::exists(data / "instance.lock.unreadable"));

  // Without the system's list of locks it cannot be told, and it stays.
  LockLookup blind = lookup;
  blind.read_locks = [] { return std::optional<std::string>(); };
  other_user.end();
  refused = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 300, blind);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), held_lock_refusal(data, 0, was.st_uid, ::getuid()));
  EXPECT_FALSE(std::filesystem::exists(data / "instance.lock.unreadable"));

  // Held by nobody, it is put aside and the start goes on.
  auto taken = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 2000, lookup);
  ASSERT_TRUE(taken) << taken.error();
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*taken));
  struct stat aside {};
  ASSERT_EQ(::lstat((data / "instance.lock.unreadable").c_str(), &aside), 0);
  EXPECT_EQ(aside.st_ino, was.st_ino);
  EXPECT_FALSE(testing::lock_is_free(lock));
}

// A lock file of the user's held by a plain flock, naming a process long
// gone: the start that gives up names the process that holds the lock.
TEST(InstanceGuard, AnUnansweredStartNamesTheHolderTheSystemLists) {
  enum class Lists { system, subvolume, unreadable };
  struct Case {
    const char* name;
    Lists lists;
    bool names_holder;  // else the process the file names
  };
  const Case cases[] = {
      {"the system's lists", Lists::system, true},
      {"a btrfs subvolume's", Lists::subvolume, true},
      {"no list of locks", Lists::unreadable, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StartFolders folders;
    const auto& folder = folders.folder;
    const auto &data = folders.data, &runtime = folders.runtime;
    const auto lock = data / "instance.lock";
    std::ofstream(lock) << "999999\n" << (folder.path() / "gone.instance").string();
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    LockingChild plain(lock);
    ASSERT_TRUE(testing::eventually([&] { return plain.holds(); }));
    LockLookup lookup;
    if (c.lists == Lists::subvolume) lookup = SubvolumeLists(lock).lookup;
    if (c.lists == Lists::unreadable) lookup.read_locks = [] { return std::optional<std::string>(); };

    auto refused = take_instance_guard(runtime, data, "net.tamrick.plovern", {{"plovern"}, "/"}, 300, lookup);
    ASSERT_FALSE(refused);
    EXPECT_EQ(
        refused.error(),
        fmt::format("Plovern is already running with the data folder {} (process {}) but did not answer; "
                    "end it, then start Plovern again.",
                    data.string(), c.names_holder ? long{plain.pid} : 999999L));
    EXPECT_TRUE(std::filesystem::is_empty(runtime));
  }
}

// Out of descriptors, the listening socket stays readable while accept
// fails: the guard must sleep between tries rather than spin.
TEST(InstanceGuard, OutOfDescriptorsItPausesBetweenAcceptsAndThenServes) {
  testing::TestFolder folder;
  auto taken = take_instance_guard(folder.path(), {}, "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
  // Each try notes the guard thread's voluntary context switches so far:
  // one or more between two tries means it blocked in between.
  std::mutex lock;
  std::condition_variable tried;
  std::vector<long> switches;
  guard->on_accept_attempt([&] {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    std::lock_guard g(lock);
    switches.push_back(usage.ru_nvcsw);
    tried.notify_all();
  });
  Received received;
  received.listen_on(*guard);

  plovern_lib::testing::LoweredDescriptorLimit low(16);
  ASSERT_TRUE(low.lowered());
  std::vector<Fd> spare;
  for (Fd fd(::dup(0)); fd; fd = Fd(::dup(0))) spare.push_back(std::move(fd));
  // The client takes the last descriptor; the guard has none to accept with.
  spare.pop_back();
  Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(client);
  sockaddr_un address{};
  ASSERT_TRUE(fill_address(folder.path() / "net.tamrick.plovern.instance", address));
  ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  constexpr std::size_t tries = 5;
  {
    std::unique_lock g(lock);
    ASSERT_TRUE(tried.wait_for(g, std::chrono::seconds(20), [&] { return switches.size() >= tries; }));
  }
  spare.clear();
  ASSERT_TRUE(low.restore());
  {
    std::lock_guard g(lock);
    for (std::size_t i = 1; i < tries; ++i) EXPECT_GT(switches[i], switches[i - 1]) << "between tries " << i;
  }

  // With descriptors again, the waiting start is served.
  ASSERT_TRUE(write_all(client.get(), encode_second_start({{"plovern"}, "/w"})));
  ASSERT_EQ(::shutdown(client.get(), SHUT_WR), 0);
  auto start = received.wait();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->cwd, "/w");
}

}  // namespace
}  // namespace plovern_lib::platform
