#include "desktop/shell/window_state.h"

#include <gtest/gtest.h>

#include "desktop/test_folder.h"

namespace plovern_lib::shell {
namespace {

TEST(WindowState, SavesAndReadsEveryWindowByLabel) {
  testing::TestFolder folder;
  WindowStates states;
  states["main"] = WindowState{.width = 1300, .height = 900, .x = 10, .y = -5, .prev_x = 1, .prev_y = 2,
                               .maximized = true, .visible = true, .decorated = true, .fullscreen = false};
  auto path = folder.path() / ".window-state.json";
  ASSERT_TRUE(save_window_states(path, states));
  EXPECT_EQ(load_window_states(path), states);
  auto text = write_window_states(states);
  for (const char* key : {"width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated",
                          "fullscreen"})
    EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
}

TEST(WindowState, UnreadableTextGivesNothingAndBadEntriesAreSkipped) {
  EXPECT_TRUE(read_window_states("").empty());
  EXPECT_TRUE(read_window_states("[1,2]").empty());
  EXPECT_TRUE(read_window_states("{\"main\":").empty());
  auto states = read_window_states(R"({"main":{"width":800,"height":600,"x":1,"y":2},"bad":{"width":"x"}})");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states["main"].width, 800u);
  EXPECT_TRUE(states["main"].decorated);
  EXPECT_TRUE(load_window_states("/nonexistent/.window-state.json").empty());
}

}  // namespace
}  // namespace plovern_lib::shell
