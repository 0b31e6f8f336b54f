/*
 * Checks that ids refuse an empty text, stay plain strings in JSON and show both rules in their
 * schema.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ids/ids.h"
#include "json/record.h"
#include "json/testing_support.h"

namespace plovern_core::ids {
namespace {
using json::from_text;
using json::Json;
using namespace json::testing_support;

TEST(Identifiers, NeverEmpty) {
  // Errors from text carry the place, here the second of the two quotes, whereas errors from a
  // parsed value carry none.
  EXPECT_EQ(text_error<LeadId>(R"("")"), "an id is never empty at line 1 column 2");
  EXPECT_EQ(value_error<UserId>(R"("")"), "an id is never empty");
  EXPECT_EQ(value_error<VisitId>("3"), "invalid type: integer `3`, expected a string");
  // Blanks are kept as they are.
  EXPECT_EQ(from_text<LeadId>(R"(" ")")->value, " ");
  // One empty id fails the whole list, and the error does not name its index.
  EXPECT_EQ(value_error<std::vector<LeadId>>(R"(["a",""])"), "an id is never empty");
  EXPECT_EQ(json::to_text(std::vector<LeadId>{{"a"}, {"b"}}), R"(["a","b"])");
}

TEST(Identifiers, Schema) {
  const Json schema = *json::root_schema<std::vector<LeadId>>();
  EXPECT_EQ(schema["items"], Json::parse(R"({"$ref":"#/$defs/plovern_core::ids::LeadId"})"));
  EXPECT_EQ(schema["$defs"]["plovern_core::ids::LeadId"], Json::parse(R"({"type":"string","minLength":1})"));
}

}  // namespace
}  // namespace plovern_core::ids
