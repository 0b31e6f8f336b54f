
/*
 * Keeps one optional session behind a mutex and hands out copies, so no caller holds a reference
 * into the guarded state. A set failure text makes save and clear return early with the kept
 * session untouched, while load, kept and keep pay it no heed.
 */
#include "desktop/result.h"
#include "desktop/cloud/session.h"

namespace plovern_lib::cloud {

Result<std::optional<Saved>> MemorySessionStore::load() {
  std::lock_guard lock(mutex_);
  return kept_;
}

Result<void> MemorySessionStore::save(const Saved& session) {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  kept_ = session;
  return {};
}

Result<void> MemorySessionStore::clear() {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  kept_.reset();
  return {};
}

std::optional<Saved> MemorySessionStore::kept() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

void MemorySessionStore::keep(std::optional<Saved> session) {
  std::lock_guard lock(mutex_);
  kept_ = std::move(session);
}

void MemorySessionStore::fail_with(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

}  // namespace plovern_lib::cloud
