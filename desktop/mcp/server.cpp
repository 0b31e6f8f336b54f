#include "desktop/mcp/server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mcp/bridge.h"
#include "desktop/mcp/relay_hand_over.h"
#include "desktop/mcp/session.h"
#include "desktop/platform/process.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::mcp {

namespace {

using Clock = std::chrono::steady_clock;

// Threads that parse and answer the lines clients send, each client's lines
// one after another on one of them: a long line keeps only its own client
// waiting while it is read.
constexpr std::size_t line_handlers = 4;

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

// Wakes the serving thread's poll from any thread.
class LoopWake {
 public:
  LoopWake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!fd_) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  void wake() const {
    const std::uint64_t one = 1;
    (void)!::write(fd_.get(), &one, sizeof one);
  }
  void drain() const {
    std::uint64_t count = 0;
    (void)!::read(fd_.get(), &count, sizeof count);
  }
  int fd() const { return fd_.get(); }

 private:
  platform::Fd fd_;
};

// The answers waiting for one client. An answer that finds nothing ahead of
// it is sent at once by the thread that made it, as far as the client takes
// it without waiting; what is left is queued and sent by the serving thread.
// Pushing never waits and drops nothing until the outbox is sealed: a client
// that takes none of its answers for a while is let go by the serving thread
// instead. Each line's feed is sent from beside it, so that a large line is
// never grown (and copied) for one byte.
class Outbox {
 public:
  explicit Outbox(std::shared_ptr<const LoopWake> wake) : wake_(std::move(wake)) {}

  // Where answers may be sent straight away; `socket` tells send from write.
  void attach(int fd, bool socket) {
    std::lock_guard hold(lock_);
    fd_ = fd;
    socket_ = socket;
  }
  // Where a relay that handed its streams over reads what is unsent.
  void count_in(std::shared_ptr<const UnsentCount> count) {
    std::lock_guard hold(lock_);
    count_ = std::move(count);
  }

  void push(std::string line) {
    {
      std::lock_guard hold(lock_);
      if (closed_ || sealed_) return;
      std::size_t sent = 0;
      const std::size_t whole = line.size() + 1;
      if (queue_.empty() && fd_ >= 0) {
        // Counted before it goes, so that an end during the write is told.
        told(whole);
        // A failure is left for the serving thread, whose next send meets it.
        sent = std::max<ssize_t>(write_some(line, 0), 0);
        if (sent == whole) return told(0);
      }
      if (queue_.empty()) progress_at_ = Clock::now();
      unsent_ += whole - sent;
      told(unsent_);
      front_sent_ = queue_.empty() ? sent : front_sent_;
      queue_.push_back(std::move(line));
    }
    wake_->wake();
  }
  // Later lines are dropped, and nothing more is sent: the client has gone
  // or is being let go, and its descriptor is about to close.
  void close() {
    std::lock_guard hold(lock_);
    closed_ = true;
    fd_ = -1;
  }
  // Later lines are dropped; those waiting are still sent.
  void seal() {
    std::lock_guard hold(lock_);
    sealed_ = true;
  }
  std::size_t unsent() const {
    std::lock_guard hold(lock_);
    return unsent_;
  }
  // When the client last took some of what waits, or the wait began.
  Clock::time_point progress_at() const {
    std::lock_guard hold(lock_);
    return progress_at_;
  }
  // On the serving thread: sends what the client takes without waiting; 0,
  // or the error number of a failed write (-1 for one that took nothing).
  int send_some() {
    for (;;) {
      const std::string* front = nullptr;
      std::size_t from = 0;
      {
        std::lock_guard hold(lock_);
        if (queue_.empty() || fd_ < 0) return 0;
        // Only this thread takes lines off the front, and adding at the back
        // of a deque moves no element: the front stays put while it is sent.
        // Nothing is sent straight away while the queue holds a line.
        front = &queue_.front();
        from = front_sent_;
      }
      const ssize_t n = write_some(*front, from);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
      if (n == 0) return -1;
      std::lock_guard hold(lock_);
      progress_at_ = Clock::now();
      unsent_ -= static_cast<std::size_t>(n);
      told(unsent_);
      front_sent_ += static_cast<std::size_t>(n);
      if (front_sent_ == queue_.front().size() + 1) {
        queue_.pop_front();
        front_sent_ = 0;
      }
    }
  }

