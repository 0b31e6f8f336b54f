#include "desktop/mcp/server.h"

#include <fcntl.h>
#include <fmt/format.h>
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
#include <optional>
#include <string>
#include <vector>

#include "desktop/mcp/bridge.h"
#include "desktop/mcp/relay_hand_over.h"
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
  // Sends what the socket or stream takes without waiting: 0, or the error
  // number of a failed write (-1 for one that took nothing).
  int send_some(int fd) {
    for (;;) {
      std::string_view bytes;
      {
        std::lock_guard hold(lock_);
        if (queue_.empty()) return 0;
        // Only this thread takes lines off the front, and adding at the back
        // of a deque moves no element: the front stays put while it is sent.
        bytes = std::string_view(queue_.front()).substr(front_sent_);
      }
      ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
      if (n == 0) return -1;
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

namespace {

// What one session reads and writes: a socket (both the same), or the
// relay's handed standard streams, with the relay's socket watched so that
// the session ends with the relay.
struct SessionStreams {
  int in, out;
  int relay = -1;
};

// How serving ended: the read or write failure that ended it, or, on the
// socket's first line, the relay's hand-over with the two descriptors it sent.
struct ServeEnd {
  Result<void> outcome;
  std::vector<platform::Fd> handed;
};

ServeEnd serve_streams(const std::shared_ptr<Host>& host, SessionStreams io, std::stop_token stop,
                     std::shared_ptr<tasks::Gate> calls, const ConnectionLimits& limits, bool may_hand_over) {
  const bool one = io.in == io.out;
  NonBlocking in_guard(io.in);
  std::optional<NonBlocking> out_guard;
  if (!one) out_guard.emplace(io.out);
  if (in_guard.failed() || (out_guard && out_guard->failed())) return {std::unexpected(os_error(errno)), {}};
  auto box = std::make_shared<Outbox>(limits.most_unsent_bytes);
  auto session = Session::make(host, [box](std::string line) { box->push(std::move(line)); }, std::move(calls));
  session->on_idle([box] { box->wake(); });
  std::stop_callback on_stop(stop, [box] { box->wake(); });
  // Whatever happens below, later answers go nowhere.
  struct Closing {
    Outbox& box;
    ~Closing() { box.close(); }
  } closing{*box};
  std::vector<platform::Fd> received;

  platform::LineSplitter lines(longest_session_line);
  bool input_open = true;
  auto progress = Clock::now();
  Clock::time_point linger_end{};
  const auto dropped = [&](std::string why) -> ServeEnd {
    drop_client(*host, why, box->unsent());
    return {};
  };
  while (!stop.stop_requested()) {
    if (box->overflowed())
      return dropped("left more than " + std::to_string(limits.most_unsent_bytes) + " bytes of answers unread");
    // Lines already read wait too while the client is behind: one read can
    // hold hundreds of requests, and answering them all at once would bury
    // a client that reads, only more slowly than they are answered.
    while (box->unsent() < limits.pause_reading_bytes) {
      auto line = lines.next();
      if (!line) break;
      if (std::exchange(may_hand_over, false)) {
        // Only the first line, and only with the relay's two descriptors.
        if (*line == hand_over_request && received.size() == 2) return {{}, std::move(received)};
        received.clear();
      }
      session->handle_line(*line);
    }
    const std::size_t unsent = box->unsent();
    if (unsent == 0) progress = Clock::now();
    if (!input_open && unsent == 0 && session->idle()) return {};
    const bool want_in = input_open && unsent < limits.pause_reading_bytes;
    auto deadline = Clock::time_point::max();
    if (unsent > 0) deadline = progress + limits.longest_stall;
    if (!input_open) deadline = std::min(deadline, linger_end);
    // A socket is polled once for both ways; a hung-up pipe is polled only
    // while it is read, or it would wake the poll for ever.
    const short out_events = unsent > 0 ? POLLOUT : 0;
    pollfd polled[4] = {
        {want_in || one ? io.in : -1, static_cast<short>((want_in ? POLLIN : 0) | (one ? out_events : 0)), 0},
        {one || out_events == 0 ? -1 : io.out, out_events, 0},
        {box->wake_fd(), POLLIN, 0},
        {io.relay, POLLIN, 0}};
    const int ready = ::poll(polled, 4, deadline == Clock::time_point::max() ? -1 : until(deadline));
    if (ready < 0 && errno != EINTR) return {std::unexpected(os_error(errno)), {}};
    if (polled[2].revents) box->drain_wakes();
    if (polled[3].revents) {
      // The relay sends nothing after its hand-over: this is its end.
      char ignored[256];
      const ssize_t n = ::recv(io.relay, ignored, sizeof ignored, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return {};
    }
    const auto before = box->unsent();
    if (before > 0) {
      if (const int failed = box->send_some(io.out)) {
        // Once the client's input has ended, its output going too is just the client gone.
        if (!input_open || one) return {};
        return {std::unexpected(failed < 0 ? std::string("write zero byte into writer") : os_error(failed)), {}};
      }
      if (box->unsent() < before) progress = Clock::now();
    }
    if (want_in && (polled[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char chunk[65536];
      const ssize_t n = may_hand_over ? receive_with_fds(io.in, chunk, sizeof chunk, received)
                                      : ::read(io.in, chunk, sizeof chunk);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return {one ? Result<void>{} : std::unexpected(os_error(errno)), {}};
      if (n == 0) {
        input_open = false;
        linger_end = Clock::now() + limits.linger;
        if (auto last = lines.rest()) session->handle_line(*last);
      } else if (n > 0) {
        lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
        if (lines.overflowed()) return {};
      }
    } else if (one && (polled[0].revents & (POLLHUP | POLLERR))) {
      return {};  // the client has gone: nothing it is owed can reach it
    }
    const auto now = Clock::now();
    if (box->unsent() > 0 && now - progress > limits.longest_stall)
      return dropped("took none of its answers for " + std::to_string(limits.longest_stall.count()) + " ms");
    if (!input_open && now >= linger_end) return {};
  }
  return {};
}

}  // namespace

void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection, std::stop_token stop,
                          std::shared_ptr<tasks::Gate> calls, const ConnectionLimits& limits) {
  const int fd = connection.get();
  auto served = serve_streams(host, {fd, fd}, stop, calls, limits, true);
  if (served.handed.size() != 2) return;
  // The relay's standard streams: served here, the relay told the end.
  if (!platform::send_all(fd, fmt::format("{}\n", hand_over_taken))) return;
  ConnectionLimits handed = limits;
  // The relay's process lasts no longer after its client's input ends than
  // when it relays itself.
  handed.linger = std::min(limits.linger, RelayTimes{}.linger);
  auto outcome = serve_streams(host, {served.handed[0].get(), served.handed[1].get(), fd}, std::move(stop),
                               std::move(calls), handed, false)
                     .outcome;
  served.handed.clear();
  (void)platform::send_all(fd, session_end_line(outcome) + "\n");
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
