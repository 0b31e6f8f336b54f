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

bool Claim::run(std::stop_token stop) {
  if (taken_.exchange(true)) return false;
  Task job = std::move(job_);
  job(std::move(stop));
  return true;
}

namespace {
thread_local Pool* current_of_thread = nullptr;
}  // namespace

Pool::Pool(std::size_t cap) : cap_(cap == 0 ? 1 : cap) {}

Pool::~Pool() {
  shutdown();
}

bool Pool::submit(Task task) {
  {
    Lock lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(task));
    if (idle_ < queue_.size() && threads_.size() < cap_) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (...) {
        // No thread (or no room to keep one) to be had now: the task is
        // queued all the same, and a running thread takes it next.
      }
    }
  }
  wake_.notify_one();
  return true;
}

bool Pool::submit(std::shared_ptr<Claim> claim) {
  // A claim its waiter ran already leaves an empty turn here.
  return submit([claim = std::move(claim)](std::stop_token stop) { claim->run(std::move(stop)); });
}

std::shared_ptr<Claim> Pool::submit_claim(Task task) {
  auto claim = std::make_shared<Claim>(std::move(task));
  if (!submit(claim)) return nullptr;
  return claim;
}

void Pool::work() {
  current_of_thread = this;
  Lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [&]() REQUIRES(mutex_) { return closed_ || !queue_.empty(); });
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
    Lock lock(mutex_);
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
  Lock lock(mutex_);
  return threads_.size();
}

std::size_t Pool::working() const {
  Lock lock(mutex_);
  return threads_.size() - idle_;
}

bool Pool::busy() const {
  Lock lock(mutex_);
  return idle_ < queue_.size() && threads_.size() >= cap_;
}

Pool* Pool::current() {
  return current_of_thread;
}

Pool& pool() {
  // Never destroyed: threads may still be finishing when statics go.
  static Pool* const process_pool = new Pool();
  return *process_pool;
}

Pool& current_pool() {
  Pool* mine = Pool::current();
  return mine ? *mine : pool();
}

bool submit(Task task) {
  return pool().submit(std::move(task));
}

void shutdown_pool() {
  pool().shutdown();
}

}  // namespace plovern_lib::tasks
