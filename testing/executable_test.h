// The tests of the real executable: CTest runs them with PLOVERN_EXECUTABLE
// naming it, and each is skipped where it is not set (the test binary run
// alone).
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace plovern_testing {

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!exe || !*exe) GTEST_SKIP() << "PLOVERN_EXECUTABLE is not set";
    // A child or peer gone is a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
  }
  const char* exe = std::getenv("PLOVERN_EXECUTABLE");
};

}  // namespace plovern_testing
