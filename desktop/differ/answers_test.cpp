/*
 * Pins down, as exact text, what the answer functions send to Claude Code and what they make of
 * its answers. One test dumps the schema built for each kind of pass. Another runs a table of
 * answers through differ_check, which parses the text, reads its shape, checks its content and
 * gives either the accepted result or the refusal as one string. The last covers a pass without
 * files. Since whole strings are compared, a changed word or member order fails here.
 */
#include "desktop/differ/answers.h"

#include <gtest/gtest.h>

#include <variant>

#include "json/record.h"

namespace plovern_lib::differ::answers {
namespace {

namespace json = plovern_core::json;

// The ids `data` and `ui` are what the schemas and answers carry. The other two texts of a layer
// appear in none of the expected schemas.
const std::vector<Layer> differ_answer_layers{{"data", "Data", "Tables."}, {"ui", "Screens", "Views."}};

Json differ_parse(std::string_view text) {
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
  // can't stand in a function that returns one. Text that doesn't parse is recorded as a failure,
  // and the test goes on with a default Json.
  auto value = json::from_text<Json>(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

TEST(DifferAnswers, SchemaTextOfEachKind) {
  // The tail shared by all three schemas. Each path stands in it twice, as a property and as a
  // required name, while the shape of a file is written once under `$defs` and referred to.
  // `b/c.rs` comes before `a.rs` to show that the order given is kept, not sorted.
  const std::string files =
      R"("properties":{"files":{"type":"object","properties":{"b/c.rs":{"$ref":"#/$defs/file"},)"
      R"("a.rs":{"$ref":"#/$defs/file"}},"required":["b/c.rs","a.rs"],"additionalProperties":false}},)"
      R"("required":["files"],"additionalProperties":false})";
  const std::vector<std::string> paths{"b/c.rs", "a.rs"};
  EXPECT_EQ(json::dump(keyed_schema(paths, whole_file_schema(differ_answer_layers))),
            R"({"type":"object","$defs":{"file":{"type":"object","properties":{"layer":{"enum":["data","ui",null]},)"
            R"("order":{"type":"integer","minimum":1},"why":{"type":"string","minLength":1,"maxLength":200}},)"
            R"("required":["layer","order","why"],"additionalProperties":false}},)" +
                files);
  // Without layers the enum still holds null, so Other remains the one place a file can go.
  EXPECT_EQ(json::dump(keyed_schema(paths, place_file_schema({}))),
            R"({"type":"object","$defs":{"file":{"type":"object","properties":{"layer":{"enum":[null]}},)"
            R"("required":["layer"],"additionalProperties":false}},)" +
                files);
  EXPECT_EQ(json::dump(keyed_schema(paths, ordered_file_schema())),
            R"({"type":"object","$defs":{"file":{"type":"object","properties":{"order":{"type":"integer",)"
            R"("minimum":1},"why":{"type":"string","minLength":1,"maxLength":200}},"required":["order","why"],)"
            R"("additionalProperties":false}},)" +
                files);
  // An empty pass must still give an object with empty `properties` and `required`. Only the tail
  // is compared; if the marker weren't found, substr would throw on npos and the test would fail.
  const std::string empty = json::dump(keyed_schema({}, place_file_schema(differ_answer_layers)));
  EXPECT_EQ(empty.substr(empty.find(R"("properties":{"files")")),
            R"("properties":{"files":{"type":"object","properties":{},"required":[],"additionalProperties":false}},)"
            R"("required":["files"],"additionalProperties":false})");
}

// Chooses the pair of read and check functions that a row goes through.
enum class Kind { place, whole, ordered };

// Accepted: the groups (or placements) as JSON; refused: the refusal.
std::string differ_check(Kind kind, std::string_view answer, const std::vector<std::string>& paths,
                         std::optional<std::string> layer = std::nullopt) {
  const Json value = differ_parse(answer);
  switch (kind) {
    case Kind::place: {
      // Reading comes first and refuses a wrong shape; checking sees only well-shaped answers and
      // refuses their content. Both refusals are returned in the same way, so a row tells them
      // apart by the sentence alone.
      auto read = read_place_answer(value);
      if (!read) return read.error();
      auto checked = check_place_answer(*read, paths, differ_answer_layers);
      if (!checked) return checked.error();
      std::string out;
      // Other is spelled out here because a placement without a layer would otherwise print like
      // one with an empty id.
      for (const auto& p : *checked) out += p.path + "=" + p.layer.value_or("Other") + ";";
      return out;
    }
    case Kind::whole: {
      auto read = read_whole_answer(value);
      if (!read) return read.error();
      auto checked = check_whole_answer(*read, paths, differ_answer_layers);
      if (!checked) return checked.error();
      return json::dump(json::to_json(*checked));
    }
    case Kind::ordered: {
      auto read = read_ordered_answer(value);
      if (!read) return read.error();
      // Only this kind uses `layer`: an ordering answer doesn't name its layer, so the caller has
      // to say which one the pass was for.
      auto checked = check_ordered_answer(*read, paths, layer, differ_answer_layers);
      if (!checked) return checked.error();
      return json::dump(json::to_json(*checked));
    }
  }
  // Reached only by a value outside the enumerators; each case above returns.
  return {};
}

TEST(DifferAnswers, ChecksInTheirOrder) {
  // Exactly at the limit, so the row that adds one `x` is the shortest why refused for its length.
  const std::string why200 = std::string(200, 'w');
  std::string e200;
  // Each letter takes two bytes in UTF-8, so the text is 400 bytes but 200 characters. Its row
  // passes only if the limit counts characters.
  for (int i = 0; i < 200; ++i) e200 += "\u00e9";
  struct Row {
    const char* name;
    Kind kind;
    std::string answer;
    std::string expected;
    // Deliberately not in alphabetical order, so that a result in the pass's order can be told
    // from a sorted one.
    std::vector<std::string> paths = {"b.rs", "a.rs"};
  };
  // Several rows hold two faults, and the expected sentence shows which is found first: an unknown
  // path before an unknown layer, a bad why before a missing file. In the grouping row, `d.rs` has
  // order 1 and leads `ui`, `b.rs` and `c.rs` share order 2 and keep their places, and `a.rs` in
  // Other comes last though its order is 0. Its why ends in a space and a line break, which are
  // kept, while a break inside a why is refused.
  const std::vector<Row> differ_refusal_rows{
      {"placing: empty files names the pass's first file", Kind::place, R"({"files":{}})",
       "`b.rs` is placed in no layer"},
      {"an extra path, the first in byte order", Kind::place,
       R"({"files":{"b.rs":{"layer":null},"a.rs":{"layer":null},"z.rs":{"layer":null},"c.rs":{"layer":null}}})",
       "`c.rs` isn't one of the files given"},
      {"another case is another path", Kind::place, R"({"files":{"B.rs":{"layer":null}}})",
       "`B.rs` isn't one of the files given"},
      {"an unknown path before an unknown layer", Kind::place, R"({"files":{"x.rs":{},"a.rs":{"layer":"nope"}}})",
       "`x.rs` isn't one of the files given"},
      {"the text null names no layer", Kind::place, R"({"files":{"a.rs":{"layer":"null"},"b.rs":{}}})",
       "there is no layer null: place files in the layers given, by id, or in Other (null)"},
      {"a left-out layer is Other; array form", Kind::place, R"({"files":{"a.rs":{},"b.rs":["ui"]}})",
       "b.rs=ui;a.rs=Other;"},
      {"an unknown member is a shape error", Kind::place, R"({"files":{"a.rs":{"layer":null,"x":1},"b.rs":{}}})",
       "it isn't shaped as asked (unknown field `x`, expected `layer`)"},
      {"a short array is a shape error", Kind::whole, R"({"files":{"a.rs":[null,1]}})",
       "it isn't shaped as asked (invalid length 2, expected struct Whole with 3 elements)"},
      {"not an object", Kind::whole, R"([])", "it isn't shaped as asked (invalid length 0, expected struct Keyed with 1 element)"},
      {"a negative order", Kind::whole, R"({"files":{"a.rs":{"layer":null,"order":-1,"why":"x"}}})",
       "it isn't shaped as asked (invalid value: integer `-1`, expected u32)"},
      {"a fractional order", Kind::ordered, R"({"files":{"a.rs":{"order":1.5,"why":"x"}}})",
       "it isn't shaped as asked (invalid type: floating point `1.5`, expected u32)"},
      {"whole: groups by layer, order then place, Other last, whys as given", Kind::whole,
       R"({"files":{"a.rs":{"layer":null,"order":0,"why":"Adds a. \n"},"b.rs":{"layer":"ui","order":2,"why":"B."},)"
       R"("c.rs":{"layer":"ui","order":2,"why":"C."},"d.rs":{"layer":"ui","order":1,"why":"D."}}})",
       R"([{"layer":"ui","files":[{"path":"d.rs","why":"D."},{"path":"b.rs","why":"B."},{"path":"c.rs","why":"C."}]},)"
       R"({"layer":null,"files":[{"path":"a.rs","why":"Adds a. \n"}]}])",
       {"a.rs", "b.rs", "c.rs", "d.rs"}},
      {"a bad why before a file left out", Kind::whole,
       R"({"files":{"b.rs":{"layer":null,"order":1,"why":"one\ntwo"}}})",
       "the why of `b.rs` is one line of 1 to 200 characters, on why it changed"},
      {"an all-space why", Kind::whole, R"({"files":{"b.rs":{"layer":null,"order":1,"why":"   "},"a.rs":{"layer":null,"order":1,"why":"A"}}})",
       "the why of `b.rs` is one line of 1 to 200 characters, on why it changed"},
      {"201 characters", Kind::ordered,
       R"({"files":{"b.rs":{"order":1,"why":")" + why200 + R"(x"},"a.rs":{"order":1,"why":"A"}}})",
       "the why of `b.rs` is one line of 1 to 200 characters, on why it changed"},
      {"200 letters of two bytes pass; order 0 and equal orders keep the pass's order", Kind::ordered,
       R"({"files":{"b.rs":{"order":0,"why":")" + e200 + R"("},"a.rs":{"order":0,"why":"A"}}})",
       R"({"layer":"data","files":[{"path":"b.rs","why":")" + e200 + R"("},{"path":"a.rs","why":"A"}]})"},
      {"ordering: a file left out", Kind::ordered, R"({"files":{"a.rs":{"order":1,"why":")" + why200 + R"("}}})",
       "`b.rs` is placed in no layer"},
      {"ordering: an unknown path", Kind::ordered, R"({"files":{"test/a.rs":{"order":1,"why":"x"}}})",
       "`test/a.rs` isn't one of the files given"},
  };
  // The layer `data` is handed to each row but matters only to the ordering ones. The name is
  // printed on a mismatch, since the loop shares one EXPECT.
  for (const auto& row : differ_refusal_rows)
    EXPECT_EQ(differ_check(row.kind, row.answer, row.paths, std::string("data")), row.expected) << row.name;
}

TEST(DifferAnswers, EmptyPassAcceptsEmptyFiles) {
  // A whole answer without files makes no groups at all, while an ordering answer still makes its
  // one group, with an empty list. That is why empty groups have to be dropped where ordering
  // passes are joined.
  EXPECT_EQ(differ_check(Kind::whole, R"({"files":{}})", {}), "[]");
  EXPECT_EQ(differ_check(Kind::ordered, R"({"files":{}})", {}, std::nullopt), R"({"layer":null,"files":[]})");
}

}  // namespace
}  // namespace plovern_lib::differ::answers
