#include "desktop/mcp/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <string>

#include "desktop/mcp/session.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::mcp {

namespace {

using Clock = std::chrono::steady_clock;

void report_stop(const std::string& why) {
  std::fprintf(stderr, "plovern: the MCP server stopped: %s\n", why.c_str());
}

void log_fault(Host& host, std::string_view task) noexcept {
  try {
    host.log(logs::Level::error, "task-failed", tasks::fault_sentence(tasks::current_fault_text()),
             {{"task", std::string(task)}});
  } catch (...) {
    // Nothing is left to tell it with.
  }
}

// The answers waiting for one client: queued by whichever thread answers,
// sent by the session's own thread alone. Pushing never waits; past the
// budget the box closes and the client is disconnected.
class Outbox {
 public:
  explicit Outbox(std::size_t most) : most_(most), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!wake_) throw std::system_error(errno, std::generic_category(), "eventfd");
  }

  void push(std::string line) {
    {
      std::lock_guard hold(lock_);
      if (closed_) return;
      if (unsent_ + line.size() + 1 > most_) {
        closed_ = overflowed_ = true;
      } else {
        line.push_back('\n');
        unsent_ += line.size();
        queue_.push_back(std::move(line));
      }
    }
    wake();
  }
  void wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
  }
  void drain_wakes() {
    std::uint64_t count = 0;
    (void)!::read(wake_.get(), &count, sizeof count);
  }
  int wake_fd() const { return wake_.get(); }
  // Later lines are dropped: the client has gone or is being let go.
  void close() {
    std::lock_guard hold(lock_);
    closed_ = true;
  }
  bool overflowed() const {
    std::lock_guard hold(lock_);
    return overflowed_;
  }
  std::size_t unsent() const {
    std::lock_guard hold(lock_);
    return unsent_;
  }
  // Sends what the socket takes without waiting; false when the socket failed.
  bool send_some(int fd) {
    for (;;) {
      std::string_view bytes;
      {
        std::lock_guard hold(lock_);
        if (queue_.empty()) return true;
        // Only this thread takes lines off the front, and adding at the back
        // of a deque moves no element: the front stays put while it is sent.
        bytes = std::string_view(queue_.front()).substr(front_sent_);
      }
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      std::lock_guard hold(lock_);
      unsent_ -= static_cast<std::size_t>(n);
      front_sent_ += static_cast<std::size_t>(n);
      if (front_sent_ == queue_.front().size()) {
        queue_.pop_front();
        front_sent_ = 0;
      }
    }
  }

 private:
  const std::size_t most_;
  platform::Fd wake_;
  // Guards the queue, the counts and the flags.
  mutable std::mutex lock_;
  std::deque<std::string> queue_;
  std::size_t front_sent_ = 0, unsent_ = 0;
  bool closed_ = false, overflowed_ = false;
};

int until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 60'000));
}

void drop_client(Host& host, std::string_view why, std::size_t unsent) {
  host.log(logs::Level::warn, "mcp-dropped", "An MCP client " + std::string(why) + "; it was disconnected.",
           {{"unsent", unsent}});
}