 private:
  // Whoever calls it is the only one sending at the time: the serving thread
  // while the queue holds a line, else the pusher under the lock.
  // Sends `line` from byte `from` on, and its line feed after it.
  ssize_t write_some(const std::string& line, std::size_t from) const {
    static const char feed = '\n';
    iovec parts[2];
    int count = 0;
    if (from < line.size()) parts[count++] = {const_cast<char*>(line.data()) + from, line.size() - from};
    parts[count++] = {const_cast<char*>(&feed), 1};
    for (;;) {
      ssize_t n = 0;
      if (socket_) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
      } else {
        n = ::writev(fd_, parts, count);
      }
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  // Under the lock.
  void told(std::size_t unsent) const {
    if (count_) count_->set(unsent);
  }

  const std::shared_ptr<const LoopWake> wake_;
  // Guards the queue, the counts, the descriptor and the flags.
  mutable std::mutex lock_;
  std::shared_ptr<const UnsentCount> count_;
  std::deque<std::string> queue_;
  std::size_t front_sent_ = 0, unsent_ = 0;
  Clock::time_point progress_at_{};
  int fd_ = -1;
  bool socket_ = false, closed_ = false, sealed_ = false;
};

int until(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 60'000));
}

void drop_client(Host& host, std::string_view why, std::size_t unsent) {
  host.log(logs::Level::warn, "mcp-dropped", "An MCP client " + std::string(why) + "; it was disconnected.",
           {{"unsent", unsent}});
}

// A short line sent at once on a socket that holds nothing else unsent.
bool send_now(int fd, std::string_view line) {
  for (;;) {
    const ssize_t n = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(line.size());
  }
}

// What every connection of one serving thread shares.
struct Serving {
  std::shared_ptr<Host> host;
  std::shared_ptr<tasks::Gate> calls;
  ConnectionLimits limits;
  std::shared_ptr<const LoopWake> wake = std::make_shared<LoopWake>();
  tasks::Pool handlers{line_handlers};
};

// One client: its socket, or once the relay has handed them over, the
// relay's standard streams with the relay's socket watched, so that the
// session ends with the relay. Everything but the lines waiting for a
// handler is the serving thread's alone.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Serving& serving, platform::Fd socket)
      : serving_(serving), limits_(serving.limits), socket_(std::move(socket)) {}

  // Sets the socket up for serving; false when it cannot be.
  bool open() { return streams(socket_.get(), socket_.get()); }

  // Whether it has sent no whole line yet: the first to go when descriptors
  // run short, since it holds one and asks nothing.
  bool silent() const { return !handed_ && !first_line_ && socket_; }
  // The highest descriptor it holds.
  int highest_fd() const { return std::max({socket_.get(), in_, out_}); }
  // Whether its descriptors grew since last asked (a hand-over).
  bool took_descriptors() { return std::exchange(took_descriptors_, false); }

