/*
 * Pins down the JSON side of the edit records: what is read as an `Edit`, how an `Edited` is
 * written, and the schemas made for both. Reading is tried through `from_text`, whose errors end
 * with a position, and through `from_value`, whose errors have the same wording without one. The
 * expected strings and key orders follow from the descriptions in edit.h, so a change there shows
 * up here.
 */
#include "edits/edit.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "json/record.h"

namespace plovern_core::edits {
namespace {

using json::Json;

TEST(EditRecord, ReadsObjectsAndArrays) {
  struct Row {
    std::string_view text;
    std::expected<Edit, std::string> read;
  };
  // An object may give its keys in any order; an array is read by position as old, new, all.
  // Leaving `all` out gives false in both forms, but a null is refused, so absent and null aren't
  // the same. Empty strings are read without complaint: whether an empty `old` fits the text is
  // for `edit_text` to decide.
  const Row rows[] = {
      {R"({"old":"a","new":"b"})", Edit{"a", "b", false}},
      {R"({"old":"a","new":"b","all":true})", Edit{"a", "b", true}},
      {R"({"all":true,"new":"b","old":"a"})", Edit{"a", "b", true}},
      {R"(["a","b"])", Edit{"a", "b", false}},
      {R"(["a","b",true])", Edit{"a", "b", true}},
      {R"({"old":"","new":""})", Edit{"", "", false}},
      {R"({"old":"a"})", std::unexpected("missing field `new` at line 1 column 11")},
      {R"({"new":"a"})", std::unexpected("missing field `old` at line 1 column 11")},
      {R"({"old":"a","new":"b","old":"c"})", std::unexpected("duplicate field `old` at line 1 column 27")},
      {R"({"old":"a","new":"b","why":1})",
       std::unexpected("unknown field `why`, expected one of `old`, `new`, `all` at line 1 column 26")},
      {R"({"old":null,"new":"b"})", std::unexpected("invalid type: null, expected a string at line 1 column 11")},
      {R"({"old":"a","new":"b","all":null})",
       std::unexpected("invalid type: null, expected a boolean at line 1 column 31")},
      {R"(["a"])", std::unexpected("invalid length 1, expected struct Edit with 3 elements at line 1 column 5")},
      {R"([])", std::unexpected("invalid length 0, expected struct Edit with 3 elements at line 1 column 2")},
      {R"("a")", std::unexpected(R"(invalid type: string "a", expected struct Edit at line 1 column 3)")},
  };
  for (const auto& row : rows) {
    const auto read = json::from_text<Edit>(row.text);
    if (row.read) {
      ASSERT_TRUE(read) << row.text << ": " << read.error();
      EXPECT_EQ(*read, *row.read) << row.text;
    } else {
      // Has to come before `read.error()`, which may only be called when there is no value.
      ASSERT_FALSE(read) << row.text;
      // Positions are the tokenizer's; the words before them are the point.
      const std::string want = row.read.error().substr(0, row.read.error().find(" at line"));
      EXPECT_EQ(read.error().substr(0, read.error().find(" at line")), want) << row.text;
    }
  }
  // The tools read their arguments as parsed values.
  EXPECT_EQ(json::from_value<Edit>(Json::parse(R"(["a","b",true,1])")).error(),
            "invalid length 4, expected fewer elements in array");
  // Too short an array is refused in other words than too long a one, and the message counts all 3
  // fields although the last may be left out.
  EXPECT_EQ(json::from_value<Edit>(Json::parse(R"(["a"])")).error(),
            "invalid length 1, expected struct Edit with 3 elements");
  EXPECT_EQ(json::from_value<Edit>(Json::parse(R"({"old":"a","new":"b","x":1})")).error(),
            "unknown field `x`, expected one of `old`, `new`, `all`");
  // One refused element fails the whole list.
  const auto list = json::from_value<std::vector<Edit>>(Json::parse(R"([{"old":"a","new":"b"},{"old":"a"}])"));
  // The first element is valid and the second lacks `new`. The error is that of the element alone
  // and doesn't tell its place in the list.
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "missing field `new`");
  // A lone object isn't taken for a list of one.
  EXPECT_FALSE(json::from_value<std::vector<Edit>>(Json::parse(R"({"old":"a","new":"b"})")));
}

TEST(EditRecord, WritesEdited) {
  // An empty list is written as `[]` rather than left out, which fits `hunks` being required.
  EXPECT_EQ(json::to_text(Edited{}), R"({"hunks":[]})");
  const Edited edited{{Hunk{8, {Line::same("g"), Line::removed("h"), Line::added("x")}}}};
  EXPECT_EQ(json::to_text(edited),
            R"({"hunks":[{"line":8,"lines":[{"kind":"same","text":"g"},{"kind":"removed","text":"h"},)"
            R"({"kind":"added","text":"x"}]}]})");
  // Equality of lines looks at the alternative before the text, so a `same` line read back as
  // `removed` would fail even with equal text.
  const auto back = json::from_text<Edited>(json::to_text(edited));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, edited);
}

