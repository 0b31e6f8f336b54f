#pragma once

// The task pool every window command, tool call, chat turn and short-lived
// background job runs on. It starts a thread whenever no thread is idle (up
// to a cap), so a task that waits for other tasks cannot starve the pool.
// Every task is caught at its boundary: a fault is logged "task-failed" and
// never ends the process. At shutdown every running task's stop token fires
// and the threads are joined.
//
// A thread that waits for a job it queued (a join, a spawned future, a
// shared fetch) never waits on a job that has no thread: a job is a Claim,
// run once by whichever comes first, a pool thread or the waiter itself.
//
//   tasks::submit([state](std::stop_token stop) { save_time_zone(*state, stop); });
//   auto user = tasks::spawn([&] { return fetch_me(client); });   // std::future
//   ... user.get();

#include <atomic>
#include <chrono>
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

#include "desktop/tasks/thread_safety.h"

namespace plovern_lib::tasks {

using Task = std::move_only_function<void(std::stop_token)>;

// The text of the exception being handled, for a failure sentence.
std::string current_fault_text();
// "Plovern failed unexpectedly: {}", the sentence of a fault in a task.
std::string fault_sentence(std::string_view text);
// Logs the exception being handled as "task-failed" with that sentence;
// `task` names the long-lived task it ended a turn of, when one did.
void log_fault(std::string_view task = {}) noexcept;

// One job run at most once, by the first thread to take it: a pool thread
// or the thread that waits for it.
class Claim {
 public:
  explicit Claim(Task job) : job_(std::move(job)) {}
  // Runs the job here unless another thread took it first; true when this
  // call ran it.
  bool run(std::stop_token stop);
  bool taken() const { return taken_.load(); }

 private:
  std::atomic<bool> taken_ = false;
  Task job_;  // touched only by the thread that took it
};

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
  // Queues the claim (a job its waiter may run itself); false after
  // shutdown, the claim left untaken.
  bool submit(std::shared_ptr<Claim> claim);
  // The same for a task; none (and the task dropped unrun) after shutdown.
  std::shared_ptr<Claim> submit_claim(Task task);
  // Fires every task's stop token, lets queued tasks run with it fired, and
  // joins every thread. Later submits are refused.
  void shutdown();

  std::stop_token stop_token() const { return stop_.get_token(); }
  std::size_t threads() const;
  // Threads running a task now.
  std::size_t working() const;
  // Every thread busy, none to be started, and tasks waiting for one.
  bool busy() const;
  // The pool whose task the calling thread is running; none off the pool.
  static Pool* current();

 private:
  void work();

  const std::size_t cap_;
  std::stop_source stop_;
  // Guards the queue and the threads' count; never held while a task runs.
  mutable Mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Task> queue_ GUARDED_BY(mutex_);
  std::vector<std::thread> threads_ GUARDED_BY(mutex_);
  std::size_t idle_ GUARDED_BY(mutex_) = 0;
  bool closed_ GUARDED_BY(mutex_) = false;
};

// The process's pool: made on first use, shut down by shutdown_pool() at the
// end of the process's run (never by a static destructor).
Pool& pool();
// The pool of the calling thread's task, or the process's pool off the pool:
// where a job that a task waits for goes.
Pool& current_pool();
bool submit(Task task);
void shutdown_pool();

// The result of a spawned job. get() runs the job on the calling thread when
// no pool thread has taken it yet, so a task waiting for its own jobs never
// waits on a queue that has no thread for them.
template <class R>
class Future {
 public:
  Future(std::shared_ptr<Claim> claim, std::future<R> future, std::stop_token stop)
      : claim_(std::move(claim)), future_(std::move(future)), stop_(std::move(stop)) {}

  R get() {
    if (claim_) claim_->run(stop_);
    return future_.get();
  }
  // Waits only: the job is left to the pool.
  template <class Rep, class Period>
  std::future_status wait_for(std::chrono::duration<Rep, Period> pause) const {
    return future_.wait_for(pause);
  }
  bool valid() const { return future_.valid(); }

 private:
  std::shared_ptr<Claim> claim_;
  std::future<R> future_;
  std::stop_token stop_;
};

// Runs f on `on` and answers its result through a future; an exception of f
// reaches whoever calls get(). A task refused after shutdown answers a
// future holding std::future_error(broken_promise).
template <class F>
auto spawn(Pool& on, F&& f) -> Future<std::invoke_result_t<std::decay_t<F>&>> {
  using R = std::invoke_result_t<std::decay_t<F>&>;
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  auto claim = on.submit_claim([promise, f = std::forward<F>(f)](std::stop_token) mutable {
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
  return Future<R>(std::move(claim), std::move(future), on.stop_token());
}
template <class F>
auto spawn(F&& f) {
  return spawn(current_pool(), std::forward<F>(f));
}

}  // namespace plovern_lib::tasks
