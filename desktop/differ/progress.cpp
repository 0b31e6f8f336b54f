/*
 * Follows the preparation of one diff and publishes its state as it moves. A new step or a
 * streamed event changes the tracker's fields under its mutex; a snapshot is copied there and
 * handed to the sink after unlocking. The sink emits a window event, then stores the same value in
 * the shared slot under the slot's own lock. JSON is walked through helpers that accept a missing
 * value, so an event of another shape is passed over without an error.
 */
#include "desktop/differ/progress.h"

#include "desktop/differ/handle.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::differ::progress::Progress);
}  // namespace plovern_core::json

namespace plovern_lib::differ::progress {

namespace {

constexpr std::string_view patch_folder = "patches/";

// Null for a non-object as well as for a missing key. The pointer leads into `object`, so it holds
// only while that value lives unchanged.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool is_string(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

ProgressSink progress_sink(EventEmitter emit, std::shared_ptr<DiffProgressSlot> slot) {
  return [emit = std::move(emit), slot = std::move(slot)](std::optional<Progress> progress) {
    if (emit) {
      try {
        emit("diff-progress", progress ? plovern_core::json::to_json(*progress) : Json(nullptr));
      } catch (...) {
        // A window that cannot be told is not the differ's failure.
      }
    }
    // Taken after the event is sent, so the emitter runs without this lock. The value is moved
    // only now because the event above still reads it.
    std::lock_guard lock(slot->lock);
    slot->progress = std::move(progress);
  };
}

std::vector<std::string> patch_reads(const Json& content) {
  std::vector<std::string> keys;
  if (!content.is_array()) return keys;
  for (const Json& block : content) {
    if (!is_string(member(block, "type"), "tool_use") || !is_string(member(block, "name"), "Read")) continue;
    const Json* input = member(block, "input");
    const Json* path = input ? member(*input, "file_path") : nullptr;
    if (!path || !path->is_string()) continue;
    const auto& text = path->get_ref<const std::string&>();
    // Cutting at the folder gives an absolute and a relative path the same key:
    // /tmp/w/patches/0001.diff becomes patches/0001.diff.
    const auto at = text.find(patch_folder);
    if (at != std::string::npos) keys.push_back(text.substr(at));
  }
  return keys;
}

ProgressTracker::ProgressTracker(std::string diff, std::size_t patches, ProgressSink sink)
    : diff_(std::move(diff)), patches_(patches), sink_(std::move(sink)) {}

// The caller must hold mutex_, as this reads both guarded fields.
Progress ProgressTracker::snapshot_locked() const {
  return Progress{diff_, step_, read_keys_.size(), patches_};
}

void ProgressTracker::set_step(std::string step) {
  Progress snapshot;
  {
    std::lock_guard lock(mutex_);
    step_ = std::move(step);
    snapshot = snapshot_locked();
  }
  if (sink_) sink_(std::move(snapshot));
}

void ProgressTracker::note_patch_reads(const Json& event) {
  if (!is_string(member(event, "type"), "assistant")) return;
  const Json* message = member(event, "message");
  const Json* content = message ? member(*message, "content") : nullptr;
  if (!content) return;
  auto keys = patch_reads(*content);
  if (keys.empty()) return;
  Progress snapshot;
  {
    std::lock_guard lock(mutex_);
    const std::size_t before = read_keys_.size();
    for (auto& key : keys) read_keys_.insert(std::move(key));
    // Inserting a known key leaves the size as it was, so a repeated read ends here.
    if (read_keys_.size() == before) return;
    snapshot = snapshot_locked();
  }
  if (sink_) sink_(std::move(snapshot));
}

}  // namespace plovern_lib::differ::progress
