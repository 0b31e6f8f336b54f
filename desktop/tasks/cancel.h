#pragma once

// A one-shot cancel signal: fired once, seen by every holder of its token.

#include <stop_token>

namespace plovern_lib::tasks {

class Cancel {
 public:
  // True the first time only.
  bool fire() { return source_.request_stop(); }
  bool fired() const { return source_.stop_requested(); }
  std::stop_token token() const { return source_.get_token(); }

 private:
  std::stop_source source_;
};

}  // namespace plovern_lib::tasks
