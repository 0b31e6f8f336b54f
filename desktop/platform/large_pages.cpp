#include "desktop/platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace plovern_lib::platform {

void* map_large_block(std::size_t bytes) {
  if (bytes == 0 || bytes % large_page_bytes != 0) return nullptr;
  // Mapped a large page longer, then cut to the aligned part.
  const std::size_t mapped = bytes + large_page_bytes;
  void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + large_page_bytes - 1) & ~(std::uintptr_t{large_page_bytes} - 1);
  const std::size_t head = aligned - start;
  if (head > 0) ::munmap(area, head);
  if (large_page_bytes - head > 0)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), large_page_bytes - head);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without large pages the block is still whole and usable.
  ::madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

void unmap_large_block(void* block, std::size_t bytes) {
  if (block) ::munmap(block, bytes);
}

}  // namespace plovern_lib::platform
