// Golden forms of the strategy records and the reading messages of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.h"
#include "strategy/member.h"
#include "strategy/org.h"
#include "strategy/versions.h"

namespace plovern_core::strategy {
namespace {
using json::Json;

constexpr const char* empty_style =
    R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,)"
    R"("mentions":null,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})";
constexpr const char* empty_voice =
    R"({"traits":[],"tone":{"serious":null,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})";

std::string empty_strategy_text() {
  return std::string(R"({"positioning":{"oneLiner":null,"category":null,"alternatives":[],"differentiators":[]},)") +
         R"("audiences":[],"messaging":{"valueProposition":null,"messages":[]},"pillars":[],"voice":)" +
         empty_voice + R"(,"style":)" + empty_style +
         R"(,"examples":[],"goals":[],"channels":[],"designSystem":[]})";
}

std::string empty_member_text() {
  return std::string(R"({"role":null,"expertise":[],"facts":[],"goals":[],"orgPillars":[],"pillars":[],"voice":)") +
         empty_voice + R"(,"style":)" + empty_style + R"(,"examples":[],"instructions":null})";
}

TEST(StrategyGolden, EmptyStrategyWritesEveryKey) {
  EXPECT_EQ(json::to_text(org::Strategy{}), empty_strategy_text());
  EXPECT_EQ(json::to_text(member::MemberStrategy{}), empty_member_text());
}

}  // namespace
}  // namespace plovern_core::strategy
