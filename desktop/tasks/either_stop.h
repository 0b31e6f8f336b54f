#pragma once

// A stop token that fires when either of two others does, for work that ends
// with its caller or with whatever else may end it (the pool, the connection,
// a cancel). Lives on the stack of the work it stops.

#include <stop_token>

namespace plovern_lib::tasks {

class EitherStop {
 public:
  EitherStop(std::stop_token a, std::stop_token b)
      : by_a_(std::move(a), Fire{&source_}), by_b_(std::move(b), Fire{&source_}) {}
  EitherStop(const EitherStop&) = delete;
  EitherStop& operator=(const EitherStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }

 private:
  struct Fire {
    std::stop_source* source;
    void operator()() const { source->request_stop(); }
  };
  std::stop_source source_;
  std::stop_callback<Fire> by_a_, by_b_;
};

}  // namespace plovern_lib::tasks
