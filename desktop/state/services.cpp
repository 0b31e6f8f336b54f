/*
 * Gathers ids under a lock until take_stopped swaps the whole set for an empty one.
 */
#include "desktop/state/services.h"

namespace plovern_lib {

void WriterHandle::stop_writing(const std::vector<std::string>& ids) {
  std::lock_guard lock(lock_);
  stopped_.insert(ids.begin(), ids.end());
}

std::set<std::string> WriterHandle::take_stopped() {
  std::lock_guard lock(lock_);
  return std::exchange(stopped_, {});
}

}  // namespace plovern_lib
