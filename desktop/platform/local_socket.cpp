/*
 * Serves and reaches a Unix domain socket belonging to one user, and splits what arrives on a
 * descriptor into lines. The listener side takes a file lock, binds the socket and hands out
 * clients running under the same user id; the connecting side fills its address through the same
 * helper, so both apply one length limit. Descriptors travel in a move-only owner that closes
 * them, which is why error paths can simply return. Reading goes through a splitter that keeps
 * unfinished lines between reads, and failures come back as text carrying the system error.
 */
#include "desktop/platform/local_socket.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

namespace {

std::string os_error(int code) {
  return fmt::format("{} (os error {})", error_text(code), code);
}

}  // namespace

// The path must fit with its terminating zero: where sun_path holds 108 bytes, as on Linux, a path
// of 107 bytes passes and one of 108 is refused rather than cut short.
bool fill_address(const fs::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

std::string mcp_socket_name(std::string_view user_name) {
  return fmt::format("net.tamrick.plovern.mcp.{}", user_name);
}

// The lookup can succeed yet find no entry, so found is checked as well; the number then stands
// in, giving "1000" for uid 1000. The name points into the local buffer and is copied into the
// returned string before that goes.
std::string user_name(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
  return std::to_string(uid);
}

Result<fs::path> mcp_socket_path() {
  auto folder = runtime_folder();
  if (!folder) return std::unexpected(folder.error());
  return *folder / mcp_socket_name(user_name(::getuid()));
}

// Closes the descriptor held so far before taking the other's. Without the self check, a move onto
// itself would close the descriptor and then keep its dead number.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

SocketListener::SocketListener(Fd lock, Fd socket, fs::path path)
    : lock_(std::move(lock)), socket_(std::move(socket)), path_(std::move(path)) {}

// A listener that was moved from holds no descriptors, so its end leaves the socket file to the
// new owner.
SocketListener::~SocketListener() {
  // Only the holder of the lock may remove the socket it made.
  if (socket_ && lock_) ::unlink(path_.c_str());
}

// The lock comes first, since only its holder may clear a leftover socket file and bind anew. The
// kernel drops the lock when its descriptor closes, even after a crash, so the lock file itself
// can stay behind without blocking the next start.
Result<SocketListener> SocketListener::open(const fs::path& path) {
  sockaddr_un address{};
  if (!fill_address(path, address))
    return std::unexpected(fmt::format("the path {} is too long", path.string()));
  const fs::path lock_path = path.string() + ".lock";
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return std::unexpected(os_error(errno));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    int code = errno;
    if (code == EWOULDBLOCK)
      return std::unexpected(fmt::format("another Plovern serves MCP on {}", path.string()));
    return std::unexpected(os_error(code));
  }
  // Held lock: whatever socket is there was left by a process that ended.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(os_error(errno));
  // Non-blocking, so that an accept after a poll never waits for a client
  // that has gone meanwhile.
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return std::unexpected(os_error(errno));
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return std::unexpected(os_error(errno));
  // The folder is 0700 already; the socket is closed to others as well.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), 64) != 0) {
    // Saved before the unlink, which may overwrite errno.
    int code = errno;
    ::unlink(path.c_str());
    return std::unexpected(os_error(code));
  }
  return SocketListener(std::move(lock), std::move(socket), path);
}

// Waits in slices of 100 ms so that a stop request is noticed without a client arriving. An empty
// optional means stopped, whereas an error means the listening socket itself failed.
Result<std::optional<Fd>> SocketListener::accept(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p{socket_.get(), POLLIN, 0};
    int ready = ::poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) return std::unexpected(os_error(errno));
    if (ready <= 0) continue;
    auto waiting = accept_waiting();
    if (!waiting) return std::unexpected(waiting.error());
    if (waiting->client) return std::move(waiting->client);
    // When descriptors have run out, the client stays queued and poll reports it again at once;
    // the sleep keeps this loop from spinning until some are freed.
    if (waiting->pause) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::optional<Fd>();
}

Result<SocketListener::Waiting> SocketListener::accept_waiting() {
  Fd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!client) {
    const int code = errno;
    if (code == EMFILE || code == ENFILE || code == EINTR || code == ECONNABORTED) return Waiting{{}, true};
    // The client left between poll and accept, so the caller just polls again.
    if (code == EAGAIN || code == EWOULDBLOCK) return Waiting{};
    return std::unexpected(os_error(code));
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  // A failed credentials check counts as a foreign user. Neither is an error, so one refused
  // client doesn't end the accept loop.
  if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
    return Waiting{};  // not this user: closed unserved
  return Waiting{std::move(client), false};
}

