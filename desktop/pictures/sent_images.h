#pragma once

// The images sent with a chat message: read from the `images` argument and
// checked before the message is stored. Only the base64 text travels on; the
// decoded bytes serve to check the image and are dropped once measured.

#include <cstddef>
#include <string>
#include <vector>

#include "desktop/models/images.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::pictures {

inline constexpr std::size_t max_sent_images = 10;
inline constexpr std::size_t max_sent_image_bytes = 716'800;

// An image that passed: its base64 as sent and its canonical type.
struct CheckedImage {
  std::string data;
  std::string media_type;  // one of the four sniff_image_type answers
  bool operator==(const CheckedImage&) const = default;
};

// An array of objects holding exactly `mediaType` and `data`, both strings,
// in order; the reader's reason otherwise.
Result<std::vector<models::images::Sent>> read_sent_image(const plovern_core::json::Json& value);

// At most 10 images ("a message carries at most 10 images"), then each in
// turn, numbered from 1: its type, then its base64, then its decoded size.
// Fails at the first fault with "image {n} is {type}: send a JPEG, PNG, GIF
// or WebP", "image {n} is not valid base64" or "image {n} is {KB} KB; at
// most 700 KB".
Result<std::vector<CheckedImage>> check_sent_images(const std::vector<models::images::Sent>& images);

}  // namespace plovern_lib::pictures
