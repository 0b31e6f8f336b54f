#pragma once

// Lanczos-3 resampling of a square of samples, our own: the kernel
// sinc(x)·sinc(x/3) for |x| < 3, stretched by the scale factor when shrinking.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plovern_lib::pictures {

// The source positions and weights (summing to 1) that make one output position.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};

double lanczos3(double x);

// One entry per output position, mapping `from` positions onto `to` (to ≤ from).
std::vector<Taps> lanczos_taps(std::size_t from, std::size_t to);

// Resamples a `side` by `side` picture of `channels` interleaved samples to
// `target` by `target`; samples are rounded and clamped to 0..`max_value`.
template <class T>
std::vector<T> resample_square(const std::vector<T>& samples, std::size_t side, int channels,
                               std::size_t target, double max_value);

}  // namespace plovern_lib::pictures