  // The poll entries for the next wait, and when it must end at the latest.
  Clock::time_point watch(std::vector<pollfd>& polled) {
    const std::size_t unsent = box_->unsent();
    reading_ = input_open_ && unsent < limits_.pause_reading_bytes && lines_waiting() == 0;
    const short out_events = unsent > 0 ? POLLOUT : 0;
    in_at_ = out_at_ = relay_at_ = none;
    // A socket is polled always, for both ways, so that its hang-up is
    // seen; a hung-up input pipe only while it is read, or it would wake the
    // poll for ever. An output pipe is polled always: its error is the
    // client gone.
    if (reading_ || one()) {
      in_at_ = polled.size();
      polled.push_back({in_, static_cast<short>((reading_ ? POLLIN : 0) | (one() ? out_events : 0)), 0});
    }
    if (!one()) {
      out_at_ = polled.size();
      polled.push_back({out_, out_events, 0});
    }
    if (handed_) {
      relay_at_ = polled.size();
      polled.push_back({socket_.get(), POLLIN, 0});
    }
    auto deadline = Clock::time_point::max();
    if (unsent > 0) deadline = box_->progress_at() + limits_.longest_stall;
    if (!input_open_ && !lingered_) deadline = std::min(deadline, linger_end_);
    return deadline;
  }

