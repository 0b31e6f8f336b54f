#include "desktop/platform/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace plovern_lib::platform {
namespace {

// A block starts on a large page's edge and every byte of it can be written
// and read back; a size that is no whole number of large pages, or more
// than the system can map, gives none.
TEST(LargePages, ABlockIsAlignedWholeAndWritable) {
  const std::size_t bytes = 2 * large_page_bytes;
  void* block = map_large_block(bytes);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % large_page_bytes, 0u);
  auto* bytes_of = static_cast<unsigned char*>(block);
  std::memset(bytes_of, 0xA5, bytes);
  EXPECT_EQ(bytes_of[0], 0xA5);
  EXPECT_EQ(bytes_of[bytes - 1], 0xA5);
  unmap_large_block(block, bytes);

  EXPECT_EQ(map_large_block(0), nullptr);
  EXPECT_EQ(map_large_block(large_page_bytes + 4096), nullptr);
  EXPECT_EQ(map_large_block(std::size_t{1} << 62), nullptr);
}

}  // namespace
}  // namespace plovern_lib::platform
