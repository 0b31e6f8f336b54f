#pragma once

// Memory for a large arena that lives a moment and goes at once: mapped
// whole, aligned to the processor's large pages and asked to be backed by
// them, so that filling it takes one fault per 2 MiB rather than one per
// 4 KiB. Where the system gives no large pages it is ordinary memory.

#include <cstddef>

namespace plovern_lib::platform {

// The size large blocks come in; a block's start is aligned to it.
inline constexpr std::size_t large_page_bytes = std::size_t{2} << 20;

// A block of `bytes` (a multiple of large_page_bytes), or nullptr when the
// system has no memory to map.
void* map_large_block(std::size_t bytes);
void unmap_large_block(void* block, std::size_t bytes);

}  // namespace plovern_lib::platform
