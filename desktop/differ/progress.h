#pragma once

// Where the diff this desktop's differ prepares stands, as the window and the
// agent read it; the tracker that moves it during one preparation, and the
// worker's sink that shows each new state.
//
//   ProgressTracker tracker("d1", 12, sink);
//   tracker.set_step("Ordering the files");   // publishes {d1, step, 0, 12}
//   tracker.note_patch_reads(event);          // publishes when `read` grew

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib {
struct DiffProgressSlot;
}

namespace plovern_lib::differ::progress {

using plovern_core::json::Json;

struct Progress {
  std::string diff;
  std::string step;
  std::size_t read = 0;
  std::size_t patches = 0;
  bool operator==(const Progress&) const = default;
};

// Takes each new progress, or none when the diff is no longer prepared.
using ProgressSink = std::function<void(std::optional<Progress>)>;

// Sends a named window event with its payload to every window.
using EventEmitter = std::function<void(std::string_view event, Json payload)>;

// The worker's sink: emits "diff-progress" (null for none), then replaces
// the slot's value.
ProgressSink progress_sink(EventEmitter emit, std::shared_ptr<DiffProgressSlot> slot);

// The patch keys that the blocks of one assistant message read with Read:
// each file_path from its first "patches/" on, in block order.
std::vector<std::string> patch_reads(const Json& content);

class ProgressTracker {
 public:
  // Publishes nothing yet.
  ProgressTracker(std::string diff, std::size_t patches, ProgressSink sink);

  // Replaces the step and publishes.
  void set_step(std::string step);
  // Counts the patches a stream event shows Claude reading; publishes only
  // when the count of distinct ones grew.
  void note_patch_reads(const Json& event);

 private:
  Progress snapshot_locked() const;

  const std::string diff_;
  const std::size_t patches_;
  const ProgressSink sink_;
  // Guards step_ and read_keys_; never held while the sink runs.
  mutable std::mutex mutex_;
  std::string step_;
  std::set<std::string, std::less<>> read_keys_;
};

}  // namespace plovern_lib::differ::progress

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::differ::progress::Progress> = [] {
  using T = plovern_lib::differ::progress::Progress;
  return record<T>(
      "plovern_lib::differ::progress::Progress", open,
      "Where a build stands: the diff, the step under way, and how many of its patches Claude read.",
      field("diff", &T::diff, required),
      field("step", &T::step, required,
            "The pass under way, in words: \"Ordering the files\", \"Placing files 2 of 3\", \"Ordering UI\"."),
      field("read", &T::read, required, usize, "How many of the diff's patches Claude has read, and how many it has."),
      field("patches", &T::patches, required, usize));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::differ::progress::Progress);
}  // namespace plovern_core::json
