#pragma once

// Where the diff this desktop's differ prepares stands, as the window and the
// agent read it.

#include <cstddef>
#include <string>

#include "json/describe.h"

namespace plovern_lib::differ::progress {

struct Progress {
  std::string diff;
  std::string step;
  std::size_t read = 0;
  std::size_t patches = 0;
  bool operator==(const Progress&) const = default;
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
