// Tests of what only a development build does: take the stand-ins' addresses
// and the runtime folder from the environment, and fetch from 127.0.0.1. A
// release build ignores the first (a test would reach the maker's server and
// the user's own runtime folder) and refuses the second, so there such a test
// is skipped, saying why, rather than run against the real world.
#pragma once

#include <gtest/gtest.h>

#include "plovern/build_settings.h"

// At the start of a test body.
#define PLOVERN_NEEDS_DEV_BUILD(why)                                                           \
  do {                                                                                         \
    if constexpr (!plovern_lib::build::dev_build) GTEST_SKIP() << "needs a development build: " why; \
  } while (false)

namespace plovern_testing {

// A fixture whose every test needs a development build.
class DevBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLOVERN_NEEDS_DEV_BUILD("it gives the application the stand-ins' addresses and its runtime folder "
                            "through the environment");
  }
};

}  // namespace plovern_testing
