#pragma once

// The two ways work is joined:
//
//   wait_all      every job runs to its end and nothing is stopped; the
//                 results come back in the jobs' order.
//   all_succeed   every job gets a stop token; the first failure answers and
//                 the other jobs are stopped (and still waited for, so none
//                 outlives the call).
//
// The first job runs on the calling thread, the others as tasks of the
// calling thread's pool; once its first job is done the caller runs every
// job no pool thread has taken yet itself, so a join never waits on queued
// work that has no thread. At the pool's shutdown every job of all_succeed
// sees its stop token fire. A fault (exception) of a job is thrown to the
// caller once every job is done.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/tasks/pool.h"

namespace plovern_lib::tasks {

template <class... F>
auto wait_all(F&&... jobs) -> std::tuple<std::invoke_result_t<std::decay_t<F>&>...> {
  static_assert(sizeof...(F) > 0);
  auto run = [](auto&& first, auto&&... rest) {
    auto pending = std::make_tuple(spawn(std::forward<decltype(rest)>(rest))...);
    std::exception_ptr fault;
    std::optional<std::invoke_result_t<std::decay_t<decltype(first)>&>> head;
    try {
      head.emplace(first());
    } catch (...) {
      fault = std::current_exception();
    }
    auto tail = std::apply(
        [&](auto&... f) {
          auto take = [&](auto& one) {
            using R = decltype(one.get());
            std::optional<R> got;
            try {
              got.emplace(one.get());
            } catch (...) {
              if (!fault) fault = std::current_exception();
            }
            return got;
          };
          return std::make_tuple(take(f)...);
        },
        pending);
    if (fault) std::rethrow_exception(fault);
    return std::apply([&](auto&... t) { return std::make_tuple(std::move(*head), std::move(*t)...); }, tail);
  };
  return run(std::forward<F>(jobs)...);
}

template <class T>
std::vector<T> wait_all(std::vector<std::move_only_function<T()>> jobs) {
  std::vector<Future<T>> pending;
  for (std::size_t i = 1; i < jobs.size(); ++i) pending.push_back(spawn(std::move(jobs[i])));
  std::vector<T> out;
  std::exception_ptr fault;
  if (!jobs.empty()) {
    try {
      out.push_back(jobs[0]());
    } catch (...) {
      fault = std::current_exception();
    }
  }
  for (auto& one : pending) {
    try {
      out.push_back(one.get());
    } catch (...) {
      if (!fault) fault = std::current_exception();
    }
  }
  if (fault) std::rethrow_exception(fault);
  return out;
}

// Which failure answers when several jobs fail.
enum class FirstFailure {
  completed,  // the first to come back; every other job is stopped
  listed,     // the first in the jobs' order; only the jobs after it are stopped
};

template <class T, class E>
using Job = std::move_only_function<std::expected<T, E>(std::stop_token)>;

template <class T, class E>
std::expected<std::vector<T>, E> all_succeed(std::vector<Job<T, E>> jobs, std::stop_token stop = {},
                                             FirstFailure order = FirstFailure::completed) {
  const std::size_t n = jobs.size();
  struct Join {
    std::mutex mutex;  // guards everything below
    std::condition_variable done_cv;
    std::vector<std::optional<std::expected<T, E>>> results;
    std::vector<std::stop_source> stops;
    std::optional<std::size_t> failed;  // the answering failure so far
    std::exception_ptr fault;
    std::size_t done = 0;
  };
  auto join = std::make_shared<Join>();
  join->results.resize(n);
  join->stops.resize(n);
  Pool& on = current_pool();
  auto stop_all = [join] {
    std::lock_guard lock(join->mutex);
    for (auto& s : join->stops) s.request_stop();
  };
  // The caller's stop and the pool's shutdown reach every job.
  std::stop_callback forward(stop, stop_all);
  std::stop_callback shutdown(on.stop_token(), stop_all);
  auto finish = [join, order, n](std::size_t i, std::optional<std::expected<T, E>> result,
                                 std::exception_ptr fault) {
    std::lock_guard lock(join->mutex);
    const bool failing = fault || (result && !*result);
    if (fault && !join->fault) join->fault = fault;
    if (failing) {
      bool answers = !join->failed || (order == FirstFailure::listed && i < *join->failed);
      if (answers && result) join->failed = i;
      for (std::size_t j = 0; j < n; ++j)
        if (j != i && (order == FirstFailure::completed || j > i)) join->stops[j].request_stop();
    }
    join->results[i] = std::move(result);
    ++join->done;
    join->done_cv.notify_all();
  };
  auto run_one = [join, finish](std::size_t i, Job<T, E>& job) {
    std::stop_token token;
    {
      std::lock_guard lock(join->mutex);
      token = join->stops[i].get_token();
    }
    try {
      finish(i, job(token), nullptr);
    } catch (...) {
      finish(i, std::nullopt, std::current_exception());
    }
  };
  std::vector<std::shared_ptr<Claim>> queued;
  for (std::size_t i = 1; i < n; ++i) {
    auto claim =
        on.submit_claim([run_one, i, job = std::move(jobs[i])](std::stop_token) mutable { run_one(i, job); });
    if (claim)
      queued.push_back(std::move(claim));
    else
      finish(i, std::nullopt, std::make_exception_ptr(std::runtime_error("the app is stopping")));
  }
  if (n > 0) run_one(0, jobs[0]);
  for (auto& claim : queued) claim->run({});
  std::unique_lock lock(join->mutex);
  join->done_cv.wait(lock, [&] { return join->done == n; });
  if (join->fault) std::rethrow_exception(join->fault);
  if (join->failed) return std::unexpected(std::move(join->results[*join->failed]->error()));
  std::vector<T> out;
  out.reserve(n);
  for (auto& r : join->results) out.push_back(std::move(**r));
  return out;
}

// The same for jobs of different value types (one error type): the values
// in the jobs' order, or the first failure to come back.
template <class E, class... F>
auto all_succeed(std::stop_token stop, F&&... jobs) -> std::expected<
    std::tuple<typename std::invoke_result_t<std::decay_t<F>&, std::stop_token>::value_type...>, E> {
  using Values = std::tuple<typename std::invoke_result_t<std::decay_t<F>&, std::stop_token>::value_type...>;
  // Each job's value travels as a type-erased slot filled by its own job.
  std::tuple<std::optional<typename std::invoke_result_t<std::decay_t<F>&, std::stop_token>::value_type>...>
      values;
  std::vector<Job<std::monostate, E>> erased;
  auto wrap = [&]<std::size_t I>(std::integral_constant<std::size_t, I>, auto&& job) {
    erased.push_back([&slot = std::get<I>(values), job = std::forward<decltype(job)>(job)](
                         std::stop_token token) mutable -> std::expected<std::monostate, E> {
      auto got = job(token);
      if (!got) return std::unexpected(std::move(got.error()));
      slot.emplace(std::move(*got));
      return std::monostate{};
    });
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (wrap(std::integral_constant<std::size_t, I>{}, std::forward<F>(jobs)), ...);
  }
  (std::index_sequence_for<F...>{});
  auto joined = all_succeed(std::move(erased), stop, FirstFailure::completed);
  if (!joined) return std::unexpected(std::move(joined.error()));
  return std::apply([](auto&... v) { return Values(std::move(*v)...); }, values);
}

}  // namespace plovern_lib::tasks
