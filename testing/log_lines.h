#pragma once

// Catches the lines a component logs, for tests to look at.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/cloud/log_hook.h"

namespace plovern_testing {

struct LogLine {
  plovern_lib::cloud::LogLevel level;
  std::string event;
  std::string message;
  plovern_core::json::Json context;
};

class LogLines {
 public:
  plovern_lib::cloud::LogHook hook() {
    return [this](plovern_lib::cloud::LogLevel level, std::string_view event, std::string_view message,
                  const plovern_core::json::Json& context) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(event), std::string(message), context});
    };
  }
  std::vector<LogLine> all() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<LogLine> of(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    std::copy_if(lines_.begin(), lines_.end(), std::back_inserter(out),
                 [&](const LogLine& l) { return l.event == event; });
    return out;
  }
  // Every line written out as text, to look for secrets in.
  std::string text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) out += l.event + " " + l.message + " " + l.context.dump() + "\n";
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  // Guards the lines captured so far.
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace plovern_testing
