#pragma once

// The one-time move of this computer's data into the cloud, as the state and
// set-up reach it.

#include <filesystem>
#include <mutex>

#include "desktop/backup/marker.h"
#include "desktop/cloud/topics.h"
#include "desktop/db/handle.h"

namespace plovern_lib {

struct MoveState {
  std::filesystem::path folder;
  DatabaseHandle db;
  Flag signed_in, move_pending;
  cloud::ChangeNotifier notify_changed;
  // Guards marker and done; held only to read or set them.
  std::mutex lock;
  backup::Marker marker;
  bool done = false;
  bool no_marker_at_start = false;
};

}  // namespace plovern_lib
