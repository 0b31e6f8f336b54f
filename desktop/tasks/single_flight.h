#pragma once

// One run of a fetch shared by everyone who asks while it is in flight, per
// key (identical cloud GETs share one exchange; a single fetch uses the one
// key of std::monostate). The fetch runs as a pool task of its own and every
// caller, the first included, waits on its result, so a caller that gives up
// (its stop token fires) only stops waiting; the others still get the
// answer. Once every caller has given up, the fetch is told to stop through
// its token, or never runs if it has not started, so that no read nobody
// waits for holds a pool thread; the flight leaves the table then, and a
// later caller starts a new run rather than share a stopped one. Nothing is
// kept after the run: the next caller starts a new one.
//
// When every pool thread is busy and the fetch still waits for one, a waiter
// runs it itself (it then waits for the fetch's end, whatever its stop says,
// but its stop counts as giving up all the same), so waiters on pool threads
// never hold the pool while the work they wait for has no thread.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

#include "desktop/tasks/either_stop.h"
#include "desktop/tasks/pool.h"
#include "desktop/tasks/thread_safety.h"

namespace plovern_lib::tasks {

template <class T, class Key = std::monostate>
class SingleFlight {
 public:
  // The result of the run in flight for `key` (started with `fetch` when
  // none is); none when `stop` fired first or the pool is shut down. A
  // fault of the fetch is thrown to every waiter. A fetch that takes no
  // token is dropped when every caller gave up before it started.
  std::optional<T> run(const Key& key, std::move_only_function<T()> fetch, std::stop_token stop = {},
                       Pool& on = current_pool()) {
    return run(key, std::move_only_function<T(std::stop_token)>(
                        [fetch = std::move(fetch)](std::stop_token) mutable { return fetch(); }),
               std::move(stop), on);
  }

  // The same with a fetch that is told when the pool it runs on shuts down
  // and when every caller has given up.
  std::optional<T> run(const Key& key, std::move_only_function<T(std::stop_token)> fetch,
                       std::stop_token stop = {}, Pool& on = current_pool()) {
    return start_or_join(key, std::move(fetch), false, std::move(stop), on);
  }

  // A run that starts now, joining none in flight for `key` (whose result
  // may predate what the caller knows has changed); callers that come after
  // it join it, those of the earlier run still get that one's result.
  std::optional<T> run_fresh(const Key& key, std::move_only_function<T(std::stop_token)> fetch,
                             std::stop_token stop = {}, Pool& on = current_pool()) {
    return start_or_join(key, std::move(fetch), true, std::move(stop), on);
  }

  std::optional<T> run(std::move_only_function<T()> fetch, std::stop_token stop = {}, Pool& on = current_pool())
    requires std::is_same_v<Key, std::monostate>
  {
    return run(Key{}, std::move(fetch), std::move(stop), on);
  }

  // Whether a run is in flight now.
  bool in_flight(const Key& key = {}) const {
    Lock lock(slot_->mutex);
    return slot_->flights.contains(key);
  }

 private:
  struct Flight;

  std::optional<T> start_or_join(const Key& key, std::move_only_function<T(std::stop_token)> fetch,
                                 bool fresh, std::stop_token stop, Pool& on) {
    auto [flight, first] = join(key, std::move(fetch), fresh);
    if (first && !on.submit(flight->claim)) {
      // Refused at shutdown: no run, and the untaken job goes with the flight.
      finish(*slot_, key, flight, std::nullopt, nullptr);
    }
    // Whether this caller still counts among the flight's waiters.
    bool waiting = true;
    for (;;) {
      {
        Lock lock(flight->mutex);
        auto done = [&]() REQUIRES(flight->mutex) { return flight->done; };
        if (flight->claim->taken()) {
          flight->ready.wait(lock, stop, done);
        } else {
          // Looked at again now and then while the fetch waits for a thread.
          flight->ready.wait_for(lock, stop, recheck, done);
        }
        if (flight->done) {
          if (flight->fault) std::rethrow_exception(flight->fault);
          return flight->value;
        }
      }
      if (stop.stop_requested()) {
        give_up(*slot_, key, flight, waiting);
        return std::nullopt;
      }
      if (on.busy()) run_here(key, flight, waiting, stop, on);
    }
  }

