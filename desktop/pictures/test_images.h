/*
 * Builds PNG, JPEG, GIF and WebP files in memory and returns each as a string of bytes. For PNG,
 * JPEG and WebP, a callback gives the samples of each pixel, which are packed row by row into one
 * buffer and handed to the encoder; GIF takes a palette and ready-made indices instead. PNG and
 * GIF output arrives through callbacks that append to the string, while JPEG and WebP fill a
 * buffer of the library's own, which is copied and then freed.
 */
#pragma once

// Small picture files made with the same libraries the decoders use. For
// tests and seed corpora only.

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plovern_lib::pictures::testing {

// Samples of one pixel, as many as the file's channels.
using Pixel = std::vector<unsigned>;
using PixelAt = std::function<Pixel(std::uint32_t x, std::uint32_t y)>;

namespace detail {
// The io pointer is the output string that png_file registered, so the string must outlive the
// writing.
inline void png_append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// A string needs no flushing, but a null flush function would make libpng use its default, which
// expects a FILE.
inline void png_nothing(png_structp) {}
inline bool png_write(png_structp png, png_infop info, std::uint32_t w, std::uint32_t h, int colour,
                      int depth, bool interlaced, std::vector<png_bytep>* rows) {
  // libpng reports an error by jumping back here, where setjmp then returns non-zero. Locals with
  // destructors must stay out of this function, since the jump would skip them; that is why the
  // buffers and the clean-up belong to png_file.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (interlaced) png_set_interlace_handling(png);
  // PNG stores 16-bit samples high byte first, while png_file copies them in as a little-endian
  // machine holds them.
  if (depth == 16) png_set_swap(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}
// giflib takes a returned count other than `length` as a failed write.
inline int gif_append(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}
}  // namespace detail

// channels 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; depth 8 or 16.
inline std::string png_file(std::uint32_t w, std::uint32_t h, int channels, int depth, const PixelAt& at,
                            bool interlaced = false) {
  // Indexed by the channel count, so entry 0 is only a filler and `channels` must be 1 to 4.
  static constexpr int colours[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                    PNG_COLOR_TYPE_RGB_ALPHA};
  const std::size_t bytes = depth / 8;
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * channels * bytes);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      Pixel p = at(x, y);
      for (int c = 0; c < channels; ++c) {
        // Counts samples, not bytes: with w 4 and 3 channels, channel 2 of pixel (1, 2) is (2 × 4
        // + 1) × 3 + 2 = 29. At depth 16 that sample starts at byte 58.
        std::size_t i = (std::size_t{y} * w + x) * channels + c;
        if (depth == 16) {
          std::uint16_t v = static_cast<std::uint16_t>(p[c]);
          std::memcpy(pixels.data() + i * 2, &v, 2);
        } else {
          pixels[i] = static_cast<std::uint8_t>(p[c]);
        }
      }
    }
  }
  std::vector<png_bytep> rows(h);
  // These point into `pixels`, which must not be resized or go away before the image is written.
  for (std::uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t{y} * w * channels * bytes;
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, detail::png_append, detail::png_nothing);
  bool ok = detail::png_write(png, info, w, h, colours[channels], depth, interlaced, &rows);
  // Done before the result is looked at, so that a failure frees the structures too.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("png_file failed");
  return out;
}

// An RGB JPEG (grey with channels 1, Adobe-style inverted CMYK with 4) at the given quality.
inline std::string jpeg_file(std::uint32_t w, std::uint32_t h, const PixelAt& at, int channels = 3,
                             int quality = 100, bool progressive = false) {
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * channels);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      Pixel p = at(x, y);
      for (int c = 0; c < channels; ++c)
        pixels[(std::size_t{y} * w + x) * channels + c] = static_cast<std::uint8_t>(p[c]);
    }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The standard handler ends the process on a fatal error, so a JPEG failure does not come back
  // as an exception.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = channels;
  // Set before jpeg_set_defaults, which picks the file's own colour space from it. CMYK samples go
  // in just as `at` gives them, so any inversion is up to the caller.
  cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines moves next_scanline on, which is what ends the loop.
  while (cinfo.next_scanline < h) {
    JSAMPROW row = pixels.data() + std::size_t{cinfo.next_scanline} * w * channels;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // `buffer` and `size` are final only after this call, so the copy has to come later.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// `indices` holds palette positions row by row and must cover the whole frame. A negative
// `transparent` means that no index is see-through.
struct GifFrame {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width × height
  int transparent = -1;
};

// A GIF of the given screen size with a palette of RGB triples and frames.
inline std::string gif_file(std::uint32_t screen_w, std::uint32_t screen_h,
                            const std::vector<std::uint8_t>& palette, const std::vector<GifFrame>& frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, detail::gif_append, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  // A GIF colour table has a power of two entries: 5 colours give a table of 8, whose last three
  // stay black.
  int count = 2;
  while (count < static_cast<int>(palette.size() / 3)) count *= 2;
  std::vector<GifColorType> colours(count);
  for (std::size_t i = 0; i < palette.size() / 3; ++i)
    colours[i] = GifColorType{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(count, colours.data());
  // Asks for GIF89a, the version that has the graphics control extension written for each frame.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, static_cast<int>(screen_w), static_cast<int>(screen_h), 8, 0, map);
  for (const auto& f : frames) {
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor. The delay is in hundredths of a second, here a tenth.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = 10;
    control.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&control, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.width),
                     static_cast<int>(f.height), false, nullptr);
    for (std::uint32_t y = 0; y < f.height; ++y)
      EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + std::size_t{y} * f.width),
                  static_cast<int>(f.width));
  }
  // Writes the closing byte of the file as well, so `out` is complete only after it.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// An RGBA WebP, lossless or lossy.
inline std::string webp_file(std::uint32_t w, std::uint32_t h, const PixelAt& at, bool lossless = true) {
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Four samples are read whatever the picture, so `at` must supply alpha as well.
      Pixel p = at(x, y);
      for (int c = 0; c < 4; ++c) pixels[(std::size_t{y} * w + x) * 4 + c] = static_cast<std::uint8_t>(p[c]);
    }
  std::uint8_t* output = nullptr;
  // Even the lossless call may change the colour of fully transparent pixels, so a test should not
  // compare those. Both calls return 0 on failure.
  std::size_t size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), static_cast<int>(w),
                                                       static_cast<int>(h), static_cast<int>(w * 4), &output)
                              : WebPEncodeRGBA(pixels.data(), static_cast<int>(w), static_cast<int>(h),
                                               static_cast<int>(w * 4), 90, &output);
  if (size == 0) throw std::runtime_error("webp_file failed");
  std::string out(reinterpret_cast<const char*>(output), size);
  WebPFree(output);
  return out;
}

}  // namespace plovern_lib::pictures::testing
