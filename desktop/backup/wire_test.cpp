#include "desktop/backup/wire.h"

#include <gtest/gtest.h>

#include "json/record.h"

namespace plovern_lib::backup {
namespace {

using plovern_core::json::from_text;

TEST(MoveAnswers, ReadObjectsOrArraysAndSkipUnknownKeys) {
  auto import = from_text<Import>(
      R"( {"id":"imp 1","x":true,"tables":[{"name":"activity-tags","last":"a:t","sent":-4},["files","b.md",2]]} )");
  ASSERT_TRUE(import) << import.error();
  EXPECT_EQ(*import, (Import{"imp 1", {{MovedTable::activity_tags, "a:t", -4}, {MovedTable::files, "b.md", 2}}}));
  auto landing = from_text<Landing>(R"([3,[{"id":"r1","reason":"gone","more":1}]])");
  ASSERT_TRUE(landing) << landing.error();
  EXPECT_EQ(*landing, (Landing{3, {{"r1", "gone"}}}));
  auto missing = from_text<Missing>(R"({"missing":["b","a"]})");
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(missing->missing, (std::vector<std::string>{"b", "a"}));
}

TEST(MoveAnswers, RefuseWhatTheMoveCannotUse) {
  EXPECT_FALSE(from_text<Import>(R"({"id":"i","tables":[{"name":"Leads","last":"","sent":0}]})"));
  EXPECT_FALSE(from_text<Import>(R"({"id":"i","tables":[{"name":"activity_tags","last":"","sent":0}]})"));
  EXPECT_FALSE(from_text<Import>(R"({"id":"i","tables":[{"name":"leads","last":""}]})"));
  EXPECT_FALSE(from_text<Import>(R"({"id":"i"})"));
  EXPECT_FALSE(from_text<Landing>(R"({"merged":1})"));
  EXPECT_FALSE(from_text<Landing>(R"({"merged":-1,"skipped":[]})"));
  EXPECT_FALSE(from_text<Missing>(R"({})"));
  EXPECT_FALSE(from_text<Missing>(R"({"missing":[1]})"));
}

}  // namespace
}  // namespace plovern_lib::backup
