#include "desktop/tasks/pool.h"

#include <fmt/format.h>

#include "desktop/log/log.h"

namespace plovern_lib::tasks {

std::string current_fault_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown fault";
  }
}

std::string fault_sentence(std::string_view text) {
  return fmt::format("Plovern failed unexpectedly: {}", text);
}

void log_fault(std::string_view task) noexcept {
  try {
    auto context = logs::Json::object();
    if (!task.empty()) context["task"] = std::string(task);
    logs::error("task-failed", fault_sentence(current_fault_text()), std::move(context));
  } catch (...) {
    // Nothing is left to tell it with.
  }
}

Pool::Pool(std::size_t cap) : cap_(cap == 0 ? 1 : cap) {}

Pool::~Pool() {
  shutdown();
}

bool Pool::submit(Task task) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  queue_.push_back(std::move(task));
  if (idle_ < queue_.size() && threads_.size() < cap_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No thread to be had now: a running one takes the task next.
    }
  }
  lock.unlock();
  wake_.notify_one();
  return true;
}

void Pool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [&] { return closed_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // closed and drained
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task(stop_.get_token());
    } catch (...) {
      log_fault();
    }
    task = nullptr;  // what it captured goes before the next wait
    lock.lock();
  }
}

void Pool::shutdown() {
  std::vector<std::thread> joined;
  {
    std::lock_guard lock(mutex_);
    if (closed_ && threads_.empty()) return;
    closed_ = true;
    stop_.request_stop();
    joined.swap(threads_);
  }
  wake_.notify_all();
  for (auto& thread : joined)
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
      thread.join();
    else if (thread.joinable())
      thread.detach();
}

std::size_t Pool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

Pool& pool() {
  // Never destroyed: threads may still be finishing when statics go.
  static Pool* const process_pool = new Pool();
  return *process_pool;
}

bool submit(Task task) {
  return pool().submit(std::move(task));
}

void shutdown_pool() {
  pool().shutdown();
}

}  // namespace plovern_lib::tasks
