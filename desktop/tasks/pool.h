#pragma once

// The task pool every window command, tool call, chat turn and short-lived
// background job runs on. It starts a thread whenever no thread is idle (up
// to a cap), so a task that waits for other tasks cannot starve the pool.
// Every task is caught at its boundary: a fault is logged "task-failed" and
// never ends the process. At shutdown every running task's stop token fires
// and the threads are joined.
//
//   tasks::submit([state](std::stop_token stop) { save_time_zone(*state, stop); });
//   auto user = tasks::spawn([&] { return fetch_me(client); });   // std::future
//   ... user.get();

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace plovern_lib::tasks {

using Task = std::move_only_function<void(std::stop_token)>;

// The text of the exception being handled, for a failure sentence.
std::string current_fault_text();
// "Plovern failed unexpectedly: {}", the sentence of a fault in a task.
std::string fault_sentence(std::string_view text);
// Logs the exception being handled as "task-failed" with that sentence;
// `task` names the long-lived task it ended a turn of, when one did.
void log_fault(std::string_view task = {}) noexcept;

class Pool {
 public:
  static constexpr std::size_t default_cap = 64;
  explicit Pool(std::size_t cap = default_cap);
  // Stops and joins, as shutdown does.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Queues the task; false (and the task dropped unrun) after shutdown.
  bool submit(Task task);
  // Fires every task's stop token, lets queued tasks run with it fired, and
  // joins every thread. Later submits are refused.
  void shutdown();

  std::stop_token stop_token() const { return stop_.get_token(); }
  std::size_t threads() const;

 private:
  void work();

  const std::size_t cap_;
  std::stop_source stop_;
  // Guards queue_, threads_, idle_ and closed_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool closed_ = false;
};

// The process's pool: made on first use, shut down by shutdown_pool() at the
// end of the process's run (never by a static destructor).
Pool& pool();
bool submit(Task task);
void shutdown_pool();

// Runs f on `on` and answers its result through a future; an exception of f
// reaches whoever calls get(). A task refused after shutdown answers a
// future holding std::future_error(broken_promise).
template <class F>
auto spawn(Pool& on, F&& f) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
  using R = std::invoke_result_t<std::decay_t<F>&>;
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  on.submit([promise, f = std::forward<F>(f)](std::stop_token) mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        f();
        promise->set_value();
      } else {
        promise->set_value(f());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return future;
}
template <class F>
auto spawn(F&& f) {
  return spawn(pool(), std::forward<F>(f));
}

}  // namespace plovern_lib::tasks
