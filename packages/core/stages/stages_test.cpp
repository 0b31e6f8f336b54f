#include <gtest/gtest.h>

#include "engagements/content.h"
#include "json/record.h"
#include "proposals/action.h"
#include "settings/importance.h"
#include "stages/connection.h"
#include "stages/mark.h"
#include "stages/reason.h"
#include "stages/rule.h"
#include "stages/stage.h"

namespace plovern_core {
namespace {
using json::from_text;
using json::from_value;
using json::Json;

TEST(Smoke, Rule) {
  auto r = from_text<stages::rule::StageRule>(
      R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, stages::rule::StageRule::DEFAULT);
  auto reason = from_text<stages::reason::Reason>(R"({ "rule": "invitation-pending", "since": 1793000000000 })");
  ASSERT_TRUE(reason) << reason.error();
  EXPECT_EQ(json::to_text(*reason), R"({"rule":"invitation-pending","since":1793000000000})");
  auto c = from_text<engagements::Content>(R"({ "part": "repost", "text": "x" })");
  ASSERT_TRUE(c) << c.error();
  std::cout << json::root_schema<stages::reason::Reason>()->dump(2) << "\n";
  std::cout << json::output_schema<settings::ImportanceLevels>()->dump(2) << "\n";
}
}  // namespace
}  // namespace plovern_core
