#include "desktop/shell/headless_shell.h"

#include <gtest/gtest.h>

#include <thread>

namespace plovern_lib::shell {
namespace {

// What a hand-over posts once the quit was asked is refused rather than
// dropped unrun; what was taken before runs before the loop ends.
TEST(HeadlessShell, TakesNoTaskOnceItsExitIsAsked) {
  HeadlessShell shell;
  std::vector<std::string> ran;
  bool refused = false;
  std::thread asker([&] {
    while (!shell.running()) std::this_thread::yield();
    EXPECT_TRUE(shell.post_unless_ending([&] { ran.push_back("before"); }));
    shell.exit(3);
    refused = !shell.post_unless_ending([&] { ran.push_back("after"); });
  });
  EXPECT_EQ(shell.run({}), 3);
  asker.join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(ran, std::vector<std::string>{"before"});
}

}  // namespace
}  // namespace plovern_lib::shell
