#pragma once

// For tests: one row of a reading table, and the check that runs it. The
// message is compared without the " at line L column C" of text readers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_core::json::cases {

struct Case {
  const char* name;
  const char* text;
  const char* error;  // "" when the text reads
};

inline std::string without_position(const std::string& message) { return message.substr(0, message.find(" at line")); }

template <class T>
void run(const Case& c) {
  SCOPED_TRACE(c.name);
  const auto r = from_text<T>(c.text);
  if (std::string_view(c.error).empty()) {
    EXPECT_TRUE(r) << r.error();
  } else {
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(without_position(r.error()), c.error);
  }
}

template <class T, std::size_t N>
void run_all(const Case (&table)[N]) {
  for (const auto& c : table) run<T>(c);
}

// Compares as JSON values, whatever the order of keys.
inline ::testing::AssertionResult same_schema(const Json& made, std::string_view golden) {
  const auto a = nlohmann::json::parse(made.dump());
  const auto b = nlohmann::json::parse(golden);
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "made:\n"
                                       << a.dump(2) << "\ndiff (made -> golden):\n"
                                       << nlohmann::json::diff(a, b).dump(2);
}

}  // namespace plovern_core::json::cases
