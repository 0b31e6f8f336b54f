#pragma once

// An item as the stand-in cloud keeps it, for tests of edits that read it
// and save it back: the cloud can hold one read or one save of it, and
// records what it saw in order. With a call run on a thread of its own.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json.h"
#include "testing/cloud_server.h"

namespace plovern_lib::testing {

using plovern_core::json::Json;

// A hold the test lets go once; a handler waiting on it answers then.
class Hold {
 public:
  void wait() const { gone_.wait(); }
  void release() {
    std::call_once(once_, [this] { go_.set_value(); });
  }

 private:
  std::promise<void> go_;
  std::shared_future<void> gone_ = go_.get_future().share();
  std::once_flag once_;
};

// A call run on a thread of its own, joined when it goes.
template <class T = std::string>
class Running {
 public:
  explicit Running(std::function<T()> call)
      : thread_([this, call = std::move(call)] {
          answer_.emplace(call());
          ended_ = true;
        }) {}
  ~Running() { join(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  bool ended() const { return ended_; }
  // Its answer, once it has ended.
  T& answer() {
    join();
    return *answer_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::optional<T> answer_;
  std::atomic<bool> ended_{false};
  std::thread thread_;  // last: it starts once the rest is made
};
template <class Call>
Running(Call) -> Running<std::invoke_result_t<Call>>;

using Apply = std::function<Json(const Json& kept, const Json& sent)>;

// What a save of the text fields sends replaces those fields.
inline Json merged(const Json& kept, const Json& sent) {
  Json out = kept;
  for (const auto& [key, value] : sent.items())
    if (!value.is_null()) out[key] = value;
  return out;
}

// One item as the cloud keeps it, at one path or several. A read answers the
// item as it stood when the read arrived; a save is applied when it is
// answered, also when the client has gone by then, as a server that took the
// request would. The handlers share what they keep, so one still answering
// after the test has let go of it reads nothing freed.
class KeptItem {
 public:
  KeptItem(Json item, Apply apply) : kept_(std::make_shared<Kept>()) {
    kept_->item = std::move(item);
    kept_->apply = std::move(apply);
  }
  ~KeptItem() { release_all(); }

  void serve(plovern_testing::CloudServer& server, const std::string& path) {
    server.on("GET", path, [kept = kept_, path](const plovern_testing::Recorded&) {
      kept->note("GET " + path);
      const bool held = kept->hold_next_read.exchange(false);
      const std::string answer = kept->now().dump();
      std::this_thread::sleep_for(kept->taking.load());
      if (held) kept->read_hold.wait();
      return plovern_testing::Reply::json(200, answer);
    });
    server.on("PUT", path, [kept = kept_, path](const plovern_testing::Recorded& r) {
      kept->note("PUT " + path);
      std::this_thread::sleep_for(kept->taking.load());
      if (kept->hold_next_save.exchange(false)) kept->save_hold.wait();
      std::lock_guard lock(kept->mutex);
      kept->item = kept->apply(kept->item, Json::parse(r.body));
      kept->seen.push_back("saved");
      return plovern_testing::Reply::json(200, kept->item.dump());
    });
  }
  Json now() { return kept_->now(); }
  void set(Json item) {
    std::lock_guard lock(kept_->mutex);
    kept_->item = std::move(item);
  }
  void hold_next_read() { kept_->hold_next_read = true; }
  void hold_next_save() { kept_->hold_next_save = true; }
  void release_read() { kept_->read_hold.release(); }
  void release_save() { kept_->save_hold.release(); }
  void release_all() {
    release_read();
    release_save();
  }
  // Each read and save takes this long in the cloud (a save before it is
  // applied), which widens the window two unguarded edits would share.
  void take_each(std::chrono::milliseconds taking) { kept_->taking = taking; }
  // "GET {path}" and "PUT {path}" as each request came, "saved" as each save
  // was applied, in order.
  std::vector<std::string> seen() {
    std::lock_guard lock(kept_->mutex);
    return kept_->seen;
  }

 private:
  struct Kept {
    std::mutex mutex;  // guards item and seen
    Json item;
    Apply apply;
    std::vector<std::string> seen;
    std::atomic<bool> hold_next_read{false}, hold_next_save{false};
    std::atomic<std::chrono::milliseconds> taking{std::chrono::milliseconds(0)};
    Hold read_hold, save_hold;
    Json now() {
      std::lock_guard lock(mutex);
      return item;
    }
    void note(std::string what) {
      std::lock_guard lock(mutex);
      seen.push_back(std::move(what));
    }
  };
  std::shared_ptr<Kept> kept_;
};

}  // namespace plovern_lib::testing
