/*
 * Pins down which names count as one component and how they join under a folder.
 */
#include "desktop/platform/safe_names.h"

#include <gtest/gtest.h>

#include <string>

namespace plovern_lib::platform {
namespace {

TEST(SafeNames, OneComponentThatStaysInside) {
  for (const char* good : {"a", "c1", "Q3 deck.pdf", "..a", "x..y", "é.txt"}) EXPECT_TRUE(is_safe_segment(good)) << good;
  // The explicit length 3 keeps the NUL and the b after it; without it the view would end at "a"
  // and pass.
  for (std::string_view bad : {std::string_view(""), std::string_view("."), std::string_view(".."),
                               std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a\0b", 3),
                               std::string_view("a\nb"), std::string_view("\x7f")})
    EXPECT_FALSE(is_safe_segment(bad)) << bad;
  EXPECT_EQ(join_inside("/k/chats", {"c1", "m1", "a.txt"}), std::filesystem::path("/k/chats/c1/m1/a.txt"));
  EXPECT_EQ(join_inside("/k/chats/", {"c1"}), std::filesystem::path("/k/chats/c1"));
  EXPECT_FALSE(join_inside("/k/chats", {"c1", "..", "a"}));
  // Appending an absolute path replaces the folder, so the slash must get it refused.
  EXPECT_FALSE(join_inside("/k/chats", {"/etc"}));
}

}  // namespace
}  // namespace plovern_lib::platform
