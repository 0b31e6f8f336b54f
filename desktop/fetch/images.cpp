/*
 * Picks picture addresses out of a post's media and downloads them one after another into base64
 * images. A picture must pass a check of its declared type and then one of its bytes, and one that
 * fails is dropped without a trace in the result.
 */
#include "desktop/fetch/images.h"

#include <optional>

#include "desktop/fetch/outbound.h"
#include "desktop/pictures/image_type.h"
#include "desktop/platform/base64.h"

namespace plovern_lib::fetch {
namespace {

// Visible ASCII and tabs only: anything else in a header is not trusted.
bool visible_ascii(std::string_view text) {
  // Space (0x20) to tilde (0x7e) pass. DEL (0x7f) and the bytes of an accented UTF-8 letter do
  // not.
  for (unsigned char c : text)
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  return true;
}

// The header only admits the picture; the bytes name its type. JPEG bytes declared as `text/html`
// are dropped, though the bytes alone would pass.
std::optional<std::string> kept_type(const OutboundAnswer& answer) {
  auto header = cloud::find_header(answer.headers, "content-type");
  if (!header || !visible_ascii(*header) || !pictures::sniff_image_type(*header)) return std::nullopt;
  return pictures::image_type_of_bytes(answer.body);
}

}  // namespace

std::vector<std::string> picture_addresses(const plovern_core::media::Media& media, std::size_t limit) {
  std::vector<std::string> addresses;
  for (const auto& image : media.images) {
    // Checked before each push, so a limit of 0 yields nothing. A full list returns here and never
    // reaches the card.
    if (addresses.size() >= limit) return addresses;
    addresses.push_back(image.url);
  }
  if (addresses.size() < limit && media.card && media.card->image) addresses.push_back(*media.card->image);
  return addresses;
}

std::vector<models::Image> fetch_post_images(cloud::HttpClient& http,
                                            const std::vector<std::string>& addresses, std::stop_token stop,
                                            bool allow_loopback, std::chrono::milliseconds timeout) {
  std::vector<models::Image> images;
  for (const auto& address : addresses) {
    // Pictures fetched before the stop are still returned.
    if (stop.stop_requested()) break;
    // Each picture gets the whole time-out afresh, so three slow addresses may take three times as
    // long.
    OutboundRequest request{address, max_image_bytes, timeout, allow_loopback};
    auto answer = fetch_outbound(http, request, stop);
    if (!answer) continue;
    auto type = kept_type(*answer);
    if (!type) continue;
    images.push_back({platform::encode_base64(answer->body), std::move(*type)});
  }
  return images;
}

}  // namespace plovern_lib::fetch
