#pragma once

// Admission ahead of the pool: at most `limit` of the gate's tasks run at
// once, the others wait their turn in the gate's own queue, holding no
// thread. A burst of calls (window commands, tool calls) so never fills the
// pool with work that then waits for threads of its own.
//
//   tasks::Gate calls(16);                  // the window's: answers every task
//   if (!calls.submit([](std::stop_token stop) { ... })) answer_closing();
//
//   auto tools = std::make_shared<tasks::Gate>(16, drop_waiting_calls, start);
//
// A task's stop token fires when the gate is stopped or when the pool its
// turn runs on shuts down. What else happens is the gate's policy, one choice
// for each thing its users tell apart:
// - at stop, the tasks still waiting run with their tokens fired (so each
//   still answers) or are dropped unrun (what they hold goes at once);
// - an admitted turn runs its task and then drains those waiting on the same
//   thread, catching each task at its boundary; or each task gets a turn of
//   its own from `start`, which then meets whatever escapes it (a host that
//   logs faults its own way);
// - destroying the gate stops it, or leaves it to its tasks: the waiting
//   still start in turn, and the gate's state lives while any task does.
//
// A turn the starter drops unrun (a pool that shut down) gives its place back
// when its closure goes, and then nothing more is started for it.
//
// Users that share a gate (the MCP clients) may each submit on a lane of
// their own. A lane's tasks start in the order they came, and a freed place
// goes to the waiting lane that runs the fewest, the longest waiting of
// those first. With fair shares on, a lane runs at most its share of the
// places: the limit divided among the lanes at work and one more (never
// less than one). So one user's backlog leaves places free for the others,
// and while fewer lanes than places are at work, a task of a lane with none
// at work starts at once. A lane is at work while it has a task running, or
// waiting and not held; shares grow as lanes stop being at work.
//
//   auto mine = gate.lane();
//   gate.submit(*mine, [](std::stop_token stop) { ... });
//   gate.hold(*mine, true);    // its answers pile up: start none of its backlog
//   gate.drop(*mine);          // its user left: the backlog goes unrun

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

#include "desktop/tasks/pool.h"

namespace plovern_lib::tasks {

struct GatePolicy {
  enum class AtStop { run_waiting, drop_waiting };
  enum class Turns { drain_on_one_thread, start_each };
  enum class OnDestroy { stop, go_on };
  // Whether a lane may take every place, or only its fair share of them.
  enum class Lanes { up_to_limit, fair_shares };
  AtStop at_stop = AtStop::run_waiting;
  Turns turns = Turns::drain_on_one_thread;
  OnDestroy on_destroy = OnDestroy::stop;
  Lanes lanes = Lanes::up_to_limit;
};

// Window commands: every task answers, even once the window or the pool goes.
inline constexpr GatePolicy answer_every_task{};
// Calls a host starts: a stop sheds the backlog, and the gate outlives its
// last handle for as long as the calls it admitted run.
inline constexpr GatePolicy drop_waiting_calls{.at_stop = GatePolicy::AtStop::drop_waiting,
                                               .turns = GatePolicy::Turns::start_each,
                                               .on_destroy = GatePolicy::OnDestroy::go_on};

class Gate {
 public:
  // Hands one admitted turn to a thread; false when it refuses (the turn
  // dropped unrun). It may run the turn inline: no lock of the gate is held.
  using Start = std::function<bool(Task turn)>;

  Gate(std::size_t limit, GatePolicy policy, Start start);
  // Every task answers; turns run on `on`.
  explicit Gate(std::size_t limit, Pool& on = pool());
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Runs the task now or queues it; false (the task dropped unrun) once the
  // gate is stopped or the starter refuses its turn.
  bool submit(Task task);
  // One user's share of the gate; submits on it as above.
  class Lane;
  std::shared_ptr<Lane> lane();
  bool submit(Lane& lane, Task task);
  // Drops the lane's waiting tasks unrun (what they hold goes before this
  // returns) and refuses its later submits; how many were dropped. Its
  // running tasks go on: their users stop them.
  std::size_t drop(Lane& lane);
  // A held lane starts none of its waiting tasks (those running go on)
  // until it is let go; then it starts what its share allows.
  void hold(Lane& lane, bool held);
  // Fires every task's stop token, deals with the waiting as the policy
  // says, and refuses later submits.
  void stop();

  std::size_t running() const;
  std::size_t waiting() const;
  std::size_t running(const Lane& lane) const;
  std::size_t waiting(const Lane& lane) const;

 private:
  struct State;
  struct Turn;
  std::shared_ptr<State> state_;
};

}  // namespace plovern_lib::tasks
