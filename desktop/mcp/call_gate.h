#pragma once

// Bounded admission of MCP calls ahead of the task pool: at most `most` calls
// run at once; the others wait their turn in a queue that holds no thread,
// and each starts on the pool when a running one ends. A task that waits for
// other tasks then always finds pool threads left for them.
//
//   CallGate gate(16, [host](auto job) { host->submit(std::move(job)); });
//   gate.submit([](std::stop_token stop) { ... });
//
// After stop() nothing more starts: the waiting jobs are dropped unrun (what
// they captured goes at once) and later submits are refused.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace plovern_lib::mcp {

class CallGate : public std::enable_shared_from_this<CallGate> {
 public:
  using Job = std::move_only_function<void(std::stop_token)>;
  // Hands one admitted job to a thread of the pool; it must not run it inline.
  using Start = std::function<void(std::function<void(std::stop_token)>)>;

  static std::shared_ptr<CallGate> make(std::size_t most, Start start);

  // Starts the job now when fewer than `most` run, else queues it; false
  // (and the job dropped unrun) after stop().
  bool submit(Job job);
  // Fires the token the jobs see, drops the waiting ones and refuses more.
  void stop();

  std::size_t running() const;
  std::size_t waiting() const;

 private:
  CallGate(std::size_t most, Start start) : most_(most == 0 ? 1 : most), start_(std::move(start)) {}
  void launch(Job job);
  void finished();

  const std::size_t most_;
  const Start start_;
  std::stop_source stop_;
  // Guards queue_, running_ and stopped_; never held while a job runs or
  // while the pool is handed one.
  mutable std::mutex lock_;
  std::deque<Job> queue_;
  std::size_t running_ = 0;
  bool stopped_ = false;
};

}  // namespace plovern_lib::mcp
