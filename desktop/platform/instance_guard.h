#pragma once

// One running instance per user: the first start holds an exclusive lock on
// "<identifier>.lock" in the runtime folder and listens on the Unix socket
// "<identifier>.instance" beside it. A later start finds the lock taken,
// hands its working folder and arguments over the socket and ends.
//
// The runtime folder alone does not make one instance per data folder: two
// starts may be given two runtime folders, and a runtime folder removed at
// log-out is made afresh at the next log-in under a running instance. So the
// instance also holds "instance.lock" in the data folder for its whole life,
// which names its process and its socket; a start that finds that lock taken
// hands over through the socket named there.

#include <sys/types.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::platform {

// A second start's arguments (the program path first) and working folder.
struct SecondStart {
  std::vector<std::string> args;
  std::string cwd;
};

// The hand-over message: the working folder and then each argument, each
// ending in a NUL byte.
std::string encode_second_start(const SecondStart& start);
// None when the bytes are not such a message.
std::optional<SecondStart> decode_second_start(std::string_view bytes);

class InstanceGuard {
 public:
  // Answers whether the start was taken: only then is the second start told
  // so, and it ends; otherwise it goes on waiting for the locks.
  using Callback = std::function<bool(SecondStart)>;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

  // Starts listening; `on_second_start` runs on the guard's own thread.
  void listen(Callback on_second_start);
  // Takes no more second starts: stops listening and removes the socket,
  // keeping the locks. A start made from then on finds no one to hand over
  // to, and waits for the locks.
  void stop_listening();
  // Gives the guard up: stops listening, removes the socket, drops the locks.
  void release();
  // Runs `hook` on the guard's thread before each accept, so a test can see
  // how often it tries; only before `listen`.
  void on_accept_attempt(std::function<void()> hook);

 private:
  friend struct GuardAccess;
  InstanceGuard(int lock_fd, int listen_fd, std::filesystem::path socket_path);
  void serve(std::stop_token stop, Callback callback);
  int lock_fd_ = -1;
  int data_lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::filesystem::path socket_path_;
  std::function<void()> on_accept_attempt_;
  std::jthread thread_;
};

// What trying to take the guard gives: the guard, or the news that another
// instance has it and was handed this start.
struct HandedOver {};
using GuardOutcome = std::variant<std::unique_ptr<InstanceGuard>, HandedOver>;

// The data folder's lock file, beside "run" and the other files of the data
// folder.
inline constexpr std::string_view data_folder_lock_name = "instance.lock";

// How a start looks at the data folder's lock. Tests replace a part to be
// a user who cannot open the lock another user's process holds; an empty
// part is the system's own.
struct LockLookup {
  // As ::open.
  std::function<int(const char* path, int flags)> open;
  // The system's list of file locks ("/proc/locks"); none when unreadable.
  std::function<std::optional<std::string>()> read_locks;
  // This process's list of mounts ("/proc/self/mountinfo"); none when
  // unreadable.
  std::function<std::optional<std::string>()> read_mounts;
};

// A file as the list of locks may name it. The list gives the device of the
// file system's superblock, which is not always the device `stat` reports:
// btrfs gives each subvolume a device of its own.
struct LockedFile {
  dev_t device = 0;  // as `stat` reports it
  // The device its mount lists, the one the list of locks gives; none when
  // it cannot be told, and then any lock on the inode counts.
  std::optional<dev_t> listed;
  ino_t inode = 0;
};

// Whether that list holds a lock on `file`: the holder's process id (0 when
// the list names none, or when only the inode could be matched), or none
// when nobody holds one. Waiters for a lock are not holders.
std::optional<long> lock_holder(std::string_view locks, const LockedFile& file);

// The device that the line of `mount_id` in a list of mounts gives; none
// when no line is that mount's.
std::optional<dev_t> mount_device(std::string_view mounts, int mount_id);

// What a start says, and then ends, when a lock file it cannot open is held
// (or may be): which Plovern may be running, by the lock file's owner, and
// that it is to be ended first.
std::string held_lock_refusal(const std::filesystem::path& data_folder, long pid, uid_t owner, uid_t user);

// Takes the guard in the runtime `folder` and the lock of `data_folder`
// (made private when missing; none when empty), or hands `start` to the
// instance that holds either (waiting up to `wait_ms` for it to listen).
// Fails with a sentence when neither works. A lock file that no living
// process holds and that is not a regular file of the user's with one link
// that may be written (a link, a folder, a FIFO, a read-only file, another
// user's) is renamed aside as "instance.lock.unreadable" (".1", ".2", ...
// when taken) and a fresh one made; nothing is written through it. One this
// user cannot open is put aside only when the system lists no lock on it:
// while one is held (another user's Plovern, one started with sudo), the
// start waits for it to end, then fails with `held_lock_refusal`. A data
// folder, or a lock file made in it, whose file system keeps a mode that
// lets another user in fails with `check_kept_mode_private`'s sentence, the lock the
// only file written there.
Result<GuardOutcome> take_instance_guard(const std::filesystem::path& folder,
                                         const std::filesystem::path& data_folder,
                                         std::string_view identifier, const SecondStart& start,
                                         int wait_ms = 5000, const LockLookup& lookup = {});

}  // namespace plovern_lib::platform