// One JSON-RPC error line to a client that is not served, sent without waiting.
void refuse(platform::Fd client, std::size_t most) {
  const std::string line = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"Plovern serves at most )" +
                           std::to_string(most) + R"( MCP clients at once. Close one and connect again."}})" "\n";
  (void)::send(client.get(), line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection, std::stop_token stop,
                          std::shared_ptr<tasks::Gate> calls, const ConnectionLimits& limits) {
  const int fd = connection.get();
  if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  auto box = std::make_shared<Outbox>(limits.most_unsent_bytes);
  auto session = Session::make(host, [box](std::string line) { box->push(std::move(line)); }, std::move(calls));
  session->on_idle([box] { box->wake(); });
  std::stop_callback on_stop(stop, [box] { box->wake(); });
  // Whatever happens below, later answers go nowhere.
  struct Closing {
    Outbox& box;
    ~Closing() { box.close(); }
  } closing{*box};

  platform::LineSplitter lines(longest_session_line);
  bool input_open = true;
  auto progress = Clock::now();
  Clock::time_point linger_end{};
  while (!stop.stop_requested()) {
    if (box->overflowed())
      return drop_client(*host, "left more than " + std::to_string(limits.most_unsent_bytes) + " bytes of answers unread",
                         box->unsent());
    // Lines already read wait too while the client is behind: one read can
    // hold hundreds of requests, and answering them all at once would bury
    // a client that reads, only more slowly than they are answered.
    while (box->unsent() < limits.pause_reading_bytes) {
      auto line = lines.next();
      if (!line) break;
      session->handle_line(*line);
    }
    const std::size_t unsent = box->unsent();
    if (unsent == 0) progress = Clock::now();
    if (!input_open && unsent == 0 && session->idle()) return;
    const bool want_in = input_open && unsent < limits.pause_reading_bytes;
    auto deadline = Clock::time_point::max();
    if (unsent > 0) deadline = progress + limits.longest_stall;
    if (!input_open) deadline = std::min(deadline, linger_end);
    pollfd polled[2] = {{fd, static_cast<short>((want_in ? POLLIN : 0) | (unsent > 0 ? POLLOUT : 0)), 0},
                        {box->wake_fd(), POLLIN, 0}};
    const int ready = ::poll(polled, 2, deadline == Clock::time_point::max() ? -1 : until(deadline));
    if (ready < 0 && errno != EINTR) return;
    if (polled[1].revents) box->drain_wakes();
    const auto before = box->unsent();
    if (before > 0) {
      if (!box->send_some(fd)) return;
      if (box->unsent() < before) progress = Clock::now();
    }
    if (want_in && (polled[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char chunk[65536];
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
      if (n == 0) {
        input_open = false;
        linger_end = Clock::now() + limits.linger;
        if (auto last = lines.rest()) session->handle_line(*last);
      } else if (n > 0) {
        lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
        if (lines.overflowed()) return;
      }
    } else if (polled[0].revents & (POLLHUP | POLLERR)) {
      return;  // the client has gone: nothing it is owed can reach it
    }
    const auto now = Clock::now();
    if (box->unsent() > 0 && now - progress > limits.longest_stall)
      return drop_client(*host,
                         "took none of its answers for " + std::to_string(limits.longest_stall.count()) + " ms",
                         box->unsent());
    if (!input_open && now >= linger_end) return;
  }
}

std::shared_ptr<McpListener> McpListener::spawn(std::shared_ptr<Host> host, std::filesystem::path socket,
                                                ServerLimits limits) {
  auto listener = std::make_shared<McpListener>();
  auto calls = make_call_gate(host, limits.most_calls);
  listener->calls_ = calls;
  listener->thread_ = std::jthread([host = std::move(host), socket = std::move(socket), limits,
                                    calls = std::move(calls)](std::stop_token stop) {
    struct Served {
      std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
      std::jthread thread;
    };
    // Destroyed last: every session is stopped and joined with the listener.
    std::list<Served> sessions;
    auto serve = [&](platform::Fd client) {
      sessions.remove_if([](const Served& s) { return s.done->load(); });
      if (sessions.size() >= limits.most_sessions) return refuse(std::move(client), limits.most_sessions);
      Served served;
      try {
        served.thread = std::jthread([host, calls, limits, done = served.done,
                                      connection = std::move(client)](std::stop_token session_stop) mutable {
          try {
            serve_mcp_connection(host, std::move(connection), session_stop, calls, limits.connection);
          } catch (...) {
            log_fault(*host, "mcp-session");
          }
          *done = true;
        });
      } catch (...) {
        // No thread for this client: it alone is closed, unserved.
        log_fault(*host, "mcp-session");
        return;
      }
      sessions.push_back(std::move(served));
    };
    auto listen = [&] {
      try {
        auto listening = platform::SocketListener::open(socket);
        if (!listening) return report_stop(listening.error());
        for (;;) {
          auto client = listening->accept(stop);
          if (!client) return report_stop(client.error());
          if (!*client) return;  // the application is ending
          serve(std::move(**client));
        }
      } catch (const std::exception& e) {
        report_stop(e.what());
      }
    };
    listen();
    // A stopped listener leaves the sessions it serves to go on until the end.
    std::mutex idle;
    std::unique_lock hold(idle);
    std::condition_variable_any().wait(hold, stop, [] { return false; });
  });
  return listener;
}

McpListener::~McpListener() {
  if (calls_) calls_->stop();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace plovern_lib::mcp
