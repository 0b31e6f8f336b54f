/*
 * Keeps a socket open to an org's change feed and carries messages both ways between it and the
 * app. Other threads queue text through the hub, which wakes the feed thread by an eventfd; the
 * serving loop writes that queue to the socket and turns incoming frames into change callbacks or
 * hub events. Around it, an outer loop waits for a session, connects, serves until the connection
 * ends, then pauses and starts again. When the feed's thread finishes it closes the hub's
 * receiving end, and later sends are refused.
 */
#include "desktop/cloud/changes.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>

#include "desktop/cloud/path.h"
#include "desktop/result.h"
#include "desktop/tasks/pause.h"

namespace plovern_lib::cloud {

using plovern_core::json::Json;

// ---------------------------------------------------------------- the hub

LiveHub::LiveHub(std::function<void(const LiveEvent&)> sink, LogHook log)
    : sink_(std::move(sink)), log_(std::move(log)), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LiveHub::~LiveHub() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

// The descriptor is non-blocking, so this never stalls the caller. A write fails when the counter
// is full, but the descriptor is then readable already and the wake-up is not lost, which is why
// the result is ignored.
void LiveHub::wake() const {
  if (wake_fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
}

// Success means accepted, not delivered: a full queue drops the new message and still returns
// success, and text queued while no connection is being served is thrown away when the next one
// starts. Only a closed receiver gives an error.
Result<void> LiveHub::send(std::string text) {
  {
    std::lock_guard lock(queue_mutex_);
    if (receiver_gone_) return std::unexpected(std::string("The app's connection to the org has stopped."));
    if (queue_.size() >= queue_limit) {
      // The hook runs with queue_mutex_ held, so it must not call back into the hub's queue.
      if (log_)
        log_(LogLevel::warn, "live-dropped", "A live message was dropped: too many were waiting to be sent.",
             Json::object());
      return {};
    }
    queue_.push_back(std::move(text));
  }
  // Woken after the push and outside the lock, so the feed thread finds the message and need not
  // wait for the mutex.
  wake();
  return {};
}

void LiveHub::set_presences(std::vector<Presence> list) {
  {
    std::lock_guard lock(presence_mutex_);
    presences_ = list;
  }
  // Emitted after the lock is released, so a sink may call presences() from inside the event and
  // already sees the new list.
  emit(live_event::Presences{std::move(list)});
}

void LiveHub::emit(const LiveEvent& event) {
  if (!sink_) return;
  try {
    sink_(event);
  } catch (...) {
    // The window's sink never fails the feed.
  }
}

std::vector<Presence> LiveHub::presences() const {
  std::lock_guard lock(presence_mutex_);
  return presences_;
}

// Text already queued is still sent: the serving loop empties the queue before it looks at this
// flag.
void LiveHub::close_senders() {
  {
    std::lock_guard lock(queue_mutex_);
    senders_closed_ = true;
  }
  wake();
}

void LiveHub::close_receiver() {
  std::lock_guard lock(queue_mutex_);
  receiver_gone_ = true;
  queue_.clear();
}

// Blocks until an earlier receiver has let go of receiver_mutex_; the lock moves into the new one,
// so two connections cannot take from the queue at once.
LiveHub::Receiver LiveHub::take_receiver() {
  return Receiver(this, std::unique_lock(receiver_mutex_));
}

std::optional<std::string> LiveHub::Receiver::pop() {
  std::lock_guard lock(hub_->queue_mutex_);
  if (hub_->queue_.empty()) return std::nullopt;
  std::string text = std::move(hub_->queue_.front());
  hub_->queue_.pop_front();
  return text;
}

void LiveHub::Receiver::discard_all() {
  std::lock_guard lock(hub_->queue_mutex_);
  hub_->queue_.clear();
}

bool LiveHub::Receiver::senders_closed() const {
  std::lock_guard lock(hub_->queue_mutex_);
  return hub_->senders_closed_;
}

// The message is parsed and written out again rather than forwarded as given, so input that
// read_said refuses never reaches the queue.
Result<void> say(LiveHub& hub, const Json& said) {
  auto read = read_said(said);
  if (!read) return std::unexpected(std::move(read.error()));
  return hub.send("live:" + write_said(*read));
}

Json presences(const LiveHub& hub) {
  return presences_json(hub.presences());
}

// ---------------------------------------------------------------- the feed

namespace {

bool default_pause(std::chrono::milliseconds d, std::stop_token stop) {
  return tasks::pause_for(d, std::move(stop));
}

// One read resets an eventfd's counter to zero and the next fails because the descriptor is
// non-blocking, which ends the loop.
void drain(int fd) {
  std::uint64_t n = 0;
  while (::read(fd, &n, sizeof n) > 0) {
  }
}

constexpr std::string_view reason_closed = "The API closed the connection";
constexpr std::string_view reason_broke = "The connection broke";
constexpr std::string_view reason_stopped = "The app stopped";
constexpr std::string_view reason_silent = "The connection went silent";
constexpr std::string_view reason_session = "Signed out, or switched org";

// Holds references to one turn's session, socket and settings, so it must not outlive that turn of
// run_changes_feed.
struct Serving {
  const OnChanged& on_changed;
  CloudClient& client;
  const std::shared_ptr<CloudClient>& shared_client;
  LiveHub& hub;
  const FeedTimings& timings;
  std::stop_token stop;
  const OrgSession& session;
  FeedConnection& connection;

  void log(LogLevel level, std::string_view event, std::string_view message, const Json& context) const {
    client.connection().log(level, event, message, context);
  }

  bool send(ws::Opcode op, std::string_view payload) {
    return connection.socket
        ->send_all(ws::client_frame(op, payload), Clock::now() + timings.upgrade_limit, stop)
        .has_value();
  }

  // "changed" alone means every topic, and "changed:" is followed by a topic list, read from
  // offset 8. Text that fits no known form, or whose list or live body can't be read, is ignored
  // without ending the connection.
  void handle_text(const std::string& text) {
    std::optional<std::vector<Topic>> topics;
    if (text == "changed") {
      topics = std::vector<Topic>{Topic::everything};
    } else if (text.size() > 7 && text.starts_with("changed:")) {
      topics = read_topics(std::string_view(text).substr(8));
    }
    if (topics) {
      std::string message;
      Json names = Json::array();
      for (const Topic t : *topics) {
        if (!message.empty()) message += ", ";
        message += topic_name(t);
        names.push_back(topic_name(t));
      }
      log(LogLevel::info, "changed", message, Json{{"topics", std::move(names)}});
      notify(*topics);
      return;
    }
    if (!text.starts_with("live:")) return;
    auto told = read_told(std::string_view(text).substr(5));
    if (!told) return;
    if (auto* presence = std::get_if<told::Presence>(&*told)) {
      hub.set_presences(std::move(presence->members));
    } else {
      hub.emit(std::move(*told));
    }
  }

  void notify(const std::vector<Topic>& topics) {
    if (!on_changed) return;
    try {
      on_changed(topics);
    } catch (...) {
      // The state's change handling never ends the feed.
    }
  }

  // Both token and org are compared, so signing in again or switching org ends a connection opened
  // for the old session.
  bool session_still_ours() {
    if (!client.signed_in()->load()) return false;
    auto now = require_org_session(shared_client);
    return now && now->token == session.token && now->org == session.org;
  }

  std::string_view serve() {
    const auto start = Clock::now();
    auto last_heard = start;
    // Both deadlines start as already due, so the first pass sends a ping and checks the session
    // at once.
    auto next_ping = start;
    auto next_session = start;
    bool more_to_read = false;
    auto receiver = hub.take_receiver();
    receiver.discard_all();
    hub.set_presences({});
    hub.emit(live_event::Reset{});

    while (true) {
      if (stop.stop_requested()) return reason_stopped;
      // Frames already read (those that came behind the 101 included).
      while (true) {
        auto message = connection.reader.next();
        if (!message) return reason_broke;
        if (!*message) break;
        last_heard = Clock::now();
        switch ((*message)->opcode) {
          case ws::Opcode::text:
            handle_text((*message)->payload);
            break;
          case ws::Opcode::ping:
            if (!send(ws::Opcode::pong, (*message)->payload)) return reason_broke;
            break;
          case ws::Opcode::close: {
            // Answer with the status code it carried, as the protocol asks.
            const std::string code = (*message)->payload.substr(0, (*message)->payload.size() >= 2 ? 2 : 0);
            send(ws::Opcode::close, code);
            return reason_closed;
          }
          default:
            break;
        }
      }
      const auto now = Clock::now();
      if (now >= next_ping) {
        // Silence is judged only when a ping is due. With pings every 20 s and a limit of 50 s, a
        // peer last heard at 0 s passes at 40 s and is given up at 60 s.
        if (now - last_heard > timings.silent_after) return reason_silent;
        if (!send(ws::Opcode::text, "ping")) return reason_broke;
        next_ping = now + timings.keep_alive;
      }
      if (now >= next_session) {
        if (!session_still_ours()) {
          send(ws::Opcode::close, "");
          return reason_session;
        }
        next_session = now + timings.session_check;
      }
      // Drained before the queue is emptied: a message pushed after the last pop then leaves the
      // descriptor readable and ends the next wait. The other order could swallow that signal and
      // leave the message waiting.
      drain(receiver.wake_fd());
      while (auto text = receiver.pop())
        if (!send(ws::Opcode::text, *text)) return reason_broke;
      if (receiver.senders_closed()) return reason_stopped;

      // When the last read reported more, the wait is skipped, but only after the frames so far
      // are handled. Otherwise the wait is bounded by the nearer deadline, and a false result goes
      // round again without reading.
      if (more_to_read ||
          connection.socket->wait_readable(std::min(next_ping, next_session), receiver.wake_fd(), stop)) {
        std::string bytes, why;
        const auto r = connection.socket->read_some(bytes, why);
        if (r == FeedSocket::Read::closed || r == FeedSocket::Read::failed) return reason_broke;
        more_to_read = r == FeedSocket::Read::more;
        connection.reader.feed(bytes);
      }
    }
  }
};

}  // namespace

std::expected<FeedConnection, CloudError> open_changes_socket(CloudClient& client, std::string_view token,
                                                              std::string_view org,
                                                              const FeedTimings& timings,
                                                              std::stop_token stop) {
  auto path = org_path(org, "/changes");
  if (!path) return std::unexpected(CloudError::not_found("there is no such org"));
  return open_feed_socket(client.connection().base(), *path, token, timings.connect_limit,
                          timings.upgrade_limit, client.connection().http().settings(), stop);
}

void run_changes_feed(const OnChanged& on_changed, const std::shared_ptr<CloudClient>& client,
                      const std::shared_ptr<LiveHub>& hub, std::stop_token stop, FeedTimings timings,
                      Pause pause) {
  if (!pause) pause = &default_pause;
  // A stop request also wakes a serving loop that is waiting on the hub's descriptor. The callback
  // borrows hub by reference and is unregistered when this function returns.
  std::stop_callback wake_on_stop(stop, [&hub] { hub->wake(); });
  auto log = [&](LogLevel level, std::string_view event, std::string_view message, const Json& context) {
    client->connection().log(level, event, message, context);
  };
  auto delay = timings.first_delay;
  while (!stop.stop_requested()) {
    std::optional<OrgSession> session;
    while (!session) {
      if (stop.stop_requested()) return;
      auto copy = require_org_session(client);
      if (copy && client->signed_in()->load()) {
        session = std::move(*copy);
        break;
      }
      if (!pause(timings.session_wait, stop)) return;
    }

    auto opened = open_changes_socket(*client, session->token, session->org, timings, stop);
    // Checked before the result, so an attempt cut short by stopping is not logged as a failure.
    if (stop.stop_requested()) return;
    if (!opened) {
      const CloudError& error = opened.error();
      if (error.kind == CloudErrorKind::signed_out) {
        // Only the session this upgrade was sent with is forgotten.
        if (auto forgot = forget_session_if_current(*client, session->token); !forgot)
          std::fprintf(stderr, "%s\n", forgot.error().c_str());
      } else if (error.kind != CloudErrorKind::not_found) {
        log(LogLevel::warn, "changes-failed", error.text,
            Json{{"retry_in_s", static_cast<std::uint64_t>(delay.count() / 1000)}});
      }
    } else {
      delay = timings.first_delay;
      log(LogLevel::info, "changes-connected", "Listening to the org's changes", Json::object());
      Serving serving{on_changed, *client, client, *hub, timings, stop, *session, *opened};
      // Changes made while disconnected were never announced, so everything is reported as changed
      // once the socket is open.
      serving.notify({Topic::everything});
      const std::string_view reason = serving.serve();
      opened->socket.reset();
      log(LogLevel::info, "changes-ended", reason, Json::object());
      if (stop.stop_requested()) return;
    }
    if (!pause(delay, stop)) return;
    // Doubles after each turn up to the limit: from 1 s with a limit of 10 s, the pauses run 1, 2,
    // 4, 8, 10. A successful connection starts the series again.
    delay = std::min(delay * 2, timings.max_delay);
  }
}

namespace {

// The fault being handled, which ended a turn of the feed, logged; nothing
// is thrown from here, an allocation that fails while telling it included.
void log_feed_fault(CloudClient& client) noexcept {
  try {
    try {
      // Rethrows the exception in flight to learn its type, so this must be called from inside a
      // catch block; with none active the program would terminate.
      throw;
    } catch (const std::exception& e) {
      client.connection().log(LogLevel::error, "changes-failed", e.what(), Json::object());
    } catch (...) {
      client.connection().log(LogLevel::error, "changes-failed", "the change feed failed unexpectedly",
                              Json::object());
    }
  } catch (...) {
    // Nothing is left to tell it with.
  }
}

}  // namespace

std::jthread spawn_changes_feed(OnChanged on_changed, std::shared_ptr<CloudClient> client,
                                std::shared_ptr<LiveHub> hub, FeedTimings timings, Pause pause) {
  // The thread holds its own shares of client and hub, so both outlive the feed. Destroying the
  // returned jthread requests a stop and joins.
  return std::jthread([on_changed = std::move(on_changed), client = std::move(client), hub = std::move(hub),
                       timings, pause = std::move(pause)](std::stop_token stop) {
    // No failure stops the feed: a fault is logged and the loop starts over.
    while (!stop.stop_requested()) {
      try {
        run_changes_feed(on_changed, client, hub, stop, timings, pause);
        break;  // it returns only once stopped
      } catch (...) {
        log_feed_fault(*client);
      }
      if (!stop.stop_requested() && !pause(timings.max_delay, stop)) break;
    }
    // From here on send returns an error instead of queueing text that nothing would take.
    hub->close_receiver();
  });
}

}  // namespace plovern_lib::cloud
