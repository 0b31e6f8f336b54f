#pragma once

// One run of a fetch shared by everyone who asks while it is in flight, per
// key (identical cloud GETs share one exchange; a single fetch uses the one
// key of std::monostate). The fetch runs as a pool task of its own and every
// caller, the first included, waits on its result, so a caller that gives up
// (its stop token fires) only stops waiting; the others still get the
// answer. Nothing is kept after the run: the next caller starts a new one.
//
// When every pool thread is busy and the fetch still waits for one, a waiter
// runs it itself (it then waits for the fetch's end, whatever its stop says),
// so waiters on pool threads never hold the pool while the work they wait
// for has no thread.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>

#include "desktop/tasks/pool.h"
#include "desktop/tasks/thread_safety.h"

namespace plovern_lib::tasks {

template <class T, class Key = std::monostate>
class SingleFlight {
 public:
  // The result of the run in flight for `key` (started with `fetch` when
  // none is); none when `stop` fired first or the pool is shut down. A
  // fault of the fetch is thrown to every waiter.
  std::optional<T> run(const Key& key, std::move_only_function<T()> fetch, std::stop_token stop = {},
                       Pool& on = current_pool()) {
    return run(key, std::move_only_function<T(std::stop_token)>(
                        [fetch = std::move(fetch)](std::stop_token) mutable { return fetch(); }),
               std::move(stop), on);
  }

  // The same with a fetch that is told when the pool it runs on shuts down.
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
  std::optional<T> start_or_join(const Key& key, std::move_only_function<T(std::stop_token)> fetch,
                                 bool fresh, std::stop_token stop, Pool& on) {
    std::shared_ptr<Flight> flight;
    bool first = false;
    {
      Lock lock(slot_->mutex);
      auto& current = slot_->flights[key];
      // The earlier run goes on for its own waiters; finish() leaves the
      // table's newer entry alone.
      if (fresh) current.reset();
      if (!current) {
        current = std::make_shared<Flight>();
        // The job holds the flight weakly: the table and the waiters keep it.
        current->claim = std::make_shared<Claim>(
            [slot = slot_, weak = std::weak_ptr<Flight>(current), key, fetch = std::move(fetch)](
                std::stop_token pool) mutable {
              std::optional<T> value;
              std::exception_ptr fault;
              try {
                value.emplace(fetch(std::move(pool)));
              } catch (...) {
                fault = std::current_exception();
              }
              if (auto flight = weak.lock()) finish(*slot, key, flight, std::move(value), fault);
            });
        first = true;
      }
      flight = current;
    }
    if (first && !on.submit(flight->claim)) {
      // Refused at shutdown: no run, and the untaken job goes with the flight.
      finish(*slot_, key, flight, std::nullopt, nullptr);
    }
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
        if (stop.stop_requested()) return std::nullopt;
      }
      if (on.busy()) flight->claim->run(on.stop_token());
    }
  }

  static constexpr auto recheck = std::chrono::milliseconds(50);

  struct Flight {
    // The fetch's run; set before the flight is in the table, then fixed.
    std::shared_ptr<Claim> claim;
    Mutex mutex;  // guards value, fault and done
    std::condition_variable_any ready;
    std::optional<T> value GUARDED_BY(mutex);
    std::exception_ptr fault GUARDED_BY(mutex);
    bool done GUARDED_BY(mutex) = false;
  };

  // The runs in flight; the pool task holds its own share, so the owner may
  // go while a run finishes.
  struct Slot {
    mutable Mutex mutex;  // guards flights; never held while waiting or with a flight's
    std::map<Key, std::shared_ptr<Flight>> flights GUARDED_BY(mutex);
  };

  static void finish(Slot& slot, const Key& key, const std::shared_ptr<Flight>& flight, std::optional<T> value,
                     std::exception_ptr fault) {
    {
      Lock lock(slot.mutex);
      auto it = slot.flights.find(key);
      if (it != slot.flights.end() && it->second == flight) slot.flights.erase(it);
    }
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
