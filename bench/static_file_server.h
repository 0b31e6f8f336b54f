/*
 * The parent binds and listens before it starts the child, so url() is good as soon as the
 * constructor returns. In the child, one loop waits for connections and for the sign to stop, and
 * hands each connection to a detached thread. Those threads share only the open file and its
 * length, and neither changes while serving. Each thread reads request heads one after another and
 * answers with the whole file, a part of it or a 416.
 */
#pragma once

// A plain static file server on 127.0.0.1, for the anchors of benchmarks:
// one file on disk served at "/file", a single Range ("bytes=a-b" or
// "bytes=a-") answered 206, the bytes sent with sendfile from the page
// cache. It runs in a child process of its own, so none of its work counts
// in the measuring process, and it does no more per byte than any static
// server does.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "bench/child_processes.h"

namespace plovern_bench {

class StaticFileServer {
 public:
  // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname reads
  // back which. A client that connects before the child first polls waits in the listen backlog
  // instead of being refused.
  explicit StaticFileServer(const std::filesystem::path& file) {
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listening_, SOMAXCONN) != 0 ||
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port_ = ntohs(addr.sin_port);
    // The child has its own copy of the listening socket from the fork, so the close below ends
    // only the parent's. It must come after this line, or the child would inherit a closed
    // descriptor.
    child_.emplace([this, &file](int until) { serve(file, until); });
    ::close(listening_);
  }
  StaticFileServer(const StaticFileServer&) = delete;
  StaticFileServer& operator=(const StaticFileServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file"; }

 private:
  // Runs in the child and never returns: it leaves with 1 when the file can't be opened or
  // measured, and with 0 when told to stop. _exit skips the exit handlers and static destructors
  // inherited from the parent, and ends the detached threads too.
  void serve(const std::filesystem::path& file, int until) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) ::_exit(1);
    // The length is read once for the life of the server, so the file must not change size
    // meanwhile.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    for (;;) {
      pollfd wait[2] = {{listening_, POLLIN, 0}, {until, POLLIN, 0}};
      if (::poll(wait, 2, -1) < 0) continue;
      // Looked at before the socket, so a waiting connection can't delay the stop. Any event
      // counts, including the hang-up poll reports when the other end of a pipe closes.
      if (wait[1].revents != 0) ::_exit(0);
      const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      std::thread([peer, fd, size] { answer(peer, fd, size); }).detach();
    }
  }

  // "bytes=a-b" or "bytes=a-" of the request's Range header, the end cut
  // to the file; none without one.
  struct Asked {
    // Both are offsets of bytes that are sent: the last one is included.
    std::uint64_t first = 0, last = 0;
  };
  // Takes its own copy of the head because it lowers the case, header names being free in theirs.
  // The line break in the searched text keeps "If-Range:" from matching.
  static std::optional<Asked> range_of(std::string head, std::uint64_t size) {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = head.find("\r\nrange:");
    if (at == std::string::npos) return std::nullopt;
    std::string_view value(head);
    value = value.substr(at + 8, value.find("\r\n", at + 8) - (at + 8));
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (!value.starts_with("bytes=")) return std::nullopt;
    value.remove_prefix(6);
    Asked asked;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), asked.first);
    // A form without a first number, such as "bytes=-500", fails here and is answered with the
    // whole file.
    if (error != std::errc{} || end == value.data() + value.size() || *end != '-') return std::nullopt;
    ++end;
    // For an empty file this wraps to the largest number, so the caller must test for size 0
    // before it uses the range.
    asked.last = size - 1;
    // With a size of 1000, "bytes=200-" keeps the default 999, and "bytes=200-5000" is read as
    // 5000 and cut to 999 below. A last number too large to parse leaves the default as well.
    if (end != value.data() + value.size()) std::from_chars(end, value.data() + value.size(), asked.last);
    asked.last = std::min(asked.last, size - 1);
    return asked;
  }

  // send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
  // closed peer into an error; the signal would otherwise end the whole child and every other
  // connection with it.
  static bool send_all(int peer, std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Each request on the connection in turn, until the peer closes it.
  static void answer(int peer, int fd, std::uint64_t size) {
    // Outlives one request: bytes received past a head are the start of the next one.
    std::string pending;
    char buffer[8192];
    for (;;) {
      std::size_t end = pending.find("\r\n\r\n");
      while (end == std::string::npos) {
        const auto n = ::recv(peer, buffer, sizeof buffer, 0);
        // The cap bounds a head that never ends. It is tested before the append, so pending can
        // exceed it by up to one buffer.
        if (n <= 0 || pending.size() > 65'536) {
          ::close(peer);
          return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        end = pending.find("\r\n\r\n");
      }
      // Keeps the line break of the last header, which range_of needs to find where the value
      // ends.
      const std::string head = pending.substr(0, end + 2);
      pending.erase(0, end + 4);
      const auto asked = range_of(head, size);
      std::string reply;
      off_t offset = 0;
      std::uint64_t count = size;
      if (asked && (size == 0 || asked->first >= size)) {
        reply = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                "\r\nContent-Length: 0\r\n\r\n";
        count = 0;
      } else if (asked) {
        offset = static_cast<off_t>(asked->first);
        // Both ends count: "bytes=0-99" gives 100.
        count = asked->last - asked->first + 1;
        reply =
            "HTTP/1.1 206 Partial Content\r\nContent-Type: video/mp4\r\nAccept-Ranges: bytes\r\n"
            "Content-Range: bytes " +
            std::to_string(asked->first) + "-" + std::to_string(asked->last) + "/" + std::to_string(size) +
            "\r\nContent-Length: " + std::to_string(count) + "\r\n\r\n";
      } else {
        reply = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                std::to_string(size) + "\r\n\r\n";
      }
      if (!send_all(peer, reply)) break;
      bool sent = true;
      while (count > 0 && sent) {
        // sendfile moves offset itself and leaves the descriptor's own position alone, which is
        // why threads can share fd. It may send less than asked, hence the loop; 0 means the file
        // ended early, and the connection is then dropped because the promised length can't be
        // met.
        const auto n = ::sendfile(peer, fd, &offset, std::min<std::uint64_t>(count, 1u << 30));
        sent = n > 0;
        if (sent) count -= static_cast<std::uint64_t>(n);
      }
      if (!sent) break;
    }
    ::close(peer);
  }

  // Stale in the parent once the constructor has closed it; only serve, in the child, may use it.
  int listening_ = -1;
  int port_ = 0;
  std::optional<ForkedChild> child_;
};

}  // namespace plovern_bench
