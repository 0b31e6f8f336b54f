#include "desktop/platform/filled_blocks.h"

#include <sys/mman.h>

namespace plovern_lib::platform {

void* map_filled_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void unmap_filled_block(void* block, std::size_t bytes) {
  if (block) ::munmap(block, bytes);
}

}  // namespace plovern_lib::platform
