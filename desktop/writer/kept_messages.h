#pragma once

// The messages one attempt keeps for its proposal's transcript. While they
// fit in the budget (counted as compact JSON) every one is kept; past it, the
// first ones (up to half the budget) and the last ones (the rest of it), with
// one message between them saying how many were left out. A run that writes
// without end thus neither grows the transcript posted nor the memory held
// while it runs.
//
//   KeptMessages kept(max_kept_message_bytes);
//   ... kept.add(event) for each event ...
//   build_stored_attempt(std::move(kept).take(), "failed", reason);

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "json/json.h"

namespace plovern_lib::writer {

using plovern_core::json::Json;

class KeptMessages {
 public:
  explicit KeptMessages(std::size_t budget) : budget_(budget) {}
  void add(Json message);
  // In their order, the note of those left out where they were.
  std::vector<Json> take() &&;

 private:
  struct Kept {
    Json message;
    std::size_t bytes = 0;
  };
  std::size_t budget_;
  std::vector<Kept> head_;
  std::size_t head_bytes_ = 0;
  std::deque<Kept> tail_;
  std::size_t tail_bytes_ = 0;
  bool cutting_ = false;
  std::uint64_t left_out_ = 0;
};

// "{n} events left out here: the run wrote more than a transcript keeps"
Json left_out_note(std::uint64_t count);

}  // namespace plovern_lib::writer
