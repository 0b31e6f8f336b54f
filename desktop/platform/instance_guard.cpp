#include "desktop/platform/instance_guard.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

void InstanceGuard::listen(Callback on_second_start) {
  if (listen_fd_ < 0 || thread_.joinable()) return;
  thread_ = std::jthread(
      [this, callback = std::move(on_second_start)](std::stop_token stop) { serve(stop, callback); });
}

void InstanceGuard::release() {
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
  close_fd(lock_fd_);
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
  while (!stop.stop_requested()) {
    std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const auto& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
    auto now = std::chrono::steady_clock::now();
    long wait_ms = 500;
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
          [[maybe_unused]] auto written = write_all(peers[i].fd, "ok");
          try {
            callback(std::move(*start));
          } catch (...) {
          }
        }
      }
      drop(i);
    }
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) continue;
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

struct GuardAccess {
  static std::unique_ptr<InstanceGuard> make(int lock_fd, int listen_fd, fs::path path) {
    return std::unique_ptr<InstanceGuard>(new InstanceGuard(lock_fd, listen_fd, std::move(path)));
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
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write_all(fd, message) &&
      ::shutdown(fd, SHUT_WR) == 0) {
    auto answer = read_to_end(fd, 16, timeout_ms);
    done = answer && *answer == "ok";
  }
  ::close(fd);
  return done;
}

}  // namespace

Result<GuardOutcome> take_instance_guard(const fs::path& folder,
                                                             std::string_view identifier,
                                                             const SecondStart& start, int wait_ms) {
  fs::path lock_path = folder / fmt::format("{}.lock", identifier);
  fs::path socket_path = folder / fmt::format("{}.instance", identifier);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  const std::string message = encode_second_start(start);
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
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (hand_over(socket_path, message, static_cast<int>(std::clamp<long>(left.count(), 50, 3000))))
      return GuardOutcome{HandedOver{}};
    // The holder may still be starting, or just ending: try again shortly.
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(std::string("Plovern is already running but did not answer."));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace plovern_lib::platform
