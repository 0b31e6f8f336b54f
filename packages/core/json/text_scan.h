#pragma once

// The byte-level scans the JSON tokenizer runs on every token, kept inline so
// that its fast paths compile into the codecs that call them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plovern_core::json::scan {

inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Whether the eight bytes at `at` are all digits, and if so their value.
inline bool eight_digits(const char* at, std::uint64_t& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t v;
  std::memcpy(&v, at, 8);
  // Each byte is a digit when its high half is 3 and adding 6 keeps it so.
  constexpr std::uint64_t highs = 0xF0F0F0F0F0F0F0F0, threes = 0x3030303030303030, sixes = 0x0606060606060606;
  if ((v & highs) != threes || ((v + sixes) & highs) != threes) return false;
  v -= threes;
  // The first byte is the most significant digit: pairs, then fours, then all eight.
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
  value = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
  return true;
}

inline constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the eight bytes at `at` are digits before the first that is
// not, and the value of those digits.
[[gnu::always_inline]] inline unsigned leading_digits(const char* at, std::uint64_t& value) {
  if constexpr (std::endian::native != std::endian::little) {
    unsigned n = 0;
    for (value = 0; n < 8 && is_digit(at[n]); ++n) value = value * 10 + static_cast<std::uint64_t>(at[n] - '0');
    return n;
  } else {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    constexpr std::uint64_t highs = 0xF0F0F0F0F0F0F0F0, threes = 0x3030303030303030, sixes = 0x0606060606060606;
    // Non-zero in each byte that is no digit; a carry out of such a byte
    // only reaches bytes after it, which are not counted.
    const std::uint64_t others = ((v & highs) ^ threes) | (((v + sixes) & highs) ^ threes);
    const unsigned n = others ? static_cast<unsigned>(std::countr_zero(others)) / 8 : 8;
    if (n == 0) {
      value = 0;
      return 0;
    }
    // The digits moved to the top, zeros before them: an eight-digit number.
    v = (v - threes) << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    value = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
    return n;
  }
}

// Whether two texts of `size` bytes are equal: short ones, as most keys and
// tags are, in overlapping word loads rather than through memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size > 16 && size <= 32) return same_bytes(a, b, 16) && same_bytes(a + size - 16, b + size - 16, 16);
  if (size >= 8 && size <= 16) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + size - 8, 8);
    std::memcpy(&b1, b + size - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (size >= 4 && size < 8) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + size - 4, 4);
    std::memcpy(&b1, b + size - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (size < 4) {
    for (std::size_t i = 0; i < size; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a, b, size) == 0;
}
inline bool equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

// The place of the first '"', '\\' or control character of data[from, size),
// or size.
[[gnu::always_inline]] inline std::size_t string_stop(const char* data, std::size_t size, std::size_t from) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), controls = _mm_set1_epi8(0x1F);
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // A byte below 0x20 is one whose unsigned maximum with 0x1F is 0x1F.
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                       _mm_cmpeq_epi8(_mm_max_epu8(bytes, controls), controls));
    if (const int mask = _mm_movemask_epi8(stops)) return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; at < size; ++at) {
    const auto c = static_cast<unsigned char>(data[at]);
    if (c == '"' || c == '\\' || c < 0x20) return at;
  }
  return size;
}

}  // namespace plovern_core::json::scan
