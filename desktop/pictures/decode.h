#pragma once

// The picture decoders: PNG (libpng), JPEG (libjpeg-turbo), GIF (giflib) and
// WebP (libwebp). Each reads a whole file held in memory and answers its
// pixels as the decoder gives them, or nothing. A picture whose header claims
// more than `max_pixels` pixels is refused before its pixels are allocated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plovern_lib::pictures {

// Above this many pixels (width times height, as the header says) a picture
// is not decoded at all.
inline constexpr std::uint64_t max_pixels = 40'000'000;

enum class Format : std::uint8_t { png, jpeg, gif, webp };

// Decoded pixels, rows top to bottom, channels interleaved: 1 grey, 2 grey
// and alpha, 3 RGB, 4 RGBA. Eight-bit samples live in `samples8`, sixteen-bit
// ones (PNG only) in `samples16`.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
  int depth = 8;
  std::vector<std::uint8_t> samples8;
  std::vector<std::uint16_t> samples16;
};

// The format told by the file's first bytes, never by its name.
std::optional<Format> sniff_format(std::span<const std::uint8_t> bytes);

std::optional<Decoded> decode_png(std::span<const std::uint8_t> bytes);
std::optional<Decoded> decode_jpeg(std::span<const std::uint8_t> bytes);
// The first frame only, laid on the GIF's canvas.
std::optional<Decoded> decode_gif(std::span<const std::uint8_t> bytes);
// An animated WebP gives its first frame.
std::optional<Decoded> decode_webp(std::span<const std::uint8_t> bytes);

// Sniffs, then decodes with the format's decoder.
std::optional<Decoded> decode_picture(std::span<const std::uint8_t> bytes);

// Whether a width and height claimed by a header may be decoded.
inline bool fits_pixel_cap(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= max_pixels;
}

}  // namespace plovern_lib::pictures
