/*
 * Lets one thread at a time hold a key, while other threads asking for it wait until its count of
 * holds returns to zero. The counts sit in a mutex-guarded map shared by the gate, its holds and
 * its pins; a thread-local list tells which keys the current thread already has. Entering records
 * the key in both, and destroying the hold takes it out of both. Pins add to the count, so a key
 * can stay taken after its holder has left.
 */
#include "desktop/tasks/keyed_gate.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plovern_lib::tasks {

struct KeyedGate::Keys {
  explicit Keys(bool of_edits) : edits(of_edits) {}
  const bool edits;
  // Guards holds and waiting.
  std::mutex mutex;
  std::condition_variable_any freed;
  // Each held key with its count of holds: its holder's and its pins.
  std::map<std::string, std::size_t> holds;
  std::size_t waiting = 0;

  void add(const std::string& key) {
    std::lock_guard lock(mutex);
    ++holds[key];
  }
  void drop(const std::string& key) noexcept {
    bool freed_now = false;
    {
      std::lock_guard lock(mutex);
      auto it = holds.find(key);
      if (it != holds.end() && --it->second == 0) {
        holds.erase(it);
        freed_now = true;
      }
    }
    // Waiters for different keys share this condition variable, so all are woken and each checks
    // its own key.
    if (freed_now) freed.notify_all();
  }
};

namespace {

struct HeldHere {
  std::shared_ptr<KeyedGate::Keys> keys;
  std::string key;
};

// The keys this thread holds, outermost holds only.
thread_local std::vector<HeldHere> held_here;

auto find_on_this_thread(const KeyedGate::Keys* keys, const std::string& key) {
  return std::ranges::find_if(held_here,
                              [&](const HeldHere& h) { return h.keys.get() == keys && h.key == key; });
}

}  // namespace

KeyedGate::KeyedGate(Kind kind) : keys_(std::make_shared<Keys>(kind == Kind::edits)) {}

KeyedGate::Held::Held(Held&& other) noexcept
    : keys_(std::move(other.keys_)), key_(std::move(other.key_)), outer_(other.outer_) {}

KeyedGate::Held::~Held() {
  // Moved-from and nested holds release nothing; only the outermost one does.
  if (!keys_ || !outer_) return;
  if (auto it = find_on_this_thread(keys_.get(), key_); it != held_here.end()) held_here.erase(it);
  keys_->drop(key_);
}

std::optional<KeyedGate::Held> KeyedGate::enter(std::string key, std::stop_token stop) {
  // Waiting here would deadlock the thread on its own key.
  if (find_on_this_thread(keys_.get(), key) != held_here.end()) return Held(keys_, std::move(key), false);
  std::unique_lock lock(keys_->mutex);
  ++keys_->waiting;
  // The wait returns the predicate's result, so a stop ends it empty-handed only while the key is
  // still taken.
  const bool free = keys_->freed.wait(lock, stop, [&] { return !keys_->holds.contains(key); });
  --keys_->waiting;
  if (!free) return std::nullopt;
  keys_->holds[key] = 1;
  held_here.push_back({keys_, key});
  return Held(keys_, std::move(key), true);
}

bool KeyedGate::held(const std::string& key) const {
  std::lock_guard lock(keys_->mutex);
  return keys_->holds.contains(key);
}

std::size_t KeyedGate::waiting() const {
  std::lock_guard lock(keys_->mutex);
  return keys_->waiting;
}

bool editing_on_this_thread() {
  return std::ranges::any_of(held_here, [](const HeldHere& h) { return h.keys->edits; });
}

std::shared_ptr<void> pin_edit_keys_held_here() {
  auto pinned = std::make_shared<std::vector<HeldHere>>();
  for (const HeldHere& h : held_here)
    if (h.keys->edits) pinned->push_back(h);
  // With one pin the count goes from 1 to 2; the holder's exit leaves 1, and dropping the pin
  // frees the key.
  for (const HeldHere& h : *pinned) h.keys->add(h.key);
  return std::shared_ptr<void>(pinned.get(), [pinned](void*) mutable {
    for (const HeldHere& h : *pinned) h.keys->drop(h.key);
  });
}

}  // namespace plovern_lib::tasks
