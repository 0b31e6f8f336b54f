#pragma once

// The local socket the running application serves MCP on: its path (from the
// uid alone, as clients start with a stripped environment), the listening
// end with its lock, accepting only peers of the same user, and a client's
// connect. Also a line reader and a full writer for connected sockets.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"

struct sockaddr_un;

namespace plovern_lib::platform {

// Fills a Unix socket address for the path; false when the path is too long
// for one.
bool fill_address(const std::filesystem::path& path, sockaddr_un& address);

// "net.tamrick.plovern.mcp.<user name>" in the runtime folder, the name
// looked up by the process's uid.
Result<std::filesystem::path> mcp_socket_path();
std::string mcp_socket_name(std::string_view user_name);
// A user's login name, or their number when the system has none.
std::string user_name(uid_t uid);

// A descriptor closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  ~Fd();
  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class SocketListener {
 public:
  // Takes "<path>.lock" (a second server finds it held and fails), removes a
  // stale socket only then, binds the socket 0600 and listens.
  static Result<SocketListener> open(const std::filesystem::path& path);
  SocketListener(SocketListener&&) = default;
  ~SocketListener();

  // The next client that is the same user as this process; none once `stop`
  // is requested. A failure of the socket itself answers its sentence;
  // interrupted, aborted and out-of-descriptor accepts are retried after a
  // pause, and peers of other users are closed unserved.
  Result<std::optional<Fd>> accept(std::stop_token stop);

  // For a caller that polls the socket itself: one client, without waiting
  // for one. `client` is none when no client waits (or the one that did was
  // another user's, closed unserved); `pause` asks to try again only after a
  // pause (the process is out of descriptors).
  struct Waiting {
    std::optional<Fd> client;
    bool pause = false;
  };
  Result<Waiting> accept_waiting();
  int fd() const { return socket_.get(); }

 private:
  SocketListener(Fd lock, Fd socket, std::filesystem::path path);
  Fd lock_, socket_;
  std::filesystem::path path_;
};

// Connects to a listening socket; the system's error text when none answers.
Result<Fd> connect_socket(const std::filesystem::path& path);

// Puts the null device in place of each of descriptors 0 to 2 that is closed
// (a launcher may close them): read for input, written for the others. A
// relay does this before it connects, or its socket would take a standard
// stream's number and be handed on as the client's own stream.
Result<void> fill_closed_standard_streams();

// Whether `fd` is `connection` itself, or a socket connected to the named
// socket that `connection` was accepted on: the far end of that connection,
// or of another into the same listener. The ends of an unnamed socket pair
// (a client's own streams) never are.
bool leads_into(int fd, int connection);

// Writes every byte (no SIGPIPE when the peer has gone).
bool send_all(int fd, std::string_view bytes);

// Cuts lines ending in "\n" out of bytes as they arrive (the "\n" dropped,
// and a "\r" before it). A line longer than `cap` bytes is an overflow.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t cap) : cap_(cap) {}
  void append(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole line, or none while the last one is still unended.
  std::optional<std::string> next();
  // The bytes after the last line feed, as the last line, or none when there
  // are none.
  std::optional<std::string> rest();
  // True when the unended line is already longer than the cap.
  bool overflowed() const { return buffer_.size() - start_ > cap_; }
  std::size_t cap() const { return cap_; }

 private:
  std::size_t cap_;
  std::string buffer_;
  // Where the unread bytes begin, and how far they were scanned for a "\n".
  std::size_t start_ = 0, scanned_ = 0;
};

// Reads lines ending in "\n" (the "\n" dropped, and a "\r" before it); the
// bytes after the last line feed are the last line. A line longer than
// `cap` bytes ends the reading.
class LineReader {
 public:
  explicit LineReader(int fd, std::size_t cap) : fd_(fd), lines_(cap) {}
  // The next line, or none at the end of input (or on a read failure).
  std::optional<std::string> next();
  // Why the reading ended, empty at the plain end of input.
  const std::string& failure() const { return failure_; }

 private:
  int fd_;
  LineSplitter lines_;
  bool ended_ = false;
  std::string failure_;
};

// "a line of more than {cap} bytes", the failure of an overflowed line.
std::string overflow_failure(std::size_t cap);

}  // namespace plovern_lib::platform
