#pragma once

// Waits for something another thread or process brings about. The limit is
// generous on purpose: the suite runs beside sanitizer builds on loaded
// machines, where a thread can stand still for seconds, and a wait that holds
// returns as soon as it does, so only a failing test pays the whole limit.
//
//   ASSERT_TRUE(eventually([&] { return fs::exists(marker); }));

#include <chrono>
#include <thread>

namespace plovern_lib::testing {

inline constexpr std::chrono::milliseconds patient_wait{30'000};

template <typename Pred>
bool eventually(Pred&& pred, std::chrono::milliseconds limit = patient_wait,
                std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace plovern_lib::testing
