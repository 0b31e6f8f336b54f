#pragma once

// Ranged reads of an asset's file out of 1 MiB blocks: each block fetched
// once for every reader that needs it, the latest 96 kept in the state's
// cache, all the blocks a range still needs requested together on the
// fan-out (at most 8 in flight).

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/scheme/asset_range.h"
#include "desktop/scheme/fetched_file.h"

namespace plovern_lib {
struct BlockCache;
}

namespace plovern_lib::state {

// Block `index` of the asset's file, from the cache or fetched.
Result<scheme::SharedBlock> fetch_block(BlockCache& cache, const cloud::OrgSession& session,
                                        std::string_view asset_id, std::uint64_t index,
                                        std::stop_token stop = {});

// The given blocks in their order: those cached taken, those another reader
// is fetching waited for, the rest requested together. The first failure
// answers; the requests still out are abandoned.
Result<std::vector<scheme::SharedBlock>> fetch_blocks(BlockCache& cache, const cloud::OrgSession& session,
                                                      std::string_view asset_id,
                                                      std::span<const std::uint64_t> indexes,
                                                      std::stop_token stop = {});

// The answer to the window's Range header (none: the whole file, by blocks;
// a range not taken apart: passed on unchanged).
Result<scheme::FetchedFile> download_in_blocks(BlockCache& cache, const cloud::OrgSession& session,
                                               std::string_view asset_id,
                                               std::optional<std::string_view> range,
                                               std::stop_token stop = {});

}  // namespace plovern_lib::state