Result<Fd> connect_socket(const fs::path& path) {
  sockaddr_un address{};
  if (!fill_address(path, address))
    return std::unexpected(fmt::format("the path {} is too long", path.string()));
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::unexpected(os_error(errno));
  for (;;) {
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return socket;
    if (errno != EINTR) return std::unexpected(os_error(errno));
  }
}

Result<void> fill_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means the descriptor is closed; whatever is already open is left alone.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Those below are open, so the lowest free descriptor is this one; left
    // open across an exec, as a standard stream is.
    Fd null(::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY));
    if (!null) return std::unexpected(fmt::format("/dev/null can't be opened: {}", os_error(errno)));
    if (null.get() != fd && ::dup2(null.get(), fd) < 0) return std::unexpected(os_error(errno));
    // The descriptor now is the standard stream, so ownership is given up; otherwise the
    // destructor would close it again at the end of this pass.
    if (null.get() == fd) (void)null.release();
  }
  return {};
}

// True if both descriptors are the same object, or if fd is a client socket whose peer name equals
// the address the connection was accepted on. The second test compares addresses, so it holds for
// any client of that listener's path.
bool leads_into(int fd, int connection) {
  struct stat handed {};
  struct stat own {};
  if (::fstat(fd, &handed) != 0 || ::fstat(connection, &own) != 0) return false;
  if (handed.st_dev == own.st_dev && handed.st_ino == own.st_ino) return true;
  if (!S_ISSOCK(handed.st_mode)) return false;
  sockaddr_un accepted_on{}, far{};
  socklen_t accepted_size = sizeof accepted_on, far_size = sizeof far;
  if (::getsockname(connection, reinterpret_cast<sockaddr*>(&accepted_on), &accepted_size) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&far), &far_size) != 0)
    return false;
  // An unnamed socket's name is its family alone.
  if (accepted_on.sun_family != AF_UNIX || accepted_size <= offsetof(sockaddr_un, sun_path)) return false;
  return far_size == accepted_size && std::memcmp(&far, &accepted_on, accepted_size) == 0;
}

// One send may take only part of the bytes, so the rest is retried until none remain. MSG_NOSIGNAL
// turns a closed peer into an error instead of SIGPIPE; descriptors that aren't sockets, such as
// pipes, fall back to write. After false, part of the bytes may already be out.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string overflow_failure(std::size_t cap) {
  return fmt::format("a line of more than {} bytes", cap);
}

std::optional<std::string> LineSplitter::next() {
  // Starts past the bytes already searched, so a long line arriving in many chunks isn't scanned
  // from its beginning each time.
  const auto end = buffer_.find('\n', std::max(scanned_, start_));
  if (end == std::string::npos) {
    scanned_ = buffer_.size();
    // The bytes taken go once they are most of the buffer, so a run of
    // short lines costs no more than their length.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
      // With "abcdefg\nhi" and the first line taken, start_ is 8 of 10 bytes: the erase leaves
      // "hi", and scanned_ falls from 10 to 2 to match.
      buffer_.erase(0, start_);
      scanned_ -= start_;
      start_ = 0;
    }
    return std::nullopt;
  }
  std::string line = buffer_.substr(start_, end - start_);
  start_ = scanned_ = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Gives the last line when input ends without a newline, then empties the buffer so that a second
// call returns nothing.
std::optional<std::string> LineSplitter::rest() {
  if (start_ >= buffer_.size()) return std::nullopt;
  std::string line = buffer_.substr(start_);
  buffer_.clear();
  start_ = scanned_ = 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Lines already buffered are handed out before the cap is checked or more is read. No line means
// either the end or a failure, and only the latter sets failure_.
std::optional<std::string> LineReader::next() {
  for (;;) {
    if (auto line = lines_.next()) return line;
    if (lines_.overflowed()) {
      failure_ = overflow_failure(lines_.cap());
      return std::nullopt;
    }
    // Once the input has ended it isn't read again: the first call here yields any unfinished
    // line, later ones nothing.
    if (ended_) return lines_.rest();
    char chunk[65536];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure_ = os_error(errno);
      return std::nullopt;
    }
    if (n == 0)
      ended_ = true;
    else
      lines_.append(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
}

}  // namespace plovern_lib::platform