  // One turn, after the poll: what it found ready is taken, then the
  // connection's bounds are checked. False once the connection has ended.
  bool turn(const std::vector<pollfd>& polled) {
    const auto events = [&](std::size_t at) { return at == none ? short{0} : polled[at].revents; };
    if (events(relay_at_)) {
      // The relay sends nothing after its hand-over: this is its end.
      char ignored[256];
      const ssize_t n = ::recv(socket_.get(), ignored, sizeof ignored, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return end({});
    }
    if (const std::size_t unsent = box_->unsent(); unsent > 0) {
      const int failed = box_->send_some();
      // Room taken: calls that waited for it may start.
      if (box_->unsent() < unsent) session_->admit();
      if (failed) {
        // Once the client's input has ended, its output going too is just the client gone.
        if (!input_open_ || one()) return end({});
        return end(
            std::unexpected(failed < 0 ? std::string("write zero byte into writer") : os_error(failed)));
      }
    }
    if (events(out_at_) & (POLLERR | POLLHUP)) {
      // No one reads the answers: while the client still asks, that is the
      // failed write the relay is told of.
      if (!input_open_) return end({});
      return end(std::unexpected(os_error(EPIPE)));
    }
    const short in = events(in_at_);
    if (reading_ && (in & (POLLIN | POLLHUP | POLLERR))) {
      if (auto read = take_input(); read != Read::more) return read == Read::handed ? true : end(read_end_);
    } else if (one() && (in & (POLLHUP | POLLERR))) {
      return end({});  // the client has gone: nothing it is owed can reach it
    }
    return check();
  }

  // Let go to keep descriptors for the calls' own work.
  void crowded_out() {
    drop_client(*serving_.host, "sent no line while Plovern held nearly all the files it may open", 0);
    (void)end({});
  }

  // The application ends: the relay is told the session ended well, unless
  // answers made for it were not delivered.
  void shut() {
    lost_because_ = quit_first;
    (void)end({});
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  enum class Read { more, ended, handed };

  bool one() const { return in_ == out_; }

  // Serves `in` and `out` with a new session of their own.
  bool streams(int in, int out) {
    in_ = in;
    out_ = out;
    in_guard_.emplace(in);
    if (!one()) out_guard_.emplace(out);
    if (in_guard_->failed() || (out_guard_ && out_guard_->failed())) return false;
    box_ = std::make_shared<Outbox>(serving_.wake);
    box_->attach(out, one());
    session_ = Session::make(
        serving_.host, [box = box_](std::string line) { box->push(std::move(line)); }, serving_.calls,
        limits_.most_unsent_bytes, [box = box_] { return box->unsent(); });
    // Only a connection whose input has ended waits for its calls to end.
    session_->on_idle([wake = serving_.wake, waits = waits_for_idle_] {
      if (waits->load()) wake->wake();
    });
    return true;
  }

  Read take_input() {
    char chunk[65536];
    const ssize_t n = may_hand_over_ ? receive_with_fds(in_, chunk, sizeof chunk, received_)
                                     : ::read(in_, chunk, sizeof chunk);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      read_end_ = one() ? Result<void>{} : std::unexpected(os_error(errno));
      return Read::ended;
    }
    if (n < 0) return Read::more;
    std::vector<std::string> lines;
    if (n == 0) {
      input_open_ = false;
      waits_for_idle_->store(true);
      linger_end_ = Clock::now() + limits_.linger;
      if (auto last = splitter_.rest()) lines.push_back(std::move(*last));
    } else {
      splitter_.append(std::string_view(chunk, static_cast<std::size_t>(n)));
      while (auto line = splitter_.next()) {
        first_line_ = true;
        if (std::exchange(may_hand_over_, false)) {
          // Only the first line, and only with the relay's two descriptors.
          if (*line == hand_over_request && received_.size() == 2)
            return leads_into_itself() ? refuse_hand_over() : hand_over();
          received_.clear();
        }
        lines.push_back(std::move(*line));
      }
      // Descriptors that came with no hand-over line are closed at once, so
      // that no client can hoard them by sending many without a line feed.
      received_.clear();
      if (splitter_.overflowed()) {
        read_end_ = {};
        return Read::ended;
      }
    }
    if (!lines.empty()) {
      std::lock_guard hold(lines_lock_);
      for (auto& line : lines) waiting_.push_back(std::move(line));
    }
    return Read::more;
  }

  // Whether a descriptor handed over is this connection's own, or another
  // into the application (a relay started with a standard stream closed, whose
  // socket took its number): serving it, the application would read or write
  // its own connection.
  bool leads_into_itself() const {
    return std::ranges::any_of(
        received_, [&](const platform::Fd& fd) { return platform::leads_into(fd.get(), socket_.get()); });
  }

  // Nothing handed is kept; the relay is told why and the connection ends.
  Read refuse_hand_over() {
    received_.clear();
    serving_.host->log(logs::Level::warn, "mcp-refused",
                       "An MCP client's relay handed over a connection to Plovern itself; it was refused.",
                       logs::Json::object());
    (void)send_now(socket_.get(), hand_over_refused_line(own_connection_sentence) + "\n");
    read_end_ = {};
    return Read::ended;
  }

  // The relay's standard streams take the socket's place.
  Read hand_over() {
    read_end_ = {};
    // Without a count the relay has only the end line to go by.
    auto count = UnsentCount::make();
    std::vector<int> counted;
    if (count) counted.push_back(count->fd.get());
    if (!send_with_fds(socket_.get(), hand_over_taken, counted)) {
      // Told nothing, the relay ends as it would when the socket closes.
      release();
      return Read::ended;
    }
    handed_ = took_descriptors_ = true;
    handed_streams_ = std::move(received_);
    // The socket's own session had no line: it ends unused.
    session_->end();
    box_->close();
    in_guard_.reset();
    splitter_ = platform::LineSplitter(longest_session_line);
    // The relay's process lasts no longer after its client's input ends than
    // when it relays itself.
    limits_.linger = std::min(limits_.linger, RelayTimes{}.linger);
    if (!streams(handed_streams_[0].get(), handed_streams_[1].get())) {
      read_end_ = std::unexpected(os_error(errno));
      return Read::ended;
    }
    if (count) box_->count_in(std::make_shared<const UnsentCount>(std::move(count->count)));
    return Read::handed;
  }

  std::size_t lines_waiting() {
    std::lock_guard hold(lines_lock_);
    return waiting_.size();
  }

  // The bounds, and the lines read: short ones answered here while no
  // handler holds the client's earlier ones, long ones on a handler.
  bool check() {
    if (failed_.load()) return end({});
    if (!answer_lines()) return end({});
    bool handling = false;
    {
      std::lock_guard hold(lines_lock_);
      handling = handling_ || !waiting_.empty();
    }
    const auto now = Clock::now();
    if (!input_open_ && box_->unsent() == 0 && !handling && session_->idle()) return end({});
    if (box_->unsent() > 0 && now - box_->progress_at() > limits_.longest_stall)
      return dropped("took none of its answers for " + std::to_string(limits_.longest_stall.count()) + " ms");
    if (!input_open_ && !lingered_ && now >= linger_end_) {
      // The linger bounds the calls, not the delivery: those still at work
      // stop, and what was made goes on being sent, whole lines only, while
      // the client takes it.
      lingered_ = true;
      box_->seal();
      session_->end();
    }
    if (lingered_ && box_->unsent() == 0) return end({});
    return true;
  }

  // False when handling a line failed.
  bool answer_lines() {
    for (;;) {
      std::string line;
      {
        std::lock_guard hold(lines_lock_);
        if (handling_ || waiting_.empty() || box_->unsent() >= limits_.pause_reading_bytes) return true;
        if (waiting_.front().size() > longest_line_answered_here) {
          handling_ = true;
          serving_.handlers.submit(
              [self = shared_from_this()](std::stop_token stop) { self->handle_lines(stop); });
          return true;
        }
        line = std::move(waiting_.front());
        waiting_.pop_front();
      }
      if (!handled(line)) return false;
    }
  }

  // One line answered; false when answering it failed (the fault logged).
  bool handled(const std::string& line) {
    try {
      session_->handle_line(line);
      return true;
    } catch (...) {
      log_fault(*serving_.host, "mcp-session");
      return false;
    }
  }

  // On a handler's thread: the lines read, one after another, while the
  // client takes its answers.
  void handle_lines(std::stop_token stop) {
    for (;;) {
      std::string line;
      {
        std::lock_guard hold(lines_lock_);
        if (waiting_.empty() || stop.stop_requested() || box_->unsent() >= limits_.pause_reading_bytes) {
          handling_ = false;
          break;
        }
        line = std::move(waiting_.front());
        waiting_.pop_front();
      }
      if (!handled(line)) {
        failed_ = true;
        std::lock_guard hold(lines_lock_);
        handling_ = false;
        break;
      }
    }
    serving_.wake->wake();
  }

  bool dropped(const std::string& why) {
    drop_client(*serving_.host, why, box_->unsent());
    lost_because_ = "the client " + why;
    return end({});
  }

  // Ends the connection: its calls stop, later answers go nowhere, and a
  // relay that handed its streams over is told how the session ended: a
  // failure when answers made for the client were not delivered.
  bool end(const Result<void>& outcome) {
    if (session_) session_->end();
    Result<void> told = outcome;
    if (const std::size_t lost = box_ ? box_->unsent() : 0; handed_ && told && lost > 0)
      told = std::unexpected(undelivered_sentence(lost, lost_because_));
    release();
    if (handed_) (void)send_now(socket_.get(), session_end_line(told) + "\n");
    socket_ = platform::Fd();
    return false;
  }

  // Lets go of every stream but the relay's socket.
  void release() {
    if (box_) box_->close();
    {
      std::lock_guard hold(lines_lock_);
      waiting_.clear();
    }
    // The streams' own flags come back before they close.
    in_guard_.reset();
    out_guard_.reset();
    handed_streams_.clear();
    received_.clear();
    in_ = out_ = -1;
    if (!handed_) socket_ = platform::Fd();
  }

  // A line longer than this is read on a handler, so that it holds up only
  // its own client; shorter ones are answered by the serving thread at once.
  static constexpr std::size_t longest_line_answered_here = std::size_t{64} << 10;

  Serving& serving_;
  ConnectionLimits limits_;
  platform::Fd socket_;
  std::vector<platform::Fd> received_, handed_streams_;
  int in_ = -1, out_ = -1;
  std::optional<NonBlocking> in_guard_, out_guard_;
  // Replaced at the hand-over only, before any line was answered.
  std::shared_ptr<Outbox> box_;
  std::shared_ptr<Session> session_;
  platform::LineSplitter splitter_{longest_session_line};
  bool may_hand_over_ = true, handed_ = false, first_line_ = false, input_open_ = true, reading_ = false;
  bool lingered_ = false, took_descriptors_ = false;
  // Why answers waiting at the end were not delivered.
  std::string lost_because_ = "the client's streams ended first";
  const std::shared_ptr<std::atomic<bool>> waits_for_idle_ = std::make_shared<std::atomic<bool>>(false);
  Clock::time_point linger_end_;
  Result<void> read_end_;
  std::size_t in_at_ = none, out_at_ = none, relay_at_ = none;
  std::atomic<bool> failed_ = false;

  // Guards the lines read and not yet handled, and whether a handler is at
  // work on them.
  std::mutex lines_lock_;
  std::deque<std::string> waiting_;
  bool handling_ = false;
};

// The serving thread: the listening socket, when there is one, and every
// connection, in one poll.
class Loop {
 public:
  Loop(std::shared_ptr<Host> host, std::shared_ptr<tasks::Gate> calls, const ConnectionLimits& limits) {
    serving_.host = std::move(host);
    serving_.calls = std::move(calls);
    serving_.limits = limits;
  }
  ~Loop() {
    for (auto& c : connections_) c->shut();
    connections_.clear();
    // The handlers end before what they serve goes.
    serving_.handlers.shutdown();
  }

