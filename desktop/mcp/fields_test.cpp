/*
 * Checks projection through apply_fields, comparing the structured content and the text beside it
 * with the same expected JSON. Answers that must come back unchanged are compared whole, and the
 * path splitter and the property's description are checked directly.
 */
#include "desktop/mcp/fields.h"

#include <gtest/gtest.h>

#include "desktop/mcp/tool.h"

namespace plovern_lib::mcp {
namespace {

TEST(FieldsProjection, KeepsWhatThePathsName) {
  const Json page = Json::parse(R"({"leads":[{"id":"1","name":"A","tags":[]}],"next":"c","total":3})");
  struct Case {
    std::vector<std::string> fields;
    const char* value;
    const char* expected;
  };
  // A null value stands for the shared page. Fields that split to no path, such as "" and ".",
  // give an empty object, not the whole page. "stage" does not reach into `lead`, because
  // unmatched paths go down into arrays only; `total` stays as a plain top-level value.
  const Case cases[] = {
      {{"name"}, nullptr, R"({"leads":[{"name":"A"}],"next":"c","total":3})"},
      {{"leads.name"}, nullptr, R"({"leads":[{"name":"A"}]})"},
      {{"name", "total"}, nullptr, R"({"leads":[{"name":"A"}],"next":"c","total":3})"},
      {{"leads.name", "total"}, nullptr, R"({"leads":[{"name":"A"}],"total":3})"},
      {{"name", "name"}, nullptr, R"({"leads":[{"name":"A"}],"next":"c","total":3})"},
      {{"", "."}, nullptr, R"({})"},
      {{"..leads..name."}, nullptr, R"({"leads":[{"name":"A"}]})"},
      {{"total", "leads"}, nullptr, R"({"leads":[{"id":"1","name":"A","tags":[]}],"total":3})"},
      {{"next.deeper"}, nullptr, R"({"next":"c"})"},
      {{"stage"}, R"({"lead":{"stage":"warm"},"total":1})", R"({"total":1})"},
      {{"name"}, R"([{"name":"a","x":1},{"y":2}])", R"([{"name":"a"},{}])"},
      {{"name"}, R"("plain")", R"("plain")"},
  };
  for (const auto& c : cases) {
    Json answer = record_result(c.value ? Json::parse(c.value) : page).value();
    Json out = apply_fields(answer, c.fields);
    EXPECT_EQ(plovern_core::json::dump(out["structuredContent"]), c.expected) << c.fields.size();
    ASSERT_EQ(out["content"].size(), 1u);
    EXPECT_EQ(out["content"][0]["text"], c.expected);
    EXPECT_EQ(out["isError"], false);
  }
}

TEST(FieldsProjection, LeavesErrorsAndPlainAnswersAlone) {
  const Json failed = error_result("no such lead");
  EXPECT_EQ(apply_fields(failed, std::vector<std::string>{"name"}), failed);
  // Not an error, but it has no structuredContent, so there is nothing to project.
  const Json plain = {{"content", Json::array({{{"type", "image"}}})}, {"isError", false}};
  EXPECT_EQ(apply_fields(plain, std::vector<std::string>{"name"}), plain);
  const Json some = record_result(Json{{"a", 1}}).value();
  EXPECT_EQ(apply_fields(some, std::nullopt), some);
  EXPECT_EQ(split_field_path("a..b."), (FieldPath{"a", "b"}));
  EXPECT_TRUE(split_field_path("...").empty());
  // Pins the description's length in bytes, so any rewording has to change this number too.
  EXPECT_EQ(fields_property()["description"].get<std::string>().size(), 193u);
}

}  // namespace
}  // namespace plovern_lib::mcp
