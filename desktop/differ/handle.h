#pragma once

// The pull-request differ as others reach it: its wake-up, and what it
// reports of the diff it works on, read by the window at once.

#include <mutex>
#include <optional>

#include "desktop/differ/progress.h"
#include "desktop/tasks/wake.h"

namespace plovern_lib {

struct DifferHandle {
  tasks::Wake wake;
};

struct DiffProgressSlot {
  // Guards progress; held only to copy or replace it.
  std::mutex lock;
  std::optional<differ::progress::Progress> progress;
};

}  // namespace plovern_lib
