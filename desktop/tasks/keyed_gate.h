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
// editing_on_this_thread() tells it so, and pin_edit_keys_held_here() keeps
// those keys held past the thread's own hold, for as long as a save it sent
// is still on its way.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace plovern_lib::tasks {

class KeyedGate {
 public:
  enum class Kind : std::uint8_t { edits, plain_lock };
  explicit KeyedGate(Kind kind = Kind::edits);
  KeyedGate(const KeyedGate&) = delete;
  KeyedGate& operator=(const KeyedGate&) = delete;

  // What a key's holds share; a pin keeps it, so a pin may outlive the gate.
  struct Keys;

  class Held {
   public:
    Held(Held&& other) noexcept;
    Held& operator=(Held&&) = delete;
    Held(const Held&) = delete;
    ~Held();

   private:
    friend class KeyedGate;
    Held(std::shared_ptr<Keys> keys, std::string key, bool outer)
        : keys_(std::move(keys)), key_(std::move(key)), outer_(outer) {}
    std::shared_ptr<Keys> keys_;
    std::string key_;
    // The first hold of the key on its thread, which lets it go; a nested
    // one only goes.
    bool outer_;
  };

  // Waits until no one else holds `key` (nor a pin of it), then holds it;
  // none once `stop` fires before that.
  std::optional<Held> enter(std::string key, std::stop_token stop);
  bool held(const std::string& key) const;
  // How many enter() calls wait for a key someone else holds.
  std::size_t waiting() const;

 private:
  std::shared_ptr<Keys> keys_;
};

// Whether this thread holds a key of an edit gate now.
bool editing_on_this_thread();

// Keeps every edit key this thread holds held until the returned pin goes,
// whichever thread lets it go and whether or not this thread still holds
// them then: a save sent under them and carried on after its caller gave up
// keeps the next edit of its item waiting until it has ended.
std::shared_ptr<void> pin_edit_keys_held_here();

}  // namespace plovern_lib::tasks
