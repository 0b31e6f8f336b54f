/*
 * Turns the JSON argument into records, then checks those records in a single pass that stops at
 * the first fault. Each image that passes keeps its base64 text as sent, paired with the type
 * sniff_image_type gave rather than the one the sender wrote.
 */
#include "desktop/pictures/sent_images.h"

#include <fmt/format.h>

#include "desktop/pictures/image_type.h"
#include "desktop/platform/base64.h"
#include "json/record.h"

namespace plovern_lib::pictures {

Result<std::vector<models::images::Sent>> read_sent_image(const plovern_core::json::Json& value) {
  return plovern_core::json::from_value<std::vector<models::images::Sent>>(value);
}

Result<std::vector<CheckedImage>> check_sent_images(const std::vector<models::images::Sent>& images) {
  // Tested first, so an overlong list costs no work per image.
  if (images.size() > max_sent_images)
    return std::unexpected(fmt::format("a message carries at most {} images", max_sent_images));
  std::vector<CheckedImage> out;
  out.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto number = i + 1;
    auto type = sniff_image_type(images[i].media_type);
    if (!type)
      return std::unexpected(
          fmt::format("image {} is {}: send a JPEG, PNG, GIF or WebP", number, images[i].media_type));
    // Only the bytes' count is needed: the text is checked and measured, never decoded.
    const auto size = platform::decoded_base64_size(images[i].data);
    if (!size) return std::unexpected(fmt::format("image {} is not valid base64", number));
    // Rounded up, so that 716801 bytes read as 701 KB and not as the permitted 700.
    if (*size > max_sent_image_bytes)
      return std::unexpected(fmt::format("image {} is {} KB; at most {} KB", number, (*size + 1023) / 1024,
                                         max_sent_image_bytes / 1024));
    out.push_back({images[i].data, std::move(*type)});
  }
  return out;
}

}  // namespace plovern_lib::pictures
