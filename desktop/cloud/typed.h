#pragma once

// Small readers that belong to the answers of the areas' typed requests.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::cloud {

// The answer of the requests that fetch a kept body: its bytes in base64.
struct Data {
  std::string data;
};

// A plain file name: not empty, not beginning with ".", holding no "/", ":"
// or "\", and equal to its own last path part.
bool check_plain_file_name(std::string_view name);

// The kept links, in order, whose page has no local copy under
// folder/"links" yet; a link whose `file` is not a plain name is left out.
template <class Link>
std::vector<const Link*> links_missing_pages(const std::vector<Link>& links, const std::filesystem::path& folder) {
  std::vector<const Link*> out;
  for (const auto& link : links) {
    if (!check_plain_file_name(link.file)) continue;
    std::error_code ec;
    (void)std::filesystem::symlink_status(folder / "links" / link.file, ec);
    if (ec) out.push_back(&link);
  }
  return out;
}

}  // namespace plovern_lib::cloud

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::Data> = record<plovern_lib::cloud::Data>(
    "plovern_lib::cloud::Data", json::open, "A kept body.",
    field("data", &plovern_lib::cloud::Data::data, json::required, "The body's bytes in base64."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Data);
}  // namespace plovern_core::json
