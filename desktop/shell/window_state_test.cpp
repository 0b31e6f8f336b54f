/*
 * Checks the window-state file from both ends: what is saved comes back equal, and damaged text or
 * unsuitable files come back as no state instead of an error. The placement rules are run through
 * a table of sizes and positions against two monitors. Cases that need files make them in a test
 * folder.
 */
#include "desktop/shell/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "desktop/platform/files.h"
#include "testing/test_folder.h"

namespace plovern_lib::shell {
namespace {

// The values differ from the defaults where possible, so a field lost on the way would show in the
// comparison; y is negative to cover signed coordinates.
TEST(WindowState, SavesAndReadsEveryWindowByLabel) {
  testing::TestFolder folder;
  WindowStates states;
  states["main"] = WindowState{.width = 1300,
                               .height = 900,
                               .x = 10,
                               .y = -5,
                               .prev_x = 1,
                               .prev_y = 2,
                               .maximized = true,
                               .visible = true,
                               .decorated = true,
                               .fullscreen = false};
  auto path = folder.path() / ".window-state.json";
  ASSERT_TRUE(save_window_states(path, states));
  EXPECT_EQ(load_window_states(path), states);
  auto text = write_window_states(states);
  // Pins the key names in the text: a renamed key would still survive the round trip above, but
  // could not read files saved earlier.
  for (const char* key :
       {"width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"})
    EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
}

TEST(WindowState, UnreadableTextGivesNothingAndBadEntriesAreSkipped) {
  EXPECT_TRUE(read_window_states("").empty());
  EXPECT_TRUE(read_window_states("[1,2]").empty());
  EXPECT_TRUE(read_window_states("{\"main\":").empty());
  // "main" gives only the four required fields, while "bad" has text for a width and lacks the
  // rest.
  auto states = read_window_states(R"({"main":{"width":800,"height":600,"x":1,"y":2},"bad":{"width":"x"}})");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states["main"].width, 800u);
  // Absent from the text, so this is the field's default, which is true.
  EXPECT_TRUE(states["main"].decorated);
  EXPECT_TRUE(load_window_states("/nonexistent/.window-state.json").empty());
}

TEST(WindowState, SavedSizesAreBoundedAndPositionsOffEveryMonitorDropped) {
  // Side by side, the second from x = 1920 to 3200 and 56 pixels shorter than the first, which
  // leaves an uncovered strip below it.
  const ScreenRect two_monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    std::string name;
    WindowState state;
    int width, height;
    std::optional<std::pair<int, int>> position;
  };
  // The fields left out do not matter here, as placement reads only the size and the corner.
  auto at = [](std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y) {
    return WindowState{.width = w, .height = h, .x = x, .y = y};
  };
  // The edges are chosen to fall just in or out. At x = -700 an 800 wide window reaches 100 and is
  // kept; at 3200 it begins where the second monitor ends, and at y = 1080 where the first ends,
  // so both are dropped. At (1920, 1030) it touches the first monitor's right side and lies below
  // the second's bottom at 1024.
  const Case cases[] = {
      {"as saved", at(1300, 900, 10, 20), 1300, 900, std::pair{10, 20}},
      {"on the second monitor", at(800, 600, 2000, 100), 800, 600, std::pair{2000, 100}},
      {"partly off the left edge", at(800, 600, -700, 0), 800, 600, std::pair{-700, 0}},
      {"widest saved", at(4294967295u, 4294967295u, 0, 0), 32767, 32767, std::pair{0, 0}},
      {"below the least size", at(100, 0, 0, 0), 720, 480, std::pair{0, 0}},
      {"right of every monitor", at(800, 600, 3200, 0), 800, 600, std::nullopt},
      {"below every monitor", at(800, 600, 0, 1080), 800, 600, std::nullopt},
      {"far off", at(800, 600, -2147483647 - 1, 2147483647), 800, 600, std::nullopt},
      {"beyond what X takes", at(800, 600, 40000, 0), 800, 600, std::nullopt},
      {"under the second monitor", at(800, 600, 1920, 1030), 800, 600, std::nullopt},
  };
  for (const auto& c : cases) {
    // 720 by 480 is the least size, which the saved 100 by 0 is raised to.
    auto placement = restored_placement(c.state, 720, 480, two_monitors);
    EXPECT_EQ(placement.width, c.width) << c.name;
    EXPECT_EQ(placement.height, c.height) << c.name;
    EXPECT_EQ(placement.position, c.position) << c.name;
  }
  // With no monitor known, the window manager places the window.
  EXPECT_FALSE(restored_placement(at(800, 600, 0, 0), 720, 480, {}).position);
}

// A plain read could wait on the FIFO for a writer or go on without end on the zero device, so
// this test also shows that loading returns.
TEST(WindowState, SpecialAndOversizedFilesReadAsNoState) {
  testing::TestFolder folder;
  const auto good = R"({"main":{"width":800,"height":600,"x":1,"y":2}})";
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    bool read;
  };
  // The last case is valid JSON followed by as many spaces as the cap allows bytes, so its size
  // alone is what rules it out.
  const Case cases[] = {
      {"a state", [&](const auto& p) { std::ofstream(p) << good; }, true},
      {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"a link to the zero device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       false},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, false},
      {"past the cap",
       [&](const auto& p) { std::ofstream(p) << good << std::string(platform::start_file_cap, ' '); }, false},
  };
  for (const auto& c : cases) {
    const auto path = folder.path() / (c.name + ".json");
    c.make(path);
    EXPECT_EQ(load_window_states(path).size(), c.read ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace plovern_lib::shell
