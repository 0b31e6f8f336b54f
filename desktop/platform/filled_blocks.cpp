#include "desktop/platform/filled_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plovern_lib::platform {

namespace {

// The size of a transparent huge page on x86-64 and arm64 with 4 KiB pages.
constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

void* mapped(std::size_t bytes, int flags) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* map_filled_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes < huge_page_bytes || bytes > SIZE_MAX / 2) return mapped(bytes, MAP_POPULATE);
  // A block of huge pages takes one fault, one page to zero and one entry
  // to drop per 2 MiB instead of per 4 KiB: for a tree of hundreds of
  // megabytes that is most of the kernel's share of the work. Huge pages
  // need their alignment, so the block is cut out of a larger mapping.
  // The mapping ends on a page, so that what follows the block can go.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t span = (bytes + page - 1) / page * page;
  auto* const wide = static_cast<char*>(mapped(span + huge_page_bytes, 0));
  if (!wide) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(wide);
  const std::size_t before = (huge_page_bytes - at % huge_page_bytes) % huge_page_bytes;
  char* const block = wide + before;
  if (before > 0) ::munmap(wide, before);
  ::munmap(block + span, huge_page_bytes - before);  // never empty: `before` is under a huge page
  // Both are advice: a kernel without huge pages, or without the populating
  // call (before Linux 5.14), gives the block its pages as it is touched.
  (void)::madvise(block, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  if (::madvise(block, bytes, MADV_POPULATE_WRITE) != 0) {
    // Too little memory to fill it now: better no block than one that
    // fails on its first touch later.
    if (errno == ENOMEM) {
      ::munmap(block, bytes);
      return nullptr;
    }
  }
#endif
  return block;
}

void unmap_filled_block(void* block, std::size_t bytes) {
  if (block) ::munmap(block, bytes);
}

}  // namespace plovern_lib::platform
