/*
 * Serves HTTP on a loopback port with one thread for each connection, and ends connections on
 * purpose after a set number of answers. The acceptor thread hands each socket to serve, which
 * reads a request whole, stores it as an arrival, and then answers it, closes after a delay, or
 * holds it until close_held. The test reads the arrivals under the same mutex. The loops poll or
 * sleep in short steps so that they see the ending flag, by which the destructor stops them.
 */
#include "testing/closing_front.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace plovern_testing {

struct ClosingFront::Impl {
  Settings settings;
  int listener = -1;
  int port = 0;
  std::atomic<bool> ending{false};
  mutable std::mutex mutex;  // guards arrivals, connections, closings, held and threads
  mutable std::condition_variable arrived;
  std::vector<Arrival> arrivals;
  std::size_t connections = 0;
  // How many times close_held() was called: a request held at a count is
  // closed on once it grows.
  std::size_t closings = 0;
  // The connections of the requests held now.
  std::vector<int> held;
  std::vector<std::jthread> threads;
  std::jthread acceptor;

  // Reads until `buffer` holds `n` bytes; false once the peer closed or the
  // front ends.
  bool fill(int fd, std::string& buffer, std::size_t n) {
    char chunk[65536];
    // The buffer may end up with more than n bytes; the surplus belongs to the next request and
    // stays for it. The poll's 100 ms limit lets an idle connection notice the ending flag.
    while (buffer.size() < n) {
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, 100);
      if (ending) return false;
      if (ready <= 0) continue;
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }

  // One request read whole from the front of `buffer`, or none once the
  // connection ended.
  std::optional<Arrival> read_request(int fd, std::string& buffer) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos)
      if (!fill(fd, buffer, buffer.size() + 1)) return std::nullopt;
    const std::string head = buffer.substr(0, head_end);
    Arrival arrival;
    // In "POST /ideas HTTP/1.1" the spaces are at 4 and 11, so the target is the 11 - 4 - 1 = 6
    // bytes from 5, /ideas.
    const auto first_space = head.find(' ');
    const auto second_space = head.find(' ', first_space + 1);
    arrival.method = head.substr(0, first_space);
    arrival.target = head.substr(first_space + 1, second_space - first_space - 1);
    std::size_t length = 0;
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
      const auto end = head.find("\r\n", at + 2);
      std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
      // The line is in lower case by now, so the client's spelling of the name does not matter; 15
      // is the length of the name with its colon. Without this header the body is taken as empty.
      if (line.starts_with("content-length:")) length = std::stoul(line.substr(15));
    }
    const std::size_t body_at = head_end + 4;
    if (!fill(fd, buffer, body_at + length)) return std::nullopt;
    arrival.body = buffer.substr(body_at, length);
    buffer.erase(0, body_at + length);
    return arrival;
  }

  void serve(int fd, std::size_t connection) {
    std::string buffer;
    for (std::size_t answered = 0;; ++answered) {
      auto arrival = read_request(fd, buffer);
      if (!arrival) break;
      arrival->connection = connection;
      std::size_t closing_at = 0;
      {
        std::lock_guard lock(mutex);
        arrivals.push_back(std::move(*arrival));
        // Noted under the lock that records the arrival: if a test sees the arrival and calls
        // close_held before this thread has entered held, the count has grown and the wait below
        // ends at once.
        closing_at = closings;
      }
      arrived.notify_all();
      // With 1 allowed, the first request finds answered at 0 and gets its reply; the second finds
      // it at 1 and is closed on.
      if (answered >= settings.answered_per_connection) {
        if (settings.hold) {
          std::unique_lock lock(mutex);
          held.push_back(fd);
          while (!ending && closings == closing_at) arrived.wait_for(lock, std::chrono::milliseconds(100));
          // Must come before the close below: the system may give the number to a new connection,
          // which close_held would then shut down.
          std::erase(held, fd);
          break;
        }
        const auto until = std::chrono::steady_clock::now() + settings.close_after;
        while (!ending && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
      }
      const std::string reply = fmt::format(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
          settings.answer.size(), settings.answer);
      // MSG_NOSIGNAL makes writing to a client that has left an error instead of a SIGPIPE, which
      // would end the process.
      if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) break;
    }
    ::close(fd);
  }

  void accept_all() {
    while (!ending) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex);
      // The number is taken here, not in the new thread, so that it follows the order of
      // acceptance.
      threads.emplace_back([this, fd, n = connections++] { serve(fd, n); });
    }
  }
};

ClosingFront::ClosingFront(Settings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("the closing front could not listen on 127.0.0.1");
  }
  impl_->listener = fd;
  impl_->port = ntohs(at.sin_port);
  impl_->acceptor = std::jthread([impl = impl_.get()] { impl->accept_all(); });
}

// The acceptor is joined first, so that no thread is added afterwards. The connection threads are
// joined without the mutex, because they may need it to finish.
ClosingFront::~ClosingFront() {
  impl_->ending = true;
  impl_->acceptor.join();
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(impl_->mutex);
    threads = std::move(impl_->threads);
  }
  threads.clear();  // each ends within its next poll
  ::close(impl_->listener);
}

std::string ClosingFront::url() const {
  return fmt::format("http://127.0.0.1:{}", impl_->port);
}

std::vector<ClosingFront::Arrival> ClosingFront::arrivals() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->arrivals;
}

std::size_t ClosingFront::count(std::string_view method, std::string_view target) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::ranges::count_if(
      impl_->arrivals, [&](const Arrival& a) { return a.method == method && a.target == target; }));
}

void ClosingFront::close_held() {
  {
    // All in one go, as a process that ends does, so that the client sees
    // every one of them end at once.
    std::lock_guard lock(impl_->mutex);
    // Shut down, not closed, because the serving thread still owns the descriptor and closes it
    // itself.
    for (const int fd : impl_->held) ::shutdown(fd, SHUT_RDWR);
    impl_->held.clear();
    ++impl_->closings;
  }
  impl_->arrived.notify_all();
}

bool ClosingFront::wait_for_arrivals(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, limit, [&] { return impl_->arrivals.size() >= n; });
}

}  // namespace plovern_testing
