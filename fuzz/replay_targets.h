#pragma once

// The fuzz targets linked into the replay program, each by its file's name.

#include <cstddef>
#include <cstdint>
#include <span>

struct ReplayTarget {
  const char* name;
  int (*one_input)(const std::uint8_t* data, std::size_t size);
};

std::span<const ReplayTarget> replay_targets();
