/*
 * Decodes a WebP into eight-bit RGB or RGBA. decode_webp reads the features from the header,
 * applies the pixel cap, and then either decodes a still picture straight into its own buffer or
 * hands an animation to first_animation_frame, which keeps only the first composed canvas.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "desktop/pictures/decode.h"

namespace plovern_lib::pictures {
namespace {

std::optional<Decoded> first_animation_frame(std::span<const std::uint8_t> bytes) {
  // Only borrows the bytes, which must stay alive as long as the decoder does; the caller's span
  // covers that.
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return std::nullopt;
  // Releases the decoder on each return below.
  struct Deleter {
    WebPAnimDecoder* d;
    ~Deleter() { WebPAnimDecoderDelete(d); }
  } deleter{decoder};
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder, &info)) return std::nullopt;
  if (!fits_pixel_cap(info.canvas_width, info.canvas_height)) return std::nullopt;
  std::uint8_t* pixels = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderHasMoreFrames(decoder) || !WebPAnimDecoderGetNext(decoder, &pixels, &timestamp) ||
      !pixels) {
    return std::nullopt;
  }
  Decoded out;
  out.width = info.canvas_width;
  out.height = info.canvas_height;
  out.channels = 4;
  // pixels points into memory the decoder owns, so it is copied before the Deleter runs.
  out.samples8.assign(pixels, pixels + std::size_t{out.width} * out.height * 4);
  return out;
}

}  // namespace

std::optional<Decoded> decode_webp(std::span<const std::uint8_t> bytes) {
  // Bytes 4 to 7 hold the RIFF size and are not compared.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WEBP", 4) != 0) {
    return std::nullopt;
  }
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  if (!fits_pixel_cap(features.width, features.height)) return std::nullopt;
  if (features.has_animation) return first_animation_frame(bytes);

  Decoded out;
  out.width = static_cast<std::uint32_t>(features.width);
  out.height = static_cast<std::uint32_t>(features.height);
  // The channel count, the stride and the choice of decode function below must agree: a row of 40
  // pixels takes 160 bytes with alpha and 120 without.
  out.channels = features.has_alpha ? 4 : 3;
  const std::size_t stride = std::size_t{out.width} * out.channels;
  try {
    out.samples8.resize(stride * out.height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const bool ok = features.has_alpha
                      ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.samples8.data(),
                                           out.samples8.size(), static_cast<int>(stride)) != nullptr
                      : WebPDecodeRGBInto(bytes.data(), bytes.size(), out.samples8.data(),
                                          out.samples8.size(), static_cast<int>(stride)) != nullptr;
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace plovern_lib::pictures