  // False when the client could not be taken.
  bool add(platform::Fd client) {
    auto connection = std::make_shared<Connection>(serving_, std::move(client));
    if (!connection->open()) return false;
    connections_.push_back(std::move(connection));
    return true;
  }

  // Serves until `stop` fires, or, without a listening socket and with
  // `until_idle`, until the last connection ends. A listening socket that
  // fails is reported and closed; the connections go on. Once `let_go` fires
  // the socket is closed and the connections go on too; `closed` is told
  // once there is no socket, for whichever reason.
  void run(std::stop_token stop, std::optional<platform::SocketListener>& listening, bool until_idle,
           std::stop_token let_go = {}, const std::function<void()>& closed = {}) {
    std::stop_callback on_stop(stop, [wake = serving_.wake] { wake->wake(); });
    std::stop_callback on_let_go(let_go, [wake = serving_.wake] { wake->wake(); });
    std::vector<pollfd> polled;
    auto accept_after = Clock::time_point::min();
    bool told = false;
    while (!stop.stop_requested()) {
      if (let_go.stop_requested()) listening.reset();
      if (!listening && !told && closed) {
        closed();
        told = true;
      }
      if (until_idle && !listening && connections_.empty()) return;
      polled.clear();
      polled.push_back({serving_.wake->fd(), POLLIN, 0});
      auto deadline = Clock::time_point::max();
      const bool accepting = listening && Clock::now() >= accept_after;
      if (accepting) polled.push_back({listening->fd(), POLLIN, 0});
      if (listening && !accepting) deadline = accept_after;
      for (auto& c : connections_) deadline = std::min(deadline, c->watch(polled));
      const int ready = ::poll(polled.data(), polled.size(), until(deadline));
      if (ready < 0 && errno != EINTR) {
        // Nothing can be served without the poll.
        report_stop(os_error(errno));
        return;
      }
      if (polled[0].revents) serving_.wake->drain();
      int newly_held = -1;
      std::erase_if(connections_, [&](const std::shared_ptr<Connection>& c) {
        try {
          const bool on = c->turn(polled);
          if (on && c->took_descriptors()) newly_held = std::max(newly_held, c->highest_fd());
          return !on;
        } catch (...) {
          log_fault(*serving_.host, "mcp-session");
          c->shut();
          return true;
        }
      });
      if (newly_held >= 0) (void)make_room(newly_held);
      if (accepting && polled[1].revents) accept_after = take_clients(listening);
    }
  }

