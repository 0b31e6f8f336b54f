#pragma once

// The check fuzz targets make of a described record: text that reads as a
// record writes and reads back equal.

#include <cstdlib>
#include <string_view>

#include "json/record.h"

namespace plovern_fuzz {

template <class T>
void check_round_trip(std::string_view text) {
  auto read = plovern_core::json::from_text<T>(text);
  if (!read) return;
  auto again = plovern_core::json::from_text<T>(plovern_core::json::to_text(*read));
  if (!again || !(*again == *read)) std::abort();
}

}  // namespace plovern_fuzz
