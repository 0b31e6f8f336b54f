#pragma once

// The organisation's publications at the server: one read whole, the POSTs,
// PUT and DELETEs that answer one, and the reads a limits check needs.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "publications/publications.h"

namespace plovern_lib::remote::publications {

using plovern_core::publications::Publication;

// GET /publications/{id}: the publication, none when the server has none
// with that id (or the id cannot be one: nothing is sent), or the sentence.
Result<std::optional<Publication>> fetch_publication(const cloud::OrgSession& session, std::string_view id,
                                                     std::stop_token stop = {});
// POST area_path with the body, read back as the publication it changed or
// made; every failure as its sentence (a 401 forgets).
Result<Publication> post_publication_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop = {});
// PUT or DELETE of area_path, read as the publication; the error kept whole
// so that the caller can word a 404.
std::expected<Publication, cloud::CloudError> request_publication(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// "/publications/{id}" and what lies under it ("/media", "/schedule", …);
// none for an id that cannot be a path segment.
std::optional<std::string> publication_path(std::string_view id, std::string_view under = {});
// "/publications/{id}/media/{mediaId}"
std::optional<std::string> medium_path(std::string_view id, std::string_view media_id);

// What a limits check reads: the publication named (when one is) and the
// library files named (when a list is given), in the list's order, an id
// given twice read twice.
struct CheckReads {
  std::optional<Publication> publication;
  std::vector<plovern_core::assets::Asset> assets;
};
inline constexpr std::string_view no_publication =
    "there is no such publication: list_publications gives the org's";
inline constexpr std::string_view no_asset = "there is no such asset: list_assets gives the library's";
// All the reads at once on the fan-out, at most 8 in flight; the first to
// fail answers and the rest are stopped. A 404 is `no_publication` or
// `no_asset`.
Result<CheckReads> read_for_check(const cloud::OrgSession& session,
                                  const std::optional<std::string>& publication_id,
                                  const std::optional<std::vector<std::string>>& asset_ids,
                                  std::stop_token stop = {});

}  // namespace plovern_lib::remote::publications
