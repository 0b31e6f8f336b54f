#pragma once

// This process's descriptor limit held a given number past the lowest free
// descriptor, for tests of what happens as descriptors run out; the limit
// it had comes back when it goes, or at restore().

#include <sys/resource.h>
#include <unistd.h>

namespace plovern_lib::testing {

class LoweredDescriptorLimit {
 public:
  // `room`: how many descriptors may still be opened.
  explicit LoweredDescriptorLimit(rlim_t room) {
    if (::getrlimit(RLIMIT_NOFILE, &was_) != 0) return;
    const int lowest_free = ::dup(0);
    if (lowest_free < 0) return;
    ::close(lowest_free);
    rlimit low = was_;
    low.rlim_cur = static_cast<rlim_t>(lowest_free) + room;
    lowered_ = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~LoweredDescriptorLimit() { (void)restore(); }
  LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
  LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;

  bool lowered() const { return lowered_; }
  // False when the limit it had could not be set again.
  bool restore() {
    if (!lowered_) return true;
    lowered_ = false;
    return ::setrlimit(RLIMIT_NOFILE, &was_) == 0;
  }

 private:
  rlimit was_{};
  bool lowered_ = false;
};

}  // namespace plovern_lib::testing
