#pragma once

// One holder at a time per key: the edits of one item (a strategy draft, a
// folder list, an idea) take the item's key from their read to their write,
// so two edits of it never both start from the same read and lose one.
// Different keys never wait for each other.
//
//   auto held = gate.enter("strategy/org/o1", stop);
//   if (!held) return stopped;          // the stop token fired while waiting
//   ... read, change, write ...         // released when `held` goes
//
// A key lives in the gate only while it is held. A thread that holds a key
// enters it again at once (the writer an edit calls takes the same key as
// the edit itself); a Held is released on the thread that took it.
//
// While a thread holds a key of an edit gate (not a plain lock), the cloud
// client reads afresh for it and sees its saves through to their end:
// editing_on_this_thread() tells it so.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

namespace plovern_lib::tasks {

class KeyedGate {
 public:
  enum class Kind : std::uint8_t { edits, plain_lock };
  explicit KeyedGate(Kind kind = Kind::edits) : kind_(kind) {}
  KeyedGate(const KeyedGate&) = delete;
  KeyedGate& operator=(const KeyedGate&) = delete;

  class Held {
   public:
    Held(Held&& other) noexcept;
    Held& operator=(Held&&) = delete;
    Held(const Held&) = delete;
    ~Held();

   private:
    friend class KeyedGate;
    Held(KeyedGate* gate, std::string key, bool outer) : gate_(gate), key_(std::move(key)), outer_(outer) {}
    KeyedGate* gate_;
    std::string key_;
    // The first hold of the key on its thread, which lets it go; a nested
    // one only goes.
    bool outer_;
  };

  // Waits until no one else holds `key`, then holds it; none once `stop`
  // fires before that.
  std::optional<Held> enter(std::string key, std::stop_token stop);
  bool held(const std::string& key) const;
  // How many enter() calls wait for a key someone else holds.
  std::size_t waiting() const;

 private:
  void leave(const std::string& key);
  const Kind kind_;
  // Guards keys_ and waiting_.
  mutable std::mutex mutex_;
  std::condition_variable_any freed_;
  std::set<std::string> keys_;
  std::size_t waiting_ = 0;
};

// Whether this thread holds a key of an edit gate now.
bool editing_on_this_thread();

}  // namespace plovern_lib::tasks
