// The application's side of the MCP session: the one file that knows how the
// application state keeps the session's flags, its updater and its version.
// Tool calls run on a small pool of its own until the shared task pool takes
// them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "desktop/app/services.h"
#include "desktop/mcp/host.h"
#include "desktop/mcp/log_tools.h"

namespace plovern_lib::mcp {

namespace {

// Threads that wait for calls; one more starts whenever every thread is busy,
// so a call that waits on another never starves. They live with the process.
class CallPool {
 public:
  void submit(std::function<void()> task) {
    std::lock_guard hold(lock_);
    queue_.push_back(std::move(task));
    // Every queued call has a waiting thread of its own, or a new one.
    if (waiting_ >= queue_.size())
      wake_.notify_one();
    else
      std::thread([this] { work(); }).detach();
  }

 private:
  void work() {
    std::unique_lock hold(lock_);
    for (;;) {
      ++waiting_;
      wake_.wait(hold, [this] { return !queue_.empty(); });
      --waiting_;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      hold.unlock();
      task();
      hold.lock();
    }
  }
  // Guards the queue and the count of threads waiting for it.
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t waiting_ = 0;
};

class AppHost final : public Host {
 public:
  explicit AppHost(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
  AppState& state() override { return *state_; }
  bool signed_in() const override { return state_->cloud && state_->cloud->signed_in()->load(); }
  bool moving_to_cloud() const override { return state_->cloud && state_->cloud->moving()->load(); }
  void submit(std::function<void()> task) override {
    static CallPool* pool = new CallPool;  // never destroyed: its threads outlive every session
    pool->submit(std::move(task));
  }
  std::string version() const override { return state_->version; }

 private:
  std::shared_ptr<AppState> state_;
};

}  // namespace

std::shared_ptr<Host> make_app_host(std::shared_ptr<AppState> state) {
  return std::make_shared<AppHost>(std::move(state));
}

std::expected<UpdateCheck, std::string> check_for_update(AppState& state) {
  if (!state.updates) return std::unexpected(updates::describe_update(updates::UpdateError::off()));
  return check_for_update([&state]() -> std::expected<updates::Update, std::string> {
    auto checked = state.updates->check_and_download_update();
    if (!checked) return std::unexpected(updates::describe_update(checked.error()));
    return std::move(*checked);
  });
}

}  // namespace plovern_lib::mcp
