#pragma once

// This process's resident memory, as a benchmark reports its peak: read from
// /proc, the peak started over where a measure begins.

#include <fstream>
#include <string>
#include <string_view>

namespace plovern_bench {

// Kilobytes of a process's resident memory: now ("VmRSS:"), or its peak
// ("VmHWM:").
inline long memory_kb(std::string_view which, const std::string& process = "self") {
  std::ifstream in("/proc/" + process + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(which)) return std::stol(line.substr(which.size()));
  return 0;
}

// Starts the peak over from what is resident now.
inline void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace plovern_bench
