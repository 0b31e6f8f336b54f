#pragma once

// The live change feed: one long-lived thread keeping a WebSocket open to the
// working organisation's "/v1/orgs/{org}/changes" while a session is held,
// handing topic lists to on_changed and live messages to the LiveHub, and
// reconnecting after 1 s, doubling to 60 s.

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/feed_socket.h"
#include "desktop/cloud/live.h"
#include "desktop/cloud/topics.h"
#include "desktop/result.h"

namespace plovern_lib::cloud {

namespace live_event {
struct Presences {
  std::vector<Presence> list;
  bool operator==(const Presences&) const = default;
};
struct Reset {
  bool operator==(const Reset&) const = default;
};
}  // namespace live_event

// What the hub hands its sink: "monitor-presence", "monitor-live", "monitor-live-reset".
struct LiveEvent : std::variant<live_event::Presences, Told, live_event::Reset> {
  using variant::variant;
};

// Where the feed, the commands `say` and `presences` and the window's event
// sink meet. One per process.
class LiveHub {
 public:
  static constexpr std::size_t queue_limit = 1000;

  explicit LiveHub(std::function<void(const LiveEvent&)> sink, LogHook log = {});
  ~LiveHub();
  LiveHub(const LiveHub&) = delete;
  LiveHub& operator=(const LiveHub&) = delete;

  // Puts a whole frame's text on the outgoing queue without waiting.
  Result<void> send(std::string text);
  void set_presences(std::vector<Presence> list);
  void emit(const LiveEvent& event);
  std::vector<Presence> presences() const;

  // No sending side is left: the feed ends its connection ("The app stopped").
  void close_senders();
  // The feed is gone: `say` fails from now on.
  void close_receiver();

  // The feed's side: held for the whole of a connection.
  class Receiver {
   public:
    // The next queued text; none when empty.
    std::optional<std::string> pop();
    void discard_all();
    bool senders_closed() const;
    int wake_fd() const { return hub_->wake_fd_; }

   private:
    friend class LiveHub;
    Receiver(LiveHub* hub, std::unique_lock<std::mutex> lock) : hub_(hub), lock_(std::move(lock)) {}
    LiveHub* hub_;
    std::unique_lock<std::mutex> lock_;
  };
  Receiver take_receiver();
  int wake_fd() const { return wake_fd_; }
  // Wakes the feed's wait (a text was queued, or stop was asked for).
  void wake() const;

 private:
  std::function<void(const LiveEvent&)> sink_;
  LogHook log_;
  // Guards queue_, senders_closed_ and receiver_gone_; held only to push,
  // pop or close, never with the two locks below.
  mutable std::mutex queue_mutex_;
  std::deque<std::string> queue_;
  bool senders_closed_ = false;
  bool receiver_gone_ = false;
  // Held by the one Receiver for as long as it lives, so that a second
  // connection cannot read the queue at the same time; queue_mutex_ is taken
  // inside it, never the other way round.
  std::mutex receiver_mutex_;
  // Guards presences_; held only to copy or replace them.
  mutable std::mutex presence_mutex_;
  std::vector<Presence> presences_;
  int wake_fd_ = -1;
};

// The window command `say`: reads `said`, queues "live:" + its JSON.
Result<void> say(LiveHub& hub, const plovern_core::json::Json& said);
// The window command `presences`: the list as a JSON array.
plovern_core::json::Json presences(const LiveHub& hub);

// Every interval the feed keeps, shortened by tests.
struct FeedTimings {
  std::chrono::milliseconds first_delay{1'000};
  std::chrono::milliseconds max_delay{60'000};
  std::chrono::milliseconds session_wait{5'000};
  std::chrono::milliseconds keep_alive{30'000};
  std::chrono::milliseconds silent_after{75'000};
  std::chrono::milliseconds session_check{5'000};
  std::chrono::milliseconds connect_limit{20'000};
  std::chrono::milliseconds upgrade_limit{20'000};
};

// Waits `d` unless stopped; false when stopped. Tests pass one that
// records the waits and returns at once.
using Pause = std::function<bool(std::chrono::milliseconds, std::stop_token)>;
// What the feed calls with each batch of changed topics.
using OnChanged = ChangeNotifier;

// Opens the feed of one session (the upgrade, its check and its refusals).
std::expected<FeedConnection, CloudError> open_changes_socket(CloudClient& client, std::string_view token,
                                                              std::string_view org,
                                                              const FeedTimings& timings,
                                                              std::stop_token stop = {});

// The feed's loop; returns only when stop is requested.
void run_changes_feed(const OnChanged& on_changed, const std::shared_ptr<CloudClient>& client,
                      const std::shared_ptr<LiveHub>& hub, std::stop_token stop, FeedTimings timings = {},
                      Pause pause = {});

// Starts run_changes_feed on its own thread.
std::jthread spawn_changes_feed(OnChanged on_changed, std::shared_ptr<CloudClient> client,
                                std::shared_ptr<LiveHub> hub, FeedTimings timings = {}, Pause pause = {});

}  // namespace plovern_lib::cloud
