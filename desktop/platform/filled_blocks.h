#pragma once

// Memory for a large arena that is filled at once and goes at once: mapped
// with every page of it made present in one call, where touching a fresh
// block would take a fault of the kernel every 4 KiB (tens of thousands for
// one large page's tree). Blocks of 2 MiB and more are asked for in huge
// pages where the system gives them.

#include <cstddef>

namespace plovern_lib::platform {

// A block of `bytes`, its pages present, or nullptr when the system has no
// memory to give.
void* map_filled_block(std::size_t bytes);
void unmap_filled_block(void* block, std::size_t bytes);

}  // namespace plovern_lib::platform