 private:
  // The clients waiting; when to accept again.
  Clock::time_point take_clients(std::optional<platform::SocketListener>& listening) {
    // A few at a time, so that the served are not kept waiting by a crowd.
    for (int i = 0; i < 64; ++i) {
      auto waiting = listening->accept_waiting();
      if (!waiting) {
        report_stop(waiting.error());
        listening.reset();
        return {};
      }
      if (waiting->pause) return Clock::now() + std::chrono::milliseconds(50);
      if (!waiting->client) break;
      if (!make_room(waiting->client->get())) {
        drop_client(*serving_.host, "came while Plovern held nearly all the files it may open", 0);
        continue;  // closed unserved: its relay says so
      }
      try {
        (void)add(std::move(*waiting->client));
      } catch (...) {
        // This client alone is closed, unserved.
        log_fault(*serving_.host, "mcp-session");
      }
    }
    return Clock::time_point::min();
  }

  // Keeps the descriptors the calls need for their own work (their files,
  // the network, children): once `fd` reaches into that reserve, the
  // connections that have sent no whole line are closed, the oldest first,
  // a few more than needed so that this is not done at every accept. False
  // when none could be: the newest client is then turned away.
  bool make_room(int fd) {
    const std::size_t limit = platform::descriptor_limit();
    const std::size_t reserve = std::min(serving_.limits.descriptors_kept_free, limit / 4);
    const std::size_t line = limit - reserve;
    if (static_cast<std::size_t>(fd) < line) return true;
    const std::size_t needed = static_cast<std::size_t>(fd) - line + 1 + reserve / 4;
    std::size_t closed = 0;
    for (auto& c : connections_) {
      if (closed == needed) break;
      if (!c->silent()) continue;
      c->crowded_out();
      ++closed;
    }
    std::erase_if(connections_, [](const std::shared_ptr<Connection>& c) { return c->highest_fd() < 0; });
    return closed > 0;
  }