  // The flight in the table for `key`, joined, and whether this caller made
  // it; one whose callers have all given up is replaced, as a fresh run
  // replaces any.
  std::pair<std::shared_ptr<Flight>, bool> join(const Key& key,
                                                std::move_only_function<T(std::stop_token)> fetch,
                                                bool fresh) {
    Lock lock(slot_->mutex);
    auto& current = slot_->flights[key];
    if (current && !fresh) {
      Lock joined(current->mutex);
      if (!current->abandoned) {
        ++current->waiters;
        return {current, false};
      }
    }
    // An earlier run goes on for its own waiters; finish() and give_up()
    // leave the table's newer entry alone.
    current = std::make_shared<Flight>();
    // The job holds the flight weakly: the table and the waiters keep it.
    current->claim = std::make_shared<Claim>([slot = slot_, weak = std::weak_ptr<Flight>(current), key,
                                              abandoned = current->abandon.get_token(),
                                              fetch = std::move(fetch)](std::stop_token pool) mutable {
      std::optional<T> value;
      std::exception_ptr fault;
      // Dropped unrun when every caller gave up before it started.
      if (!abandoned.stop_requested()) {
        try {
          EitherStop either(std::move(pool), abandoned);
          value.emplace(fetch(either.token()));
        } catch (...) {
          fault = std::current_exception();
        }
      }
      if (auto flight = weak.lock()) finish(*slot, key, flight, std::move(value), fault);
    });
    return {current, true};
  }

  // Runs the fetch on this waiter's thread. It cannot stop waiting while it
  // runs it, but its stop still counts as giving up, so the fetch stops when
  // no other caller waits for it.
  void run_here(const Key& key, const std::shared_ptr<Flight>& flight, bool& waiting, std::stop_token stop,
                Pool& on) {
    std::stop_callback leave(stop, [&] { give_up(*slot_, key, flight, waiting); });
    flight->claim->run(on.stop_token());
  }

  static constexpr auto recheck = std::chrono::milliseconds(50);

  struct Flight {
    // The fetch's run; set before the flight is in the table, then fixed.
    std::shared_ptr<Claim> claim;
    // Fired once every caller has given up before the run's end.
    std::stop_source abandon;
    Mutex mutex;  // guards value, fault, done, waiters and abandoned
    std::condition_variable_any ready;
    std::optional<T> value GUARDED_BY(mutex);
    std::exception_ptr fault GUARDED_BY(mutex);
    bool done GUARDED_BY(mutex) = false;
    // The callers still waiting, from the one that made it; none left
    // before the end abandons the run.
    std::size_t waiters GUARDED_BY(mutex) = 1;
    bool abandoned GUARDED_BY(mutex) = false;
  };

  // The runs in flight; the pool task holds its own share, so the owner may
  // go while a run finishes.
  struct Slot {
    // Guards flights; taken before a flight's mutex, never held while waiting.
    mutable Mutex mutex;
    std::map<Key, std::shared_ptr<Flight>> flights GUARDED_BY(mutex);
  };

  static void leave_table(Slot& slot, const Key& key, const std::shared_ptr<Flight>& flight) {
    Lock lock(slot.mutex);
    auto it = slot.flights.find(key);
    if (it != slot.flights.end() && it->second == flight) slot.flights.erase(it);
  }

  // A caller stops waiting (once, however often it is called for it, with
  // `waiting` guarded by the flight's mutex). The last one abandons a run
  // that has not ended: out of the table, so no later caller shares its
  // stopped outcome, and its fetch told to stop.
  static void give_up(Slot& slot, const Key& key, const std::shared_ptr<Flight>& flight, bool& waiting) {
    {
      Lock lock(flight->mutex);
      if (!std::exchange(waiting, false) || --flight->waiters > 0 || flight->done) return;
      flight->abandoned = true;
    }
    leave_table(slot, key, flight);
    flight->abandon.request_stop();
  }

  static void finish(Slot& slot, const Key& key, const std::shared_ptr<Flight>& flight,
                     std::optional<T> value, std::exception_ptr fault) {
    leave_table(slot, key, flight);
    {
      Lock lock(flight->mutex);
      flight->value = std::move(value);
      flight->fault = fault;
      flight->done = true;
    }
    flight->ready.notify_all();
  }

  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace plovern_lib::tasks
