#include "desktop/platform/instance_guard.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/platform/local_socket.h"
#include "desktop/result.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_message = 65536;
// A second start writes its message at once; a connection that takes longer
// is not one.
constexpr std::chrono::milliseconds peer_read_limit{1000};
constexpr std::size_t max_peers = 16;
// Out of descriptors, the listening socket stays readable: it is left alone
// this long rather than tried again at once.
constexpr std::chrono::milliseconds accept_pause{50};

// Reads until the peer closes its side, `limit` bytes, or `timeout_ms`.
std::optional<std::string> read_to_end(int fd, std::size_t limit, int timeout_ms) {
  std::string out;
  char buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) return std::nullopt;
  }
}

}  // namespace

std::string encode_second_start(const SecondStart& start) {
  std::string out = start.cwd;
  out.push_back('\0');
  for (const auto& arg : start.args) {
    out += arg;
    out.push_back('\0');
  }
  return out;
}

std::optional<SecondStart> decode_second_start(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != '\0') return std::nullopt;
  SecondStart start;
  bool first = true;
  while (!bytes.empty()) {
    auto end = bytes.find('\0');
    std::string part(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    if (first)
      start.cwd = std::move(part);
    else
      start.args.push_back(std::move(part));
    first = false;
  }
  return start;
}

