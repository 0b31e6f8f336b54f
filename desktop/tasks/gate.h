#pragma once

// Admission ahead of the pool: at most `limit` of the gate's tasks run at
// once, the others wait their turn in the gate's own queue, holding no
// thread. A burst of calls (window commands, one client's tool calls) so
// never fills the pool with work that then waits for threads of its own.
//
//   tasks::Gate calls(16);                  // lives as long as its users
//   if (!calls.submit([](std::stop_token stop) { ... })) answer_closing();
//
// A task's stop token fires when the pool shuts down or the gate is stopped
// (or goes); tasks still waiting then run with it fired, so each still gets
// its turn to answer. Every task is caught at its boundary, as the pool's are.

#include <cstddef>
#include <memory>
#include <stop_token>

#include "desktop/tasks/pool.h"

namespace plovern_lib::tasks {

class Gate {
 public:
  explicit Gate(std::size_t limit, Pool& on = pool());
  // Stops, as stop() does; the tasks admitted or waiting still run.
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Runs the task now or queues it; false (the task dropped unrun) once the
  // gate is stopped or the pool refuses work.
  bool submit(Task task);
  // Fires every task's stop token; later submits are refused.
  void stop();

  std::size_t running() const;
  std::size_t waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plovern_lib::tasks