TEST(EditRecord, Schemas) {
  const Json edit = *json::root_schema<Edit>();
  EXPECT_EQ(edit["additionalProperties"], false);
  // `all` is missing from the required fields because it is `defaulted`; the schema shows its
  // default instead.
  EXPECT_EQ(edit["required"], Json::parse(R"(["old","new"])"));
  EXPECT_EQ(edit["properties"]["all"]["default"], false);
  EXPECT_EQ(edit["properties"]["all"]["type"], "boolean");
  std::vector<std::string> keys;
  // Gathers the keys as the schema gives them. They must follow the order of the description;
  // sorted by name they would be all, new, old.
  for (const auto& [k, v] : edit["properties"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"old", "new", "all"}));
  EXPECT_EQ(edit["properties"]["new"]["description"], "What goes in its place; empty to take the piece out.");

  json::SchemaGen gen(nullptr);
  EXPECT_EQ(json::subschema<std::vector<Edit>>(gen), Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Edit"}})"));

  const Json edited = *json::output_schema<Edited>();
  EXPECT_TRUE(edited.contains("$schema"));
  // The title and description are left out at the root only: the definition of `Hunk` keeps its
  // description, as checked below.
  EXPECT_FALSE(edited.contains("title"));
  EXPECT_FALSE(edited.contains("description"));
  EXPECT_EQ(edited["required"], Json::parse(R"(["hunks"])"));
  EXPECT_EQ(edited["properties"]["hunks"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Hunk"}})"));
  const Json& hunk = edited["$defs"]["Hunk"];
  EXPECT_EQ(hunk["required"], Json::parse(R"(["line","lines"])"));
  EXPECT_EQ(hunk["properties"]["line"], Json::parse(R"({"type":"integer","format":"uint","minimum":0})"));
  EXPECT_EQ(hunk["properties"]["lines"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Line"}})"));
  EXPECT_TRUE(hunk.contains("description"));
  const Json& line = edited["$defs"]["Line"];
  EXPECT_EQ(line["description"], "A line of a hunk: around the change, taken out, or put in.");
  // The loop below indexes 0 to 2, so a wrong count must stop the test first.
  ASSERT_EQ(line["oneOf"].size(), 3u);
  const char* kinds[] = {"same", "removed", "added"};
  for (int i = 0; i < 3; ++i) {
    // In a `fmt` format string doubled braces stand for single ones; only the lone `{}` is filled,
    // with the kind.
    const Json want = Json::parse(fmt::format(
        R"({{"type":"object","properties":{{"kind":{{"type":"string","const":"{}"}},"text":{{"type":"string"}}}},)"
        R"("required":["kind","text"]}})",
        kinds[i]));
    // Comparing the dumped texts makes key order count: `kind` has to stand before `text`, which
    // is what the separate codec of `Line` provides.
    EXPECT_EQ(line["oneOf"][i].dump(), want.dump());
  }
  // Compares the returned pointers rather than the schemas behind them, so both calls must hand
  // back the same object.
  EXPECT_EQ(json::output_schema<Edited>(), json::output_schema<Edited>());
}

}  // namespace
}  // namespace plovern_core::edits
