#pragma once

// Memory that runs out on demand, for tests of what a failed allocation
// leaves behind. It replaces the program's allocation functions: include it
// in one source file of a test program only.
//
//   plovern_testing::FailingAllocations short_of_memory(4096);  // 4 KiB and up fail
//   EXPECT_NO_THROW(plovern_core::json::release(tree));

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace plovern_testing {

// Allocations of at least this many bytes fail with std::bad_alloc, on every
// thread; by default none does.
inline std::atomic<std::size_t> failing_from{std::numeric_limits<std::size_t>::max()};

inline void fail_allocations_from(std::size_t bytes) {
  failing_from.store(bytes, std::memory_order_relaxed);
}
inline void stop_failing_allocations() {
  fail_allocations_from(std::numeric_limits<std::size_t>::max());
}

// Fails allocations from `bytes` up for its scope.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t bytes) { fail_allocations_from(bytes); }
  ~FailingAllocations() { stop_failing_allocations(); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

inline void* allocate(std::size_t bytes) {
  if (bytes >= failing_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace plovern_testing

// Freed as they were taken, with malloc's pair, so that a sanitizer sees
// them match.
void* operator new(std::size_t bytes) {
  return plovern_testing::allocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return plovern_testing::allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return plovern_testing::allocate(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return plovern_testing::allocate(bytes);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