  Serving serving_;
  std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace

void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection, std::stop_token stop,
                          std::shared_ptr<tasks::Gate> calls, const ConnectionLimits& limits) {
  Loop loop(std::move(host), std::move(calls), limits);
  loop.add(std::move(connection));
  std::optional<platform::SocketListener> no_socket;
  loop.run(std::move(stop), no_socket, true);
}

// The listening socket's end: asked for on any thread, done on the serving
// one, which owns the socket.
struct McpListener::Release {
  std::stop_source asked;
  std::atomic<bool> closed{false};

  void tell_closed() {
    closed = true;
    closed.notify_all();
  }
};

std::shared_ptr<McpListener> McpListener::spawn(std::shared_ptr<Host> host, std::filesystem::path socket,
                                                ServerLimits limits) {
  auto listener = std::make_shared<McpListener>();
  auto calls = make_call_gate(host, limits.most_calls);
  listener->calls_ = calls;
  auto release = std::make_shared<Release>();
  listener->release_ = release;
  listener->thread_ = std::jthread([host = std::move(host), socket = std::move(socket), limits,
                                    calls = std::move(calls), release](std::stop_token stop) {
    // However the thread ends, the socket has gone with it.
    struct Told {
      Release& release;
      ~Told() { release.tell_closed(); }
    } told{*release};
    try {
      std::optional<platform::SocketListener> listening;
      if (auto opened = platform::SocketListener::open(socket))
        listening.emplace(std::move(*opened));
      else
        report_stop(opened.error());
      // A stopped listener leaves the sessions it serves to go on until the end.
      Loop loop(host, calls, limits.connection);
      loop.run(stop, listening, false, release->asked.get_token(), [&] { release->tell_closed(); });
    } catch (const std::exception& e) {
      report_stop(e.what());
    }
  });
  return listener;
}

void McpListener::stop_listening() {
  release_->asked.request_stop();
  release_->closed.wait(false);
}

McpListener::~McpListener() {
  if (calls_) calls_->stop();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace plovern_lib::mcp
