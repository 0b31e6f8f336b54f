/*
 * Serves ranged reads of an asset's file from shared cached blocks. A read goes through
 * scheme::read_file_range, which is given one reader for direct requests and one over
 * fetch_blocks; the latter finds a slot for each index, claims and requests those nobody is
 * fetching, then waits for the rest. The cache's lock guards the slot table and its eviction
 * order, each slot's own lock its block and fetching flag. Every claim must end in settle, or
 * readers waiting on that slot stay blocked.
 */
#include "desktop/state/blocks.h"

#include "desktop/remote/assets.h"
#include "desktop/scheme/cloud_reads.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

namespace {

using scheme::SharedBlock;

// Finds or adds the key's slot, evicting in order of insertion: a hit does not move its key. With
// a limit of 96, the 97th new key drops the first. Readers holding an evicted slot keep it alive
// through their pointer.
std::shared_ptr<BlockSlot> slot_for(BlockCache& cache, BlockCache::Key key) {
  std::lock_guard lock(cache.lock);
  auto& slot = cache.slots[key];
  if (slot) return slot;
  slot = std::make_shared<BlockSlot>();
  auto kept = slot;
  cache.order.push_back(std::move(key));
  while (cache.order.size() > BlockCache::limit) {
    cache.slots.erase(cache.order.front());
    cache.order.pop_front();
  }
  return kept;
}

// Ends a fetch of the slot: fills it when the block came, and wakes those
// waiting either way.
void settle(BlockSlot& slot, SharedBlock block) {
  {
    std::lock_guard lock(slot.lock);
    if (block) slot.block = std::move(block);
    // Not fetching and still without a block means free to claim, so a failed fetch can be
    // retried.
    slot.fetching = false;
  }
  slot.changed.notify_all();
}

std::string stopped_sentence() {
  return cloud::stopped_error().text;
}

}  // namespace

Result<std::vector<SharedBlock>> fetch_blocks(BlockCache& cache, const cloud::OrgSession& session,
                                              std::string_view asset_id, std::span<const std::uint64_t> indexes,
                                              std::stop_token stop) {
  std::vector<std::shared_ptr<BlockSlot>> slots;
  slots.reserve(indexes.size());
  for (const auto index : indexes) slots.push_back(slot_for(cache, {session.org, std::string(asset_id), index}));

  std::vector<SharedBlock> got(indexes.size());
  for (;;) {
    std::vector<std::size_t> mine;
    std::optional<std::size_t> busy;
    // Claims every free slot before waiting on any, so no reader waits while holding a claim and
    // two readers cannot block each other. If another reader is fetching block 1 and this one
    // wants 1 and 2, it claims 2, fetches it, and only then waits for 1. An index given twice is
    // claimed once and picked up for its second place on the next pass.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (got[i]) continue;
      std::lock_guard lock(slots[i]->lock);
      if (slots[i]->block) {
        got[i] = slots[i]->block;
      } else if (!slots[i]->fetching) {
        slots[i]->fetching = true;
        mine.push_back(i);
      } else if (!busy) {
        busy = i;
      }
    }
    if (!mine.empty()) {
      std::vector<std::string> ranges;
      ranges.reserve(mine.size());
      for (const auto i : mine) ranges.push_back(scheme::block_range_header(indexes[i]));
      std::vector<bool> settled(mine.size(), false);
      std::optional<std::string> failure;
      remote::assets::fetch_asset_file_parts(
          session, asset_id, ranges,
          [&](std::size_t k, Result<cloud::CloudFile> file) {
            // k counts within the requested ranges, i within indexes: with mine holding 0, 2 and
            // 5, k = 1 means i = 2.
            const std::size_t i = mine[k];
            Result<scheme::FileBlock> block = file ? scheme::read_block_answer(
                                                         indexes[i], scheme::from_cloud_file(std::move(*file)))
                                                   : Result<scheme::FileBlock>(std::unexpect, file.error());
            // Keeps the sweep below off this slot: once settled it may already be claimed by
            // another reader, whose flag the sweep would clear.
            settled[k] = true;
            if (!block) {
              settle(*slots[i], nullptr);
              failure = std::move(block.error());
              return false;
            }
            // A body grown piece by piece may hold twice its size: a kept
            // block holds its bytes only.
            block->bytes.shrink_to_fit();
            got[i] = std::make_shared<const scheme::FileBlock>(std::move(*block));
            settle(*slots[i], got[i]);
            return true;
          },
          stop);
      // Those abandoned or stopped are free for the next reader to fetch.
      for (std::size_t k = 0; k < mine.size(); ++k)
        if (!settled[k]) settle(*slots[mine[k]], nullptr);
      // Checked before the stop, so a real failure is the one reported. Blocks that did arrive
      // stay in their slots.
      if (failure) return std::unexpected(std::move(*failure));
      if (stop.stop_requested()) return std::unexpected(stopped_sentence());
      continue;
    }
    if (!busy) return got;
    // Another reader fetches this one: take its block, or fetch in turn.
    BlockSlot& slot = *slots[*busy];
    std::unique_lock lock(slot.lock);
    // False only when stopped with the fetch still running. If that fetch failed, the slot has no
    // block and the next pass claims it here.
    if (!slot.changed.wait(lock, stop, [&] { return !slot.fetching; }))
      return std::unexpected(stopped_sentence());
  }
}

Result<SharedBlock> fetch_block(BlockCache& cache, const cloud::OrgSession& session, std::string_view asset_id,
                                std::uint64_t index, std::stop_token stop) {
  const std::uint64_t one[] = {index};
  auto blocks = fetch_blocks(cache, session, asset_id, one, stop);
  if (!blocks) return std::unexpected(std::move(blocks.error()));
  // A successful answer has one block for each index, so front exists.
  return std::move(blocks->front());
}

Result<scheme::FetchedFile> download_in_blocks(BlockCache& cache, const cloud::OrgSession& session,
                                               std::string_view asset_id, std::optional<std::string_view> range,
                                               std::stop_token stop) {
  // Both readers capture this call's arguments by reference and must not outlive it.
  scheme::FileReader whole = [&](std::optional<std::string_view> asked) -> Result<scheme::FetchedFile> {
    auto file = remote::assets::fetch_asset_file_part(session, asset_id, asked, stop);
    if (!file) return std::unexpected(std::move(file.error()));
    return scheme::from_cloud_file(std::move(*file));
  };
  scheme::BlockReader blocks = [&](std::span<const std::uint64_t> indexes) {
    return fetch_blocks(cache, session, asset_id, indexes, stop);
  };
  return scheme::read_file_range(range, whole, blocks);
}

}  // namespace plovern_lib::state
