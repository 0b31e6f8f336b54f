/*
 * Pins down how arguments choose the role, and how a relay's outcome becomes an exit code and a
 * line on standard error. The relays here are small lambdas, so no socket or running application
 * is needed.
 */
#include "desktop/app/entry.h"
#include "desktop/result.h"

#include <gtest/gtest.h>

namespace plovern_lib {
namespace {

TEST(Entry, ChoosesTheModeFromTheArgumentsAlone) {
  struct Case {
    std::vector<std::string> args;
    Mode mode;
  };
  // The near misses matter most: `--mcp` must match a whole argument, so "--mcp=1" stays desktop,
  // while the extension origin is a case-sensitive prefix, so a leading space or a capital defeats
  // it.
  const Case cases[] = {
      {{"plovern"}, Mode::desktop},
      {{"plovern", "--hidden"}, Mode::desktop},
      {{"plovern", "a", "b", "--mcp"}, Mode::mcp_bridge},
      {{"plovern", "--MCP"}, Mode::desktop},
      {{"plovern", "-mcp"}, Mode::desktop},
      {{"plovern", "--mcp=1"}, Mode::desktop},
      {{"plovern", "chrome-extension://abc/", "--mcp"}, Mode::mcp_bridge},
      {{"plovern", "--mcp", "chrome-extension://abc/"}, Mode::mcp_bridge},
      {{"plovern", "chrome-extension://"}, Mode::chrome_host},
      {{"plovern", "--parent-window=0", "chrome-extension://id/"}, Mode::chrome_host},
      {{"plovern", "Chrome-Extension://id/"}, Mode::desktop},
      {{"plovern", " chrome-extension://id/"}, Mode::desktop},
      {{"--mcp"}, Mode::mcp_bridge},
  };
  // The arguments are printed on failure, since the loop alone wouldn't tell which case broke.
  for (const auto& c : cases) EXPECT_EQ(choose_mode(c.args), c.mode) << ::testing::PrintToString(c.args);
}

TEST(Entry, RelayOutcomeGivesTheExitCodeAndTheErrorLine) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_relay(Mode::mcp_bridge, [] { return Result<void>{}; }), 0);
  // Success must stay silent.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(
      run_relay(Mode::mcp_bridge, [] { return Result<void>(std::unexpected("gone")); }),
      1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "plovern --mcp: gone\n");

  ::testing::internal::CaptureStderr();
  // The same failure under the other mode changes only the prefix.
  EXPECT_EQ(
      run_relay(Mode::chrome_host, [] { return Result<void>(std::unexpected("gone")); }),
      1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "plovern (chrome host): gone\n");
}

}  // namespace
}  // namespace plovern_lib
