#pragma once

// The proposal writer's side that others reach: its wake-up, and the
// proposal it is writing now with the signal that stops that write.

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/tasks/wake.h"

namespace plovern_lib {

class WriterHandle {
 public:
  tasks::Wake wake;
  // Stops the proposal being written when its id is among these. An id not
  // being written is ignored, and nothing carries over to a later proposal.
  void stop_writing(const std::vector<std::string>& ids);

  // The writer's own: `id` is being written until done_writing(); the token
  // fires when stop_writing names it, also before the write has begun.
  std::stop_token start_writing(std::string id);
  void done_writing();
  // The proposal being written, if any.
  std::optional<std::string> writing() const;

 private:
  struct Current {
    std::string id;
    std::stop_source stop;
  };
  // Guards current_; held only to set, clear or compare it, never with
  // another lock.
  mutable std::mutex lock_;
  std::optional<Current> current_;
};

}  // namespace plovern_lib
