#include "desktop/tasks/keyed_gate.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plovern_lib::tasks {

namespace {

struct HeldHere {
  const KeyedGate* gate;
  std::string key;
  bool edits;
};

// The keys this thread holds, outermost holds only.
thread_local std::vector<HeldHere> held_here;

auto find_on_this_thread(const KeyedGate* gate, const std::string& key) {
  return std::ranges::find_if(held_here, [&](const HeldHere& h) { return h.gate == gate && h.key == key; });
}

}  // namespace

KeyedGate::Held::Held(Held&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), key_(std::move(other.key_)), outer_(other.outer_) {}

KeyedGate::Held::~Held() {
  if (!gate_ || !outer_) return;
  if (auto it = find_on_this_thread(gate_, key_); it != held_here.end()) held_here.erase(it);
  gate_->leave(key_);
}

std::optional<KeyedGate::Held> KeyedGate::enter(std::string key, std::stop_token stop) {
  if (find_on_this_thread(this, key) != held_here.end()) return Held(this, std::move(key), false);
  std::unique_lock lock(mutex_);
  ++waiting_;
  const bool free = freed_.wait(lock, stop, [&] { return !keys_.contains(key); });
  --waiting_;
  if (!free) return std::nullopt;
  keys_.insert(key);
  held_here.push_back({this, key, kind_ == Kind::edits});
  return Held(this, std::move(key), true);
}

bool KeyedGate::held(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(key);
}

std::size_t KeyedGate::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void KeyedGate::leave(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    keys_.erase(key);
  }
  freed_.notify_all();
}

bool editing_on_this_thread() {
  return std::ranges::any_of(held_here, [](const HeldHere& h) { return h.edits; });
}

}  // namespace plovern_lib::tasks
