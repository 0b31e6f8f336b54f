#include "desktop/fetch/images.h"

#include <optional>

#include "desktop/fetch/outbound.h"
#include "desktop/platform/base64.h"

namespace plovern_lib::fetch {
namespace {

bool token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '_';
}

// "image/png" of "Image/PNG; charset=x"; none when it is not an image type.
std::optional<std::string> image_media_type(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string type = header->substr(0, header->find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
  for (auto& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  constexpr std::string_view prefix = "image/";
  if (!type.starts_with(prefix) || type.size() == prefix.size()) return std::nullopt;
  for (std::size_t i = prefix.size(); i < type.size(); ++i)
    if (!token_char(type[i])) return std::nullopt;
  return type;
}

}  // namespace

std::vector<std::string> pick_image_addresses(const plovern_core::media::Media& media, std::size_t limit) {
  std::vector<std::string> addresses;
  for (const auto& image : media.images) {
    if (addresses.size() >= limit) return addresses;
    addresses.push_back(image.url);
  }
  if (addresses.size() < limit && media.card && media.card->image) addresses.push_back(*media.card->image);
  return addresses;
}

std::vector<agent::Image> fetch_images(cloud::HttpClient& http, const std::vector<std::string>& addresses,
                                       std::stop_token stop, bool allow_loopback) {
  std::vector<agent::Image> images;
  for (const auto& address : addresses) {
    if (stop.stop_requested()) break;
    OutboundRequest request{address, max_image_bytes, std::chrono::seconds(30), allow_loopback};
    auto answer = fetch_outbound(http, request, stop);
    if (!answer) continue;
    std::optional<std::string> header;
    for (const auto& [name, value] : answer->headers)
      if (cloud::ascii_iequals(name, "content-type")) header = value;
    auto type = image_media_type(header);
    if (!type) continue;
    images.push_back({platform::encode_base64(answer->body), std::move(*type)});
  }
  return images;
}

}  // namespace plovern_lib::fetch
