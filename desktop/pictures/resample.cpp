/*
 * Shrinks a square picture in two one-dimensional passes that share one table of taps.
 * lanczos_taps works out, for each output position, which source samples count and by how much;
 * resample_square applies the table along the rows into a float buffer, then down the columns, and
 * rounds to the sample type once at the end.
 */
#include "desktop/pictures/resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plovern_lib::pictures {

double lanczos3(double x) {
  x = std::abs(x);
  if (x >= 3.0) return 0.0;
  // At zero the formula below would be 0/0; its limit is 1.
  if (x < 1e-12) return 1.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

std::vector<Taps> lanczos_taps(std::size_t from, std::size_t to) {
  std::vector<Taps> taps(to);
  const double scale = static_cast<double>(from) / static_cast<double>(to);
  // Shrinking widens the kernel so that skipped samples still count. From 8 to 4, scale is 2 and
  // support 6: output 0 is centred at 1.0 and takes samples 0 to 6.
  const double stretch = std::max(scale, 1.0);
  const double support = 3.0 * stretch;
  for (std::size_t i = 0; i < to; ++i) {
    const double centre = (static_cast<double>(i) + 0.5) * scale;
    // Clamped before the cast, as a negative double has no size_t value.
    const auto left = static_cast<std::size_t>(std::max(0.0, std::floor(centre - support)));
    const auto right = std::min(from, static_cast<std::size_t>(std::ceil(centre + support)));
    Taps& t = taps[i];
    t.first = left;
    double sum = 0;
    std::vector<double> w;
    for (std::size_t j = left; j < right; ++j) {
      const double value = lanczos3((static_cast<double>(j) + 0.5 - centre) / stretch);
      w.push_back(value);
      sum += value;
    }
    if (w.empty() || std::abs(sum) < 1e-12) {
      // Cannot happen for to ≤ from; keeps the nearest sample if it did.
      t.first = std::min(from - 1, static_cast<std::size_t>(centre));
      t.weights = {1.0f};
      continue;
    }
    // Dividing by the sum keeps a flat area flat even where the picture's edge cuts the window
    // short.
    for (double value : w) t.weights.push_back(static_cast<float>(value / sum));
  }
  return taps;
}

template <class T>
std::vector<T> resample_square(const std::vector<T>& samples, std::size_t side, int channels,
                               std::size_t target, double max_value) {
  const auto taps = lanczos_taps(side, target);
  const std::size_t c = static_cast<std::size_t>(channels);
  // Rows first: side rows of target columns, kept in floating point.
  std::vector<float> wide(side * target * c);
  for (std::size_t y = 0; y < side; ++y) {
    const T* row = samples.data() + y * side * c;
    float* out = wide.data() + y * target * c;
    for (std::size_t x = 0; x < target; ++x) {
      const Taps& t = taps[x];
      for (std::size_t k = 0; k < c; ++k) {
        float acc = 0;
        for (std::size_t j = 0; j < t.weights.size(); ++j)
          acc += t.weights[j] * static_cast<float>(row[(t.first + j) * c + k]);
        out[x * c + k] = acc;
      }
    }
  }
  // Then columns.
  std::vector<T> result(target * target * c);
  std::vector<float> acc(target * c);
  for (std::size_t y = 0; y < target; ++y) {
    const Taps& t = taps[y];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (std::size_t j = 0; j < t.weights.size(); ++j) {
      const float w = t.weights[j];
      const float* row = wide.data() + (t.first + j) * target * c;
      for (std::size_t i = 0; i < target * c; ++i) acc[i] += w * row[i];
    }
    T* out = result.data() + y * target * c;
    for (std::size_t i = 0; i < target * c; ++i) {
      // The kernel has negative lobes, so a sum beside a sharp edge can fall below 0 or above
      // max_value; it is clamped before the cast.
      out[i] = static_cast<T>(std::clamp(std::round(static_cast<double>(acc[i])), 0.0, max_value));
    }
  }
  return result;
}

// The template's body is only in this file, so a further sample type needs its own line here.
template std::vector<std::uint8_t> resample_square(const std::vector<std::uint8_t>&, std::size_t, int,
                                                   std::size_t, double);
template std::vector<std::uint16_t> resample_square(const std::vector<std::uint16_t>&, std::size_t, int,
                                                    std::size_t, double);

}  // namespace plovern_lib::pictures
