#pragma once

// Clang's thread-safety analysis (-Wthread-safety), spelled once. Other
// compilers see empty macros. A member that a mutex guards says so with
// GUARDED_BY; a function that must be called with it held says REQUIRES.
// Condition-variable predicates are lambdas marked REQUIRES of the mutex
// the wait holds:
//
//   tasks::Mutex mutex_;
//   int count_ GUARDED_BY(mutex_) = 0;
//   void add() { tasks::Lock lock(mutex_); ++count_; }
//   void wait() { tasks::Lock lock(mutex_); cv_.wait(lock, [&]() REQUIRES(mutex_) { return count_ > 0; }); }

#include <mutex>

#if defined(__clang__)
#define PLOVERN_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define PLOVERN_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) PLOVERN_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY PLOVERN_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) PLOVERN_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) PLOVERN_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) PLOVERN_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define REQUIRES(...) PLOVERN_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) PLOVERN_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) PLOVERN_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PLOVERN_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) PLOVERN_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))

namespace plovern_lib::tasks {

// A std::mutex the analysis can follow.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope. It is also what a std::condition_variable_any
// waits with: the wait lets go of the mutex and takes it back before it
// returns, so for the analysis the mutex stays held throughout.
class SCOPED_CAPABILITY Lock {
 public:
  explicit Lock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~Lock() RELEASE() { mutex_.unlock(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  // Lets go for a while (work done outside the lock) and takes it back.
  void unlock() RELEASE() { mutex_.unlock(); }
  void lock() ACQUIRE() { mutex_.lock(); }

 private:
  Mutex& mutex_;
};

}  // namespace plovern_lib::tasks
