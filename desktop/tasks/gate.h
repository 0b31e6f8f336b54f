#pragma once

// Admission ahead of the pool: at most `limit` of the gate's tasks run at
// once (with fair shares a few more, below), the others wait their turn in
// the gate's own queue, holding no thread. A burst of calls (window commands, tool calls) so never fills the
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
// their own. A freed place goes to the waiting lane that runs the fewest, of
// those the one that has waited longest: since its last task ended, or since
// its first waiting task came if none has ended since. So a lane that just
// came takes the first place freed after it, and lanes that keep coming
// never shut out one that waited before them. With fair shares on, a lane's
// share is the limit divided among the lanes at work and one more (never
// less than one), and so one user's backlog leaves places for the others:
// the fewest-running order fills every share before any lane runs more, the
// places past the shares go the same way (none idles while a task waits),
// and the last free place is kept for a lane with nothing running. While
// fewer lanes than places are at work, a task of a lane with none running
// starts at once, past the limit if the places are taken (as by lanes that
// came while there was room, their tasks stalled); the excess goes as tasks
// end. A lane is at work while it has a task running, or one waiting that
// its rule lets start: a lane whose user holds it back (below) waits
// holding no place, and so never keeps a new lane from starting at once.
//
// A lane may also have a rule of its own: its tasks are of a few kinds, each
// kind's tasks start in the order they came and at most so many of a kind
// run at once, and none starts while the rule says the lane must wait (its
// user's answers piling up). A task waits only for its own kind's bound,
// never behind one of another kind; of the kinds that may start, the task
// that came first starts. The rule is asked when a task would take a place,
// so when what it looks at changes, its user calls admit().
//
//   auto mine = gate.lane({.may_start = [box] { return box->unsent() <= most; },
//                          .most_running = {LaneRule::unbounded, 4}});
//   gate.submit(*mine, [](std::stop_token stop) { ... }, 1);   // of kind 1, four at once
//   gate.admit();              // the answers were taken: what waited may start
//   gate.drop(*mine);          // its user left: the backlog goes unrun

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <stop_token>
#include <vector>

#include "desktop/tasks/pool.h"

namespace plovern_lib::tasks {

struct GatePolicy {
  enum class AtStop { run_waiting, drop_waiting };
  enum class Turns { drain_on_one_thread, start_each };
  enum class OnDestroy { stop, go_on };
  // Whether lanes just take places, fewest running first, or share them:
  // one kept for a lane with nothing running, and such a lane's task let
  // past the limit (above).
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
// The same calls of many users, each on a lane of its own, sharing the places.
inline constexpr GatePolicy shared_calls{.at_stop = GatePolicy::AtStop::drop_waiting,
                                         .turns = GatePolicy::Turns::start_each,
                                         .on_destroy = GatePolicy::OnDestroy::go_on,
                                         .lanes = GatePolicy::Lanes::fair_shares};

// What a lane lets start beside the places (above).
struct LaneRule {
  // No bound for a kind.
  static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  // Whether a task of the lane may start now; none: always. Asked under
  // the gate's lock, so it must be quick and must not come back to the gate.
  std::function<bool()> may_start;
  // The most tasks of each kind (its place here) running at once; with
  // none, every task is of the one kind 0, unbounded.
  std::vector<std::size_t> most_running;
};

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
  std::shared_ptr<Lane> lane(LaneRule rule = {});
  // `kind` is one of the lane's rule's kinds.
  bool submit(Lane& lane, Task task, std::size_t kind = 0);
  // Starts what the places and the lanes' rules now allow: called when what
  // a rule looks at has changed.
  void admit();
  // Drops the lane's waiting tasks unrun (what they hold goes before this
  // returns) and refuses its later submits; how many were dropped. Its
  // running tasks go on: their users stop them.
  std::size_t drop(Lane& lane);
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
