#pragma once

// One run of a fetch shared by everyone who asks while it is in flight. The
// fetch runs as a pool task of its own and every caller, the first included,
// waits on its result, so a caller that gives up (its stop token fires) only
// stops waiting; the others still get the answer. Nothing is kept after the
// run: the next caller starts a new one.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "desktop/tasks/pool.h"

namespace plovern_lib::tasks {

template <class T>
class SingleFlight {
 public:
  // The result of the run in flight (started with `fetch` when none is);
  // none when `stop` fired first or the pool is shut down. A fault of the
  // fetch is thrown to every waiter.
  std::optional<T> run(std::move_only_function<T()> fetch, std::stop_token stop = {}, Pool& on = pool()) {
    std::shared_ptr<Flight> flight;
    bool first = false;
    {
      std::lock_guard lock(slot_->mutex);
      if (!slot_->current) {
        slot_->current = std::make_shared<Flight>();
        first = true;
      }
      flight = slot_->current;
    }
    if (first) {
      bool queued = on.submit([slot = slot_, flight, fetch = std::move(fetch)](std::stop_token) mutable {
        std::optional<T> value;
        std::exception_ptr fault;
        try {
          value.emplace(fetch());
        } catch (...) {
          fault = std::current_exception();
        }
        finish(*slot, flight, std::move(value), fault);
      });
      if (!queued) finish(*slot_, flight, std::nullopt, nullptr);
    }
    std::unique_lock lock(flight->mutex);
    flight->ready.wait(lock, stop, [&] { return flight->done; });
    if (!flight->done) return std::nullopt;
    if (flight->fault) std::rethrow_exception(flight->fault);
    return flight->value;
  }

  // Whether a run is in flight now.
  bool in_flight() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->current != nullptr;
  }

 private:
  struct Flight {
    std::mutex mutex;  // guards value, fault and done
    std::condition_variable_any ready;
    std::optional<T> value;
    std::exception_ptr fault;
    bool done = false;
  };

  // The run in flight; the pool task holds its own share, so the owner may
  // go while a run finishes.
  struct Slot {
    std::mutex mutex;  // guards current; never held while waiting
    std::shared_ptr<Flight> current;
  };

  static void finish(Slot& slot, const std::shared_ptr<Flight>& flight, std::optional<T> value,
                     std::exception_ptr fault) {
    {
      std::lock_guard lock(slot.mutex);
      if (slot.current == flight) slot.current.reset();
    }
    {
      std::lock_guard lock(flight->mutex);
      flight->value = std::move(value);
      flight->fault = fault;
      flight->done = true;
    }
    flight->ready.notify_all();
  }

  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace plovern_lib::tasks
