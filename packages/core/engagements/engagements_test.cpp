/*
 * Checks how engagement contents, reactions, proposal actions and importance levels are read from
 * JSON, written back and described by schemas. `value_error` and `text_error` fetch the message of
 * a refused input, the latter with its position at the end. Expected messages are spelled out in
 * full, so adding or reordering an enum's values or a record's fields changes strings here.
 */
#include <gtest/gtest.h>

#include "engagements/content.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "proposals/action.h"
#include "settings/importance.h"

namespace plovern_core {
namespace {
using engagements::Content;
using engagements::Reaction;
using json::from_text;
using json::Json;
using namespace json::testing_support;
using settings::ImportanceLevels;

TEST(ReactionAndAction, ValuesCompareExactly) {
  EXPECT_EQ(*from_text<Reaction>(R"("insightful")"), Reaction::insightful);
  // Case counts: `Like` isn't `like`, and the message lists the accepted values.
  EXPECT_EQ(value_error<Reaction>(R"("Like")"),
            "unknown variant `Like`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`");
  EXPECT_EQ(value_error<proposals::Action>(R"("share")"),
            "unknown variant `share`, expected one of `none`, `repost`, `comment`");
  EXPECT_EQ(*from_text<proposals::Action>(R"("none")"), proposals::Action::none);
  EXPECT_EQ(unordered(*json::root_schema<Reaction>())["enum"],
            unordered(Json::parse(R"(["like","celebrate","support","love","insightful","funny"])")));
}

TEST(ContentUnion, ReadsAndWrites) {
  // A repost carries nothing, yet the extra `text` is no error, because the union is open. It
  // isn't kept either: writing the value gives the tag alone.
  auto repost = from_text<Content>(R"({ "part": "repost", "text": "x" })");
  ASSERT_TRUE(repost) << repost.error();
  EXPECT_EQ(*repost, Content(engagements::parts::Repost{}));
  EXPECT_EQ(json::to_text(*repost), R"({"part":"repost"})");
  EXPECT_EQ(json::to_text(Content(engagements::parts::React{Reaction::like})), R"({"part":"reaction","reaction":"like"})");
  EXPECT_EQ(json::to_text(Content(engagements::parts::Comment{"Well said!"})), R"({"part":"comment","text":"Well said!"})");
  // The tag may come after the fields it governs, and the unknown `other` is skipped whatever its
  // value.
  EXPECT_EQ(*from_text<Content>(R"({"text":"Hi","part":"comment","other":[1]})"),
            Content(engagements::parts::Comment{"Hi"}));
  const struct {
    const char* input;
    const char* message;
  } refused[] = {
      {R"({ "part": "comment" })", "missing field `text`"},
      {R"({ "reaction": "like" })", "missing field `part`"},
      {R"({ "part": "reaction" })", "missing field `reaction`"},
      {R"({ "part": "reaction", "reaction": "Like" })",
       "unknown variant `Like`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
      {R"({ "part": "share" })", "unknown variant `share`, expected one of `reaction`, `repost`, `comment`"},
  };
  // Each input is read both ways. The wording must be the same, and from text a position follows,
  // of which only the line is fixed here.
  for (const auto& c : refused) {
    EXPECT_EQ(value_error<Content>(c.input), c.message) << c.input;
    EXPECT_TRUE(text_error<Content>(c.input).starts_with(std::string(c.message) + " at line 1 column ")) << c.input;
  }
}

TEST(ContentUnion, OpenSchema) {
  const Json schema = *json::root_schema<Content>();
  // Stops the test on a wrong count, before the alternatives are indexed.
  ASSERT_EQ(schema["oneOf"].size(), 3u);
  EXPECT_EQ(unordered(schema["oneOf"][0]), unordered(Json::parse(R"({
    "type": "object",
    "properties": {
      "reaction": {"$ref": "#/$defs/plovern_core::engagements::Reaction"},
      "part": {"type": "string", "const": "reaction"}
    },
    "required": ["part", "reaction"]})")));
  EXPECT_EQ(unordered(schema["oneOf"][1]),
            unordered(Json::parse(R"({"type":"object","properties":{"part":{"type":"string","const":"repost"}},"required":["part"]})")));
  // An open union says nothing about further properties, where the closed `Edit` record writes
  // false.
  for (const auto& variant : schema["oneOf"]) EXPECT_FALSE(variant.contains("additionalProperties"));
}

TEST(ImportanceLevelsRecord, ReadsAndWrites) {
  // Every level may be left out. Unset levels are still written, each as null, so the output has
  // all three keys.
  auto empty = from_text<ImportanceLevels>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, ImportanceLevels{});
  EXPECT_EQ(json::to_text(*empty), R"({"high":null,"medium":null,"low":null})");
  // An empty text is a described level.
  auto blank = from_text<ImportanceLevels>(R"({"high":"","low":null})");
  ASSERT_TRUE(blank);
  // An empty string and null stay apart: `high` is written back as `""`, while `low` becomes null.
  EXPECT_EQ(blank->high, "");
  EXPECT_EQ(json::to_text(*blank), R"({"high":"","medium":null,"low":null})");
  EXPECT_EQ(value_error<ImportanceLevels>(R"({ "high": "x", "urgent": "y" })"),
            "unknown field `urgent`, expected one of `high`, `medium`, `low`");
  // Here the position is checked too: in this text the second `"high"` takes up columns 13 to 18,
  // and the error points at its closing quote.
  EXPECT_EQ(text_error<ImportanceLevels>(R"({"high":"x","high":"y"})"), "duplicate field `high` at line 1 column 18");
}

TEST(ImportanceLevelsRecord, OutputSchema) {
  const json::SchemaPtr schema = json::output_schema<ImportanceLevels>();
  // The expected schema is kept in a file under testdata, so a change to the record's fields or
  // their descriptions needs that file changed with it.
  EXPECT_EQ(unordered(*schema),
            unordered(read_json_file(PLOVERN_CORE_SOURCE_DIR
                                     "/engagements/testdata/importance_levels.output.schema.json")));
  // Equal addresses mean that the second call returns the schema already built.
  EXPECT_EQ(schema.get(), json::output_schema<ImportanceLevels>().get());
  const Json root = *json::root_schema<ImportanceLevels>();
  EXPECT_EQ(root["title"], "ImportanceLevels");
  EXPECT_TRUE(root["description"].get<std::string>().starts_with("What the user said each level"));
}

}  // namespace
}  // namespace plovern_core