InstanceGuard::InstanceGuard(int lock_fd, int listen_fd, fs::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

InstanceGuard::~InstanceGuard() {
  release();
  close_fd(wake_[0]);
  close_fd(wake_[1]);
}

void InstanceGuard::on_accept_attempt(std::function<void()> hook) {
  if (!thread_.joinable()) on_accept_attempt_ = std::move(hook);
}

void InstanceGuard::listen(Callback on_second_start) {
  if (listen_fd_ < 0 || thread_.joinable()) return;
  thread_ = std::jthread(
      [this, callback = std::move(on_second_start)](std::stop_token stop) { serve(stop, callback); });
}

void InstanceGuard::stop_listening() {
  if (thread_.joinable()) {
    thread_.request_stop();
    if (wake_[1] >= 0) {
      char byte = 1;
      [[maybe_unused]] auto n = ::write(wake_[1], &byte, 1);
    }
    thread_.join();
  }
  if (listen_fd_ >= 0) {
    std::error_code ec;
    fs::remove(socket_path_, ec);
  }
  close_fd(listen_fd_);
}

void InstanceGuard::release() {
  stop_listening();
  close_fd(lock_fd_);
  close_fd(data_lock_fd_);
}

void InstanceGuard::serve(std::stop_token stop, Callback callback) {
  // Every connection is read on its own, as its bytes come, and dropped at
  // its own deadline: idle or slow ones never hold a real hand-over back.
  struct Peer {
    int fd;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<Peer> peers;
  auto drop = [&](std::size_t i) {
    ::close(peers[i].fd);
    peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
  };
  std::chrono::steady_clock::time_point accept_after{};
  while (!stop.stop_requested()) {
    auto now = std::chrono::steady_clock::now();
    const bool accepting = now >= accept_after;
    std::vector<pollfd> fds{{accepting ? listen_fd_ : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const auto& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
    long wait_ms = 500;
    if (!accepting)
      wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(accept_after - now).count() + 1;
    for (const auto& peer : peers)
      wait_ms = std::min<long>(
          wait_ms,
          std::max<long>(
              0, std::chrono::duration_cast<std::chrono::milliseconds>(peer.deadline - now).count() + 1));
    // A pollfd of -1 is skipped, so a guard without its wake pipe still works.
    int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait_ms));
    if (ready < 0 && errno != EINTR) break;
    now = std::chrono::steady_clock::now();
    for (std::size_t i = peers.size(); i-- > 0;) {
      const short events = ready > 0 ? fds[i + 2].revents : 0;
      if (!(events & (POLLIN | POLLHUP | POLLERR))) {
        if (now >= peers[i].deadline) drop(i);
        continue;
      }
      char buffer[4096];
      ssize_t n = ::read(peers[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        peers[i].bytes.append(buffer, static_cast<std::size_t>(n));
        if (peers[i].bytes.size() > max_message) drop(i);
        continue;
      }
      if (n == 0) {
        if (auto start = decode_second_start(peers[i].bytes)) {
          bool taken = false;
          try {
            taken = callback(std::move(*start));
          } catch (...) {
          }
          // Told once taken, when its sender may have gone: no SIGPIPE.
          if (taken) {
            [[maybe_unused]] auto written = send_all(peers[i].fd, "ok");
          }
        }
      }
      drop(i);
    }
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    if (on_accept_attempt_) on_accept_attempt_();
    int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        accept_after = now + accept_pause;
      continue;
    }
    ucred cred{};
    socklen_t size = sizeof cred;
    // Only the same user may hand a start over.
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.uid != ::getuid()) {
      ::close(peer);
      continue;
    }
    // A bounded number at once: the oldest makes room for the newest.
    if (peers.size() >= max_peers) drop(0);
    peers.push_back({peer, {}, now + peer_read_limit});
  }
  for (const auto& peer : peers) ::close(peer.fd);
}

namespace {

// The next space-separated word of `text`, taken off it.
std::string_view next_word(std::string_view& text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const auto word = text.substr(0, text.find(' '));
  text.remove_prefix(word.size());
  return word;
}

template <typename Number>
bool read_number(std::string_view text, Number& out, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

namespace {

// The lines of `text`, each passed to `each` until it answers true.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (each(text.substr(0, end))) return;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// "major:minor" in `base`.
std::optional<dev_t> read_device(std::string_view text, int base) {
  const auto colon = text.find(':');
  unsigned major_number = 0, minor_number = 0;
  if (colon == std::string_view::npos || !read_number(text.substr(0, colon), major_number, base) ||
      !read_number(text.substr(colon + 1), minor_number, base))
    return std::nullopt;
  return makedev(major_number, minor_number);
}

}  // namespace

std::optional<long> lock_holder(std::string_view locks, const LockedFile& file) {
  std::optional<long> found;
  for_each_line(locks, [&](std::string_view line) {
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:01:393222 0 EOF": the number, the
    // kind, its mode, read or write, the holder, the file (device major and
    // minor in hexadecimal, inode in decimal). A waiter's line has "->"
    // after the number.
    next_word(line);
    const auto kind = next_word(line);
    if (kind != "FLOCK" && kind != "POSIX" && kind != "OFDLCK") return false;
    next_word(line);
    next_word(line);
    const auto pid_text = next_word(line), name = next_word(line);
    const auto last = name.rfind(':');
    ino_t inode = 0;
    if (last == std::string_view::npos || !read_number(name.substr(last + 1), inode) || inode != file.inode)
      return false;
    const auto device = read_device(name.substr(0, last), 16);
    if (!device) return false;
    if (*device != file.device && *device != file.listed) {
      // Without its mount's device, a lock on the same inode elsewhere may
      // be this file's: held, by a process that cannot be named for sure.
      if (!file.listed) found = 0;
      return false;
    }
    long pid = 0;
    // An open file description's lock names no process (-1).
    if (!read_number(pid_text, pid) || pid < 0) pid = 0;
    found = pid;
    return true;
  });
  return found;
}

std::optional<dev_t> mount_device(std::string_view mounts, int mount_id) {
  std::optional<dev_t> found;
  for_each_line(mounts, [&](std::string_view line) {
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
    // mount's id, its parent's, the device (in decimal), ...
    int id = 0;
    if (!read_number(next_word(line), id) || id != mount_id) return false;
    next_word(line);
    found = read_device(next_word(line), 10);
    return true;
  });
  return found;
}

std::string held_lock_refusal(const fs::path& data_folder, long pid, uid_t owner, uid_t user) {
  const std::string process = pid > 0 ? fmt::format(" (process {})", pid) : std::string();
  if (owner == user)
    return fmt::format(
        "Plovern may be running with the data folder {}{}, but its lock file can't be opened; end it, then "
        "start Plovern again.",
        data_folder.string(), process);
  const std::string who =
      owner == 0 ? std::string("started with sudo") : fmt::format("started by the user {}", user_name(owner));
  return fmt::format(
      "A Plovern {} may be running with the data folder {}{}, and this user can't open its lock file; end "
      "it, then start Plovern again.",
      who, data_folder.string(), process);
}

struct GuardAccess {
  static std::unique_ptr<InstanceGuard> make(int lock_fd, int listen_fd, fs::path path) {
    return std::unique_ptr<InstanceGuard>(new InstanceGuard(lock_fd, listen_fd, std::move(path)));
  }
  // The guard keeps the data folder's lock from here, and says in it where
  // it listens.
  static void adopt_data_lock(InstanceGuard& guard, int fd) {
    guard.data_lock_fd_ = fd;
    std::error_code ec;
    auto socket = fs::absolute(guard.socket_path_, ec);
    if (ec) socket = guard.socket_path_;
    const std::string record = fmt::format("{}\n{}", ::getpid(), socket.string());
    // Best effort: a start that cannot read it waits, then says so.
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] auto n = ::pwrite(fd, record.data(), record.size(), 0);
    }
  }
};

namespace {

// One attempt to hand the start over; true when the holder said so.
bool hand_over(const fs::path& socket_path, const std::string& message, int timeout_ms) {
  sockaddr_un address{};
  if (!fill_address(socket_path, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool done = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && send_all(fd, message) &&
      ::shutdown(fd, SHUT_WR) == 0) {
    auto answer = read_to_end(fd, 16, timeout_ms);
    done = answer && *answer == "ok";
  }
  ::close(fd);
  return done;
}

using Deadline = std::chrono::steady_clock::time_point;

int wait_left_ms(Deadline deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long>(left.count(), 50, 3000));
}

// What the data folder's lock file says of its holder: its process id and
// the socket it takes second starts on; none until the holder has written it.
struct Holder {
  std::string pid;
  fs::path socket;
};

std::optional<Holder> read_holder(const fs::path& lock_path) {
  auto text = read_file(lock_path, 16384);
  if (!text) return std::nullopt;
  const auto line_end = text->find('\n');
  if (line_end == std::string::npos || line_end + 1 == text->size()) return std::nullopt;
  return Holder{text->substr(0, line_end), fs::path(text->substr(line_end + 1))};
}

// What stands at the data folder's lock path.
enum class Found {
  missing,
  usable,    // a regular file of the user's with one link, open for writing
  held,      // not usable, but a living process holds its lock
  unopened,  // cannot be opened, and a living process holds it (or may)
  stray,     // anything else: no living instance's lock
  failed,
};

struct LockEntry {
  Found found = Found::missing;
  int fd = -1;  // open for `usable` and `held`
  int error = 0;
  // For `unopened`: the holder's process id (0 when unknown) and the file's owner.
  long pid = 0;
  uid_t owner = 0;
};

// Errors of an open that say the entry is there but cannot be our lock: a
// link, a folder, a socket, a file we may not write.
bool stray_error(int error) {
  return error == ELOOP || error == EISDIR || error == ENXIO || error == EACCES || error == EPERM ||
         error == ETXTBSY;
}

// Each list is a line per lock or mount; far less than this on any desktop.
constexpr std::size_t system_list_cap = 16u << 20;

std::optional<std::string> system_list(const char* path) {
  auto text = read_file(path, system_list_cap);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// What is looked at of a lock file to find it in the system's list.
struct LookedAt {
  int error = 0;  // of statx; nothing else is known when set
  bool link = false;
  uid_t owner = 0;
  LockedFile file;
};

// The file open as `fd`, or at `path` itself when `fd` is AT_FDCWD.
LookedAt look_at_file(int fd, const fs::path& path, const LockLookup& lookup) {
  struct statx info {};
  const bool of_fd = fd != AT_FDCWD;
  if (::statx(fd, of_fd ? "" : path.c_str(), of_fd ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_UID | STATX_INO | STATX_MNT_ID, &info) != 0) {
    LookedAt failed;
    failed.error = errno;
    return failed;
  }
  LookedAt looked;
  looked.link = S_ISLNK(info.stx_mode);
  looked.owner = info.stx_uid;
  looked.file.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  looked.file.inode = info.stx_ino;
  if (info.stx_mask & STATX_MNT_ID) {
    const auto mounts = lookup.read_mounts ? lookup.read_mounts() : system_list("/proc/self/mountinfo");
    if (mounts) looked.file.listed = mount_device(*mounts, static_cast<int>(info.stx_mnt_id));
  }
  return looked;
}

// Who the system lists as holding the lock of `file`: the holder as
// `lock_holder` gives it, or, without the list, 0: it cannot be told, and a
// living instance's lock is never put aside on a guess.
struct Listed {
  bool read = false;
  std::optional<long> holder;
};

Listed listed_holder(const LockedFile& file, const LockLookup& lookup) {
  const auto locks = lookup.read_locks ? lookup.read_locks() : system_list("/proc/locks");
  if (!locks) return {false, 0};
  return {true, lock_holder(*locks, file)};
}

// What stands there when it cannot be opened: a lock nobody can open may
// still be held, by a process with rights this user lacks.
LockEntry look_at_unopened(const fs::path& path, int error, const LockLookup& lookup) {
  const auto looked = look_at_file(AT_FDCWD, path, lookup);
  if (looked.error) return {looked.error == ENOENT ? Found::missing : Found::failed, -1, looked.error};
  // A symbolic link is never locked itself.
  if (looked.link) return {Found::stray};
  const auto listed = listed_holder(looked.file, lookup);
  if (!listed.holder) return {Found::stray};
  return {Found::unopened, -1, error, *listed.holder, looked.owner};
}

// Looks at the lock path without following a link and without blocking (a
// FIFO or a device never hangs a start), and never truncates: what is there
// may be another file under a second name.
LockEntry look_at_lock(const fs::path& path, const LockLookup& lookup) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  const auto open = [&](int mode) {
    return lookup.open ? lookup.open(path.c_str(), mode | flags) : ::open(path.c_str(), mode | flags);
  };
  int fd = open(O_RDWR);
  // Read-only, it can still be told whether a living process holds it.
  if (fd < 0 && errno == EACCES) fd = open(O_RDONLY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {Found::missing};
    if (!stray_error(error)) return {Found::failed, -1, error};
    return look_at_unopened(path, error, lookup);
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  const bool regular = known && S_ISREG(info.st_mode);
  const bool writable = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR && (info.st_mode & S_IWUSR);
  if (regular && writable && info.st_uid == ::getuid() && info.st_nlink == 1) return {Found::usable, fd};
  if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return {Found::held, fd};
  ::close(fd);
  return {Found::stray};
}

// The data folder's own lock, held only while a start replaces the lock
// file: two starts that found the same stray would otherwise each rename it,
// the later one taking the earlier one's fresh lock aside.
class FolderLock {
 public:
  FolderLock(const fs::path& folder, Deadline deadline)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // A file system that cannot lock a folder leaves the race open, as
      // before: no reason to refuse the start.
      const bool contested = errno == EWOULDBLOCK;
      timed_out_ = contested && std::chrono::steady_clock::now() >= deadline;
      if (!contested || timed_out_) {
        close_fd(fd_);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~FolderLock() { close_fd(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Another start held it for the whole wait.
  bool timed_out() const { return timed_out_; }

 private:
  int fd_;
  bool timed_out_ = false;
};

// Makes a fresh, private lock file where none or a stray stands, unless
// another start has done so meanwhile.
Result<void> make_fresh_lock(const fs::path& path, Deadline deadline, const LockLookup& lookup) {
  FolderLock folder(path.parent_path(), deadline);
  if (folder.timed_out())
    return std::unexpected(fmt::format("the folder of the lock file {} stayed locked", path.string()));
  LockEntry entry = look_at_lock(path, lookup);
  close_fd(entry.fd);
  if (entry.found == Found::usable || entry.found == Found::held || entry.found == Found::unopened) return {};
  if (entry.found == Found::failed)
    return std::unexpected(
        fmt::format("the lock file {} can't be opened: {}", path.string(), error_text(entry.error)));
  if (entry.found == Found::stray)
    if (auto aside = put_aside(path); !aside)
      return std::unexpected(
          fmt::format("the lock file {} can't be put aside: {}", path.string(), aside.error()));
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return std::unexpected(
        fmt::format("the lock file {} can't be made: {}", path.string(), error_text(errno)));
  // The mode holds whatever the umask says: a lock file we could not write
  // would be a stray to the next start. One its file system keeps is kept:
  // the start looks at it once the lock is taken.
  auto set = set_mode(fd, path, 0600);
  ::close(fd);
  if (!set)
    return std::unexpected(fmt::format("the lock file {} can't be made: {}", path.string(), set.error()));
  return {};
}

// What a start says when the data folder's lock, open as `fd`, stays held
// and nothing answered. The holder the system lists is named: the process
// the file names may be long gone, its lock taken by another. Only without
// the list is the file believed.
std::string unanswered_refusal(const fs::path& data_folder, int fd, const std::optional<Holder>& holder,
                               const LockLookup& lookup) {
  const auto looked = look_at_file(fd, {}, lookup);
  const auto listed = looked.error ? Listed{} : listed_holder(looked.file, lookup);
  std::string process;
  if (listed.read && listed.holder && *listed.holder > 0)
    process = fmt::format(" (process {})", *listed.holder);
  else if (!listed.read && holder)
    process = fmt::format(" (process {})", holder->pid);
  return fmt::format(
      "Plovern is already running with the data folder {}{} but did not answer; end it, then start Plovern "
      "again.",
      data_folder.string(), process);
}

// The data folder's lock: its descriptor when this start takes it, or the
// news that the start was handed to the instance that holds it, or -1 when
// the file system cannot lock (then only the runtime folder's guard holds).
using DataLock = std::variant<int, HandedOver>;

Result<DataLock> take_data_lock(const fs::path& data_folder, const std::string& message, Deadline deadline,
                                const LockLookup& lookup) {
  const fs::path lock_path = data_folder / data_folder_lock_name;
  // A lock file made fresh that is a stray at once (a file system that
  // gives it another owner) is not made again and again.
  constexpr int most_fresh = 3;
  int made = 0;
  for (;;) {
    LockEntry entry = look_at_lock(lock_path, lookup);
    if (entry.found == Found::failed)
      return std::unexpected(
          fmt::format("the lock file {} can't be opened: {}", lock_path.string(), error_text(entry.error)));
    if (entry.found == Found::missing || entry.found == Found::stray) {
      if (++made > most_fresh)
        return std::unexpected(
            fmt::format("the lock file {} can't be made a file of ours", lock_path.string()));
      if (auto fresh = make_fresh_lock(lock_path, deadline, lookup); !fresh)
        return std::unexpected(fresh.error());
      continue;
    }
    if (entry.found == Found::unopened) {
      // Nothing in it can be read, so nothing can be handed over; and its
      // holder, running with rights this user lacks, would take no start
      // from this user. It may be just ending: looked at again until then.
      if (std::chrono::steady_clock::now() >= deadline)
        return std::unexpected(held_lock_refusal(data_folder, entry.pid, entry.owner, ::getuid()));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (entry.found == Found::usable && ::flock(entry.fd, LOCK_EX | LOCK_NB) == 0) return DataLock{entry.fd};
    const int error = errno;
    Fd held(entry.fd);
    if (entry.found == Found::usable && error != EWOULDBLOCK) return DataLock{-1};
    // Another instance has this data folder, whatever runtime folder it was
    // started with: it takes this start, as its own second start would.
    auto holder = read_holder(lock_path);
    if (holder && hand_over(holder->socket, message, wait_left_ms(deadline))) return DataLock{HandedOver{}};
    // It may still be starting, or just ending: try again shortly.
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(unanswered_refusal(data_folder, held.get(), holder, lookup));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The data folder holds the saved session: a start goes on only where
// nobody but its user may read the folder and the files made in it. A mode
// the file system keeps is told by the lock file, the first file made there,
// which is then all the start has written in it.
Result<void> check_data_folder_private(const fs::path& data_folder, int lock_fd) {
  const fs::path lock_path = data_folder / data_folder_lock_name;
  struct stat info {};
  if (::fstat(lock_fd, &info) != 0 || (info.st_mode & 077) == 0) return {};
  auto set = set_mode(lock_fd, lock_path, info.st_mode & 0700);
  if (!set)
    return std::unexpected(
        fmt::format("the lock file {} can't be made private: {}", lock_path.string(), set.error()));
  return check_kept_mode_private(*set, data_folder, lock_path);
}

// The data folder made private and its lock taken, as take_data_lock
// answers; no lock (-1) where the folder can't be made, which fails set-up
// on its own. Nothing is written in a data folder others may read, not even
// the lock, and a lock file kept with a mode that lets others in stops the
// start too.
Result<DataLock> take_private_data_lock(const fs::path& data_folder, const std::string& message,
                                        Deadline deadline, const LockLookup& lookup) {
  auto made = make_private_folder(data_folder);
  if (!made) return DataLock{-1};
  if (auto kept_to_user = check_kept_mode_private(*made, data_folder, data_folder); !kept_to_user)
    return std::unexpected(std::move(kept_to_user.error()));
  auto data = take_data_lock(data_folder, message, deadline, lookup);
  if (!data || std::holds_alternative<HandedOver>(*data)) return data;
  if (auto kept_to_user = check_data_folder_private(data_folder, std::get<int>(*data)); !kept_to_user) {
    close_fd(std::get<int>(*data));
    return std::unexpected(std::move(kept_to_user.error()));
  }
  return data;
}

Result<GuardOutcome> take_runtime_guard(const fs::path& folder, std::string_view identifier,
                                        const std::string& message, Deadline deadline) {
  fs::path lock_path = folder / fmt::format("{}.lock", identifier);
  fs::path socket_path = folder / fmt::format("{}.instance", identifier);
  for (;;) {
    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0)
      return std::unexpected(
          fmt::format("the lock file {} can't be opened: {}", lock_path.string(), error_text(errno)));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
      // Ours now: a socket left behind by an instance that died is stale.
      std::error_code ec;
      fs::remove(socket_path, ec);
      sockaddr_un address{};
      if (!fill_address(socket_path, address)) {
        ::close(lock_fd);
        return std::unexpected(fmt::format("the socket path {} is too long", socket_path.string()));
      }
      int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      mode_t old_mask = ::umask(0177);
      bool bound =
          listen_fd >= 0 && ::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::umask(old_mask);
      if (!bound || ::listen(listen_fd, 8) != 0) {
        std::string why = error_text(errno);
        if (listen_fd >= 0) ::close(listen_fd);
        ::close(lock_fd);
        return std::unexpected(fmt::format("the socket {} can't be opened: {}", socket_path.string(), why));
      }
      return GuardOutcome{GuardAccess::make(lock_fd, listen_fd, socket_path)};
    }
    ::close(lock_fd);
    if (hand_over(socket_path, message, wait_left_ms(deadline))) return GuardOutcome{HandedOver{}};
    // The holder may still be starting, or just ending: try again shortly.
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(std::string("Plovern is already running but did not answer."));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

Result<GuardOutcome> take_instance_guard(const fs::path& folder, const fs::path& data_folder,
                                         std::string_view identifier, const SecondStart& start, int wait_ms,
                                         const LockLookup& lookup) {
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  const std::string message = encode_second_start(start);
  // The data folder's lock first: a start that finds it held never touches
  // the runtime folder, where it might take a living holder's socket for a
  // dead one's. A data folder that cannot be made fails set-up on its own.
  int data_fd = -1;
  if (!data_folder.empty()) {
    auto data = take_private_data_lock(data_folder, message, deadline, lookup);
    if (!data) return std::unexpected(std::move(data.error()));
    if (std::holds_alternative<HandedOver>(*data)) return GuardOutcome{HandedOver{}};
    data_fd = std::get<int>(*data);
  }
  auto taken = take_runtime_guard(folder, identifier, message, deadline);
  if (!taken || std::holds_alternative<HandedOver>(*taken)) {
    close_fd(data_fd);
    return taken;
  }
  if (data_fd >= 0) GuardAccess::adopt_data_lock(*std::get<std::unique_ptr<InstanceGuard>>(*taken), data_fd);
  return taken;
}

}  // namespace plovern_lib::platform
