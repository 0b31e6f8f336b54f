#pragma once

// The monitor as others reach it: its share of the cloud client, the run lock
// and how a run paces itself.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/topics.h"
#include "desktop/writer/handle.h"

namespace plovern_lib {

// How a monitor run paces itself and reads the time; tests shorten the waits
// and set the clocks.
struct RunTiming {
  // Between the holds a run sends while it works.
  std::chrono::milliseconds lease_every{60'000};
  // Before each attempt to close a run.
  std::vector<std::chrono::milliseconds> finish_waits{
      std::chrono::milliseconds(0), std::chrono::milliseconds(2'000), std::chrono::milliseconds(10'000)};
  // The least time between two progress notices while checks finish.
  std::chrono::milliseconds notice_every{5'000};
  // Sent as each actor run's time-out.
  std::chrono::seconds apify_timeout{300};
  // Unix milliseconds; empty: the system clock.
  std::function<std::int64_t()> system_ms;
  // The local calendar day of an instant, for the run order; empty: the
  // computer's zone.
  std::function<std::optional<std::int64_t>(std::int64_t)> local_day;
  // Apify's API root; empty: the build setting.
  std::string apify_base;
};

struct MonitorHandle {
  std::filesystem::path run_marker;
  std::shared_ptr<cloud::CloudClient> cloud;
  cloud::ChangeNotifier notify_changed;
  std::shared_ptr<WriterHandle> writer;
  // Held by a run from its start to its end, only ever tried: a second run
  // is refused, never queued. Taken with no other lock held.
  std::mutex run_lock;
  RunTiming timing;
};

}  // namespace plovern_lib
