#include "desktop/tasks/keyed_gate.h"

#include <utility>

namespace plovern_lib::tasks {

KeyedGate::Held::Held(Held&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), key_(std::move(other.key_)) {}

KeyedGate::Held::~Held() {
  if (gate_) gate_->leave(key_);
}

std::optional<KeyedGate::Held> KeyedGate::enter(std::string key, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  const bool free = freed_.wait(lock, stop, [&] { return !keys_.contains(key); });
  --waiting_;
  if (!free) return std::nullopt;
  keys_.insert(key);
  return Held(this, std::move(key));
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

}  // namespace plovern_lib::tasks
