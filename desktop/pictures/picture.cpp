/*
 * Turns the bytes of a picture file into a small square JPEG. check_picture runs the whole path:
 * decode_picture chooses a decoder by signature, square_over_white crops, scales and flattens the
 * pixels, and encode_jpeg compresses them. Decoding failures share one sentence, while later ones
 * carry their own reason behind a common opening.
 */
#include "desktop/pictures/picture.h"

#include <fmt/format.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/pictures/resample.h"
#include "desktop/result.h"

namespace plovern_lib::pictures {

std::optional<Format> sniff_format(std::span<const std::uint8_t> bytes) {
  // The length is tested before the comparison, so inputs shorter than a signature, empty ones
  // included, simply do not match.
  auto starts = [&](std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return Format::png;
  if (starts("\xFF\xD8\xFF")) return Format::jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::gif;
  if (starts("RIFF") && starts("WEBP", 8)) return Format::webp;
  return std::nullopt;
}

std::optional<Decoded> decode_picture(std::span<const std::uint8_t> bytes) {
  auto format = sniff_format(bytes);
  if (!format) return std::nullopt;
  switch (*format) {
    case Format::png:
      return decode_png(bytes);
    case Format::jpeg:
      return decode_jpeg(bytes);
    case Format::gif:
      return decode_gif(bytes);
    case Format::webp:
      return decode_webp(bytes);
  }
  return std::nullopt;
}

namespace {

// Copies the centred square out of the picture. side must not exceed the width or the height, or
// the subtractions would wrap. An odd surplus rounds down: a 5 by 2 picture has side 2 and left (5
// − 2) / 2 = 1, so columns 1 and 2 stay.
template <class T>
std::vector<T> crop_square(const std::vector<T>& samples, const Decoded& picture, std::size_t side) {
  const std::size_t c = static_cast<std::size_t>(picture.channels);
  const std::size_t left = (picture.width - side) / 2;
  const std::size_t top = (picture.height - side) / 2;
  std::vector<T> square(side * side * c);
  for (std::size_t y = 0; y < side; ++y) {
    const T* from = samples.data() + ((top + y) * picture.width + left) * c;
    std::copy(from, from + side * c, square.data() + y * side * c);
  }
  return square;
}

// The decoders' standard eight-bit form of a sample.
std::uint8_t to8(std::uint8_t v) {
  return v;
}
// Rescales with rounding, so 65535 gives 255, 128 gives 0 and 129 gives 1. The largest
// intermediate, 65535 · 255 + 32767, fits in 32 bits.
std::uint8_t to8(std::uint16_t v) {
  return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
}

// Flattens one to four channels to RGB: one or two mean grey, and the second or fourth is alpha.
// Without an alpha channel a stays 255, for which over_white returns the colour unchanged.
template <class T>
Rgb finish(const std::vector<T>& square, std::size_t side, int channels) {
  Rgb out;
  out.width = out.height = static_cast<std::uint32_t>(side);
  out.samples.resize(side * side * 3);
  const std::size_t c = static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < side * side; ++i) {
    const T* px = square.data() + i * c;
    unsigned r, g, b, a = 255;
    if (c <= 2) {
      r = g = b = to8(px[0]);
      if (c == 2) a = to8(px[1]);
    } else {
      r = to8(px[0]);
      g = to8(px[1]);
      b = to8(px[2]);
      if (c == 4) a = to8(px[3]);
    }
    out.samples[i * 3 + 0] = over_white(r, a);
    out.samples[i * 3 + 1] = over_white(g, a);
    out.samples[i * 3 + 2] = over_white(b, a);
  }
  return out;
}

// Crops first, so scaling touches only pixels that are kept. Resampling works at the depth of the
// source; the reduction to eight bits and the white background come afterwards in finish. A side
// of 512 or less skips the resampling, so small pictures are not enlarged.
template <class T>
Rgb square_of(const std::vector<T>& samples, const Decoded& picture, double max_value) {
  const std::size_t side = std::min(picture.width, picture.height);
  auto square = crop_square(samples, picture, side);
  const std::size_t target = std::min<std::size_t>(side, largest_side);
  if (target == side) return finish(square, side, picture.channels);
  return finish(resample_square(square, side, picture.channels, target, max_value), target, picture.channels);
}

// manager must stay the first member, because encode_failed casts the pointer libjpeg holds to it
// back to the whole struct.
struct EncodeFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error_exit does not return. The message is formatted before the jump
// into text, which belongs to encode_jpeg and survives it.
[[noreturn]] void encode_failed(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<EncodeFailure*>(cinfo->err);
  cinfo->err->format_message(cinfo, failure->text);
  std::longjmp(failure->jump, 1);
}

// libjpeg reports errors by longjmp back here; this frame holds only plain values.
bool write_jpeg(jpeg_compress_struct* cinfo, EncodeFailure* failure, const Rgb* picture,
                unsigned char** buffer, unsigned long* size) {
  if (setjmp(failure->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, buffer, size);
  cinfo->image_width = picture->width;
  cinfo->image_height = picture->height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; they also set a quality of their
  // own, so ours is set after.
  jpeg_set_defaults(cinfo);
  // Annex K tables scaled by 200 − 2q and capped at 255 for a baseline file.
  jpeg_set_quality(cinfo, jpeg_quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  const std::size_t stride = std::size_t{picture->width} * 3;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture->samples.data() + cinfo->next_scanline * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

Rgb square_over_white(const Decoded& picture) {
  if (picture.depth == 16) return square_of(picture.samples16, picture, 65535.0);
  return square_of(picture.samples8, picture, 255.0);
}

Result<std::string> encode_jpeg(const Rgb& picture) {
  if (picture.width == 0 || picture.height == 0)
    return std::unexpected(std::string("the picture has no pixels"));
  // write_jpeg steps through the samples by width · 3 without looking at their count, so a short
  // buffer would be read past its end.
  if (picture.samples.size() != std::size_t{picture.width} * picture.height * 3) {
    return std::unexpected(std::string("the picture's pixels do not fill it"));
  }
  jpeg_compress_struct cinfo{};
  EncodeFailure failure{};
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = encode_failed;
  // Given a null buffer, jpeg_mem_dest allocates with malloc, hence the std::free below, which
  // also accepts null.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = write_jpeg(&cinfo, &failure, &picture, &buffer, &size);
  jpeg_destroy_compress(&cinfo);
  std::string bytes;
  if (ok && buffer) bytes.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  if (!ok) return std::unexpected(std::string(failure.text));
  return bytes;
}

// The two try blocks separate the two kinds of answer: whatever goes wrong while decoding counts
// as not being a picture, and what goes wrong afterwards is reported as a picture that couldn't be
// made.
Result<std::string> check_picture(std::span<const std::uint8_t> file) {
  std::optional<Decoded> picture;
  try {
    picture = decode_picture(file);
  } catch (const std::exception&) {
    picture.reset();
  }
  if (!picture) return Result<std::string>(std::unexpect, not_a_picture_sentence);
  try {
    if (picture->width == 0 || picture->height == 0) {
      return std::unexpected(fmt::format("{}the picture has no pixels", not_made_opening));
    }
    Rgb square = square_over_white(*picture);
    // Frees the full-size pixels before encoding, which needs only the square.
    picture.reset();
    auto jpeg = encode_jpeg(square);
    if (!jpeg) return std::unexpected(std::string(not_made_opening) + jpeg.error());
    return jpeg;
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(not_made_opening) + "there was not enough memory");
  } catch (const std::exception& e) {
    return std::unexpected(std::string(not_made_opening) + e.what());
  }
}

}  // namespace plovern_lib::pictures
