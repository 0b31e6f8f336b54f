#include "desktop/platform/filled_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plovern_lib::platform {
namespace {

// A block is whole and writable to its last byte; no size, or more than the
// system can map, gives none.
TEST(FilledBlocks, ABlockIsWholeAndWritable) {
  const std::size_t bytes = (std::size_t{4} << 20) + 100;
  auto* block = static_cast<unsigned char*>(map_filled_block(bytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[bytes - 1], 0);
  std::memset(block, 0xA5, bytes);
  EXPECT_EQ(block[bytes - 1], 0xA5);
  unmap_filled_block(block, bytes);

  EXPECT_EQ(map_filled_block(0), nullptr);
  EXPECT_EQ(map_filled_block(std::size_t{1} << 62), nullptr);
}

}  // namespace
}  // namespace plovern_lib::platform
