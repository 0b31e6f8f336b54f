#pragma once

// Checks made in a process of their own, a threadsafe death test's child,
// for what is set once per process (the process-wide log) whatever the tests
// before them in this one did. The child records a failed check but prints
// none: each is said on its standard error, which the test shows when the
// child's exit code says one failed. For tests only.
//
//   GTEST_FLAG_SET(death_test_style, "threadsafe");
//   EXPECT_EXIT(std::_Exit(failures_said(checks)), ::testing::ExitedWithCode(0), "");

#include <gtest/gtest.h>

#include <cstdio>

namespace plovern_lib::testing {

// Makes the checks, then says each failure of the test so far: 0 when none.
template <typename Checks>
int failures_said(Checks&& checks) {
  checks();
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result.total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result.GetTestPartResult(i);
    if (!part.failed()) continue;
    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                 part.message());
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace plovern_lib::testing
