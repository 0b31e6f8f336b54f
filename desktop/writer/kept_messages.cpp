#include "desktop/writer/kept_messages.h"

#include <fmt/format.h>

#include <utility>

namespace plovern_lib::writer {

Json left_out_note(std::uint64_t count) {
  return Json(fmt::format("{} events left out here: the run wrote more than a transcript keeps", count));
}

void KeptMessages::add(Json message) {
  // Its place in the posted array: its text and the comma after it.
  const std::size_t bytes = plovern_core::json::dump(message).size() + 1;
  if (!cutting_) {
    if (head_bytes_ + bytes <= budget_) {
      head_bytes_ += bytes;
      head_.push_back({std::move(message), bytes});
      return;
    }
    // From here on the first half of the budget is the head; what lies past
    // it starts the tail.
    cutting_ = true;
    while (!head_.empty() && head_bytes_ > budget_ / 2) {
      head_bytes_ -= head_.back().bytes;
      tail_bytes_ += head_.back().bytes;
      tail_.push_front(std::move(head_.back()));
      head_.pop_back();
    }
  }
  tail_bytes_ += bytes;
  tail_.push_back({std::move(message), bytes});
  while (!tail_.empty() && tail_bytes_ > budget_ - head_bytes_) {
    tail_bytes_ -= tail_.front().bytes;
    tail_.pop_front();
    ++left_out_;
  }
}

std::vector<Json> KeptMessages::take() && {
  std::vector<Json> out;
  out.reserve(head_.size() + tail_.size() + 1);
  for (auto& kept : head_) out.push_back(std::move(kept.message));
  if (left_out_ > 0) out.push_back(left_out_note(left_out_));
  for (auto& kept : tail_) out.push_back(std::move(kept.message));
  return out;
}

}  // namespace plovern_lib::writer
