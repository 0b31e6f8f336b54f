/*
 * Decodes a PNG held in memory into one to four channels of eight or sixteen bits. decode_png
 * checks the signature, creates the libpng structures and owns their release, while read_png does
 * the work that may fail. libpng pulls its input through read_from_memory, and quiet_error turns
 * its errors into a jump back into read_png, which then answers false.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "desktop/pictures/decode.h"

namespace plovern_lib::pictures {
namespace {

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // at does not pass size, so the subtraction cannot wrap. png_error does not return, so the copy
  // below runs only when all the bytes are there.
  if (length > source->size - source->at) png_error(png, "cut short");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

void quiet_warning(png_structp, png_const_charp) {}
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// libpng reports errors by longjmp back here. This frame holds only plain
// values, and the decoded pixels live in `out`, outside it, so nothing with a
// destructor is skipped by the jump.
bool read_png(png_structp png, png_infop info, Decoded* out, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour, &interlace, nullptr, nullptr);
  if (!fits_pixel_cap(width, height)) return false;

  // These transforms leave whole-byte samples: palette entries become RGB, grey of 1, 2 or 4 bits
  // widens to 8, and a tRNS chunk becomes an alpha channel.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_swap(png);  // native (little-endian) sixteen-bit samples
  png_set_interlace_handling(png);
  // Must follow the transforms and precede the queries below, which then describe the converted
  // rows and not the stored ones.
  png_read_update_info(png, info);

  out->width = width;
  out->height = height;
  out->channels = png_get_channels(png, info);
  out->depth = png_get_bit_depth(png, info) == 16 ? 16 : 8;
  if (out->channels < 1 || out->channels > 4) return false;
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  const std::size_t sample_bytes = out->depth / 8;
  // The row pointers step by row_bytes through a buffer sized from the channels, so both must
  // agree. Five RGB pixels of sixteen bits need 5 · 3 · 2 = 30 bytes.
  if (row_bytes != std::size_t{width} * out->channels * sample_bytes) return false;

  std::uint8_t* base = nullptr;
  if (out->depth == 16) {
    out->samples16.resize(std::size_t{width} * height * out->channels);
    base = reinterpret_cast<std::uint8_t*>(out->samples16.data());
  } else {
    out->samples8.resize(std::size_t{width} * height * out->channels);
    base = out->samples8.data();
  }
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = base + y * row_bytes;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<Decoded> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  PngSource source{bytes.data(), bytes.size(), 0};
  png_set_read_fn(png, &source, read_from_memory);
  Decoded out;
  std::vector<png_bytep> rows;
  bool ok = false;
  // bad_alloc comes from the vector resizes in read_png; caught here, it still passes the destroy
  // call below, as a libpng failure does.
  try {
    ok = read_png(png, info, &out, &rows);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace plovern_lib::pictures
