#pragma once

// The normalisation of a picture the user chose for the account: the largest
// centred square, at most 512 by 512, laid over white, as a JPEG of quality 85.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/pictures/decode.h"
#include "desktop/result.h"

namespace plovern_lib::pictures {

inline constexpr std::string_view not_a_picture_sentence = "That isn't a PNG, JPEG, GIF or WebP image.";
inline constexpr std::string_view not_made_opening = "The picture couldn't be made: ";
inline constexpr std::uint32_t largest_side = 512;
inline constexpr int jpeg_quality = 85;

// Eight-bit RGB pixels, rows top to bottom.
struct Rgb {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> samples;
};

// Heavy work: decoding, resampling and encoding. Call it from a thread for
// blocking work. Answers the JPEG's bytes or a sentence for the user.
Result<std::string> check_picture(std::span<const std::uint8_t> file);

// The steps between decoding and encoding, for a decoded picture: the
// centred square, scaled down to at most 512 by 512 with a Lanczos-3 filter,
// laid over white.
Rgb square_over_white(const Decoded& picture);

// Writes a baseline JPEG of quality 85 without EXIF or ICC data; a failure
// answers the encoder's description of it.
Result<std::string> encode_jpeg(const Rgb& picture);

// One colour channel over white: c' = floor((c·a + 255·(255 − a) + 127) / 255).
constexpr std::uint8_t over_white(unsigned colour, unsigned alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace plovern_lib::pictures
