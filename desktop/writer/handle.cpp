/*
 * Each method holds the one mutex for its whole body, so a stop request finds a write either
 * current or absent, and a write without an entry is not touched.
 */
#include "desktop/writer/handle.h"

namespace plovern_lib {

void WriterHandle::stop_writing(const std::vector<std::string>& ids) {
  std::lock_guard lock(lock_);
  if (!current_) return;
  for (const auto& id : ids) {
    if (id != current_->id) continue;
    current_->stop.request_stop();
    return;
  }
}

std::stop_token WriterHandle::start_writing(std::string id) {
  std::lock_guard lock(lock_);
  // A new stop source each time, so an earlier stop can't reach this write.
  current_.emplace(Current{std::move(id), {}});
  return current_->stop.get_token();
}

void WriterHandle::done_writing() {
  std::lock_guard lock(lock_);
  current_.reset();
}

std::optional<std::string> WriterHandle::writing() const {
  std::lock_guard lock(lock_);
  if (!current_) return std::nullopt;
  return current_->id;
}

}  // namespace plovern_lib
