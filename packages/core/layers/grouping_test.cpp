/*
 * Checks how file paths are recognised as tests, how a proposed grouping of a diff's files is
 * accepted or refused, and how the layer and group records look in JSON and in schemas. The path
 * and grouping tests are tables: each entry gives an input and the answer it must get. The
 * grouping table runs against two fixed layers, l1 and l2, and compares fault texts word for word.
 * The record tests read, write and describe small samples, so a changed field, description or
 * error message has to be changed here too.
 */
#include "layers/grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"

namespace plovern_core::layers {
namespace {

using diffs::Group;
using diffs::Placed;
using json::Json;

TEST(IsTestFile, ByFolderOrName) {
  // Either a folder name or the file's own name is enough. `src/tests/` counts although no file
  // name follows, because the closing slash makes `tests` a folder.
  const std::string_view tests[] = {
      "src/tests/util.rs", "spec/models/user_spec.rb", "web/__snapshots__/app.snap", "web/App.test.tsx",
      "web/App.spec.ts", "api/store_test.go", "api/test_store.py", "app/StoreTest.java", "app/StoreTests.java",
      "src/tests/", "test/a", "a/__tests__/b.js", "x.snap", "_test.go", "deep/a/b/spec/c/d.txt",
  };
  // Near misses: `src/tests` ends in a file called `tests`, not a folder, and `src/test.rs` has no
  // separator beside the word. Capitals matter in `Tests/Store.cs` and `a/test_store.PY`, a
  // backslash doesn't divide folders, and the leading space in ` tests/x` makes it a different
  // folder name.
  const std::string_view others[] = {
      "src/test.rs", "tests.py", "src/tests", "Tests/Store.cs", "specs/user.rb", "app/TestStore.java",
      "", "/", "test", "tests\\util.rs", "src//x.rs", "api/store_test.go.txt", "test_store.pyc", "App.Test.tsx",
      " tests/x", "a/test_store.PY",
  };
  for (const auto path : tests) EXPECT_TRUE(is_test_file(path)) << path;
  for (const auto path : others) EXPECT_FALSE(is_test_file(path)) << path;
}

// The default why is a valid one, so a row about paths or layers can't fail on the why instead.
Placed file(std::string path, std::string why = "Adds it.") { return {std::move(path), std::move(why)}; }
// A nullopt layer stands for Other, the group of files that fit none of the diff's layers.
Group group(std::optional<std::string> layer, std::vector<Placed> files) { return {std::move(layer), std::move(files)}; }

TEST(CheckDiffGroups, AnswersTheFirstFault) {
  const std::vector<Layer> layers = {{"l1", "Schema", "SQL"}, {"l2", "API", "Handlers"}};
  const std::string why200(200, 'w');
  // Each `é` takes two bytes in UTF-8, so this is 400 bytes but 200 characters. The row that
  // accepts it shows that the limit counts characters, not bytes.
  std::string wide200;
  for (int i = 0; i < 200; ++i) wide200 += "é";
  // One call of check_diff_groups: `files` are the paths changed in the diff, `groups` the
  // proposed placement, and `fault` the exact message expected, or nullopt when the grouping must
  // be accepted. `what` labels a failure.
  struct Row {
    std::string_view what;
    std::vector<Group> groups;
    std::vector<std::string> files;
    std::optional<std::string> fault;
  };
  // Where an input has two faults, the row fixes which one is answered. An unknown layer `nope` in
  // the second group wins over `a.rs` placed twice in the first, so layers are checked across the
  // groups before files are. For `tests/x.rs` when just `a.rs` changed, not being a changed file
  // wins over being a test. The why is measured without its surrounding blanks: 200 letters
  // between spaces and U+3000 pass, as does a closing line feed, while a line break inside is
  // refused.
  const Row rows[] = {
      {"nothing at all", {}, {}, std::nullopt},
      {"only tests, no groups", {}, {"src/tests/a.rs", "web/App.test.tsx"}, std::nullopt},
      {"a file in no group", {}, {"src/lib.rs"}, "`src/lib.rs` is placed in no layer"},
      {"all placed", {group("l1", {file("a.sql")}), group(std::nullopt, {file("b.rs")})}, {"a.sql", "b.rs"},
       std::nullopt},
      {"two Other groups", {group(std::nullopt, {}), group(std::nullopt, {})}, {},
       "the layer Other has two groups: give each layer one, its files in order"},
      {"two groups of one layer", {group("l1", {}), group("l2", {}), group("l1", {})}, {},
       "the layer l1 has two groups: give each layer one, its files in order"},
      {"an unknown layer", {group("l3", {})}, {},
       "there is no layer l3: place files in the diff's layers, by id, or in Other (null)"},
      {"a layer id in another case", {group("L1", {})}, {},
       "there is no layer L1: place files in the diff's layers, by id, or in Other (null)"},
      {"not a changed file", {group("l1", {file("x.rs")})}, {"a.rs"}, "`x.rs` isn't one of the changed files"},
      {"not a changed file, and a test", {group("l1", {file("tests/x.rs")})}, {"a.rs"},
       "`tests/x.rs` isn't one of the changed files"},
      {"a placed test", {group("l1", {file("tests/x.rs")})}, {"tests/x.rs"},
       "`tests/x.rs` is a test: tests are set apart, never placed"},
      {"a test left out", {group("l1", {file("a.rs")})}, {"a.rs", "tests/x.rs"}, std::nullopt},
      {"placed twice in one group", {group("l1", {file("a.rs"), file("a.rs")})}, {"a.rs"}, "`a.rs` is placed twice"},
      {"placed in two groups", {group("l1", {file("a.rs")}), group("l2", {file("a.rs")})}, {"a.rs"},
       "`a.rs` is placed twice"},
      {"a path in another case", {group("l1", {file("A.rs")})}, {"a.rs"}, "`A.rs` isn't one of the changed files"},
      {"a why of 200 characters", {group("l1", {file("a.rs", why200)})}, {"a.rs"}, std::nullopt},
      {"a why of 201 characters", {group("l1", {file("a.rs", why200 + "w")})}, {"a.rs"},
       "the why of `a.rs` is one line of 1 to 200 characters, on why it changed"},
      {"a why of 200 two-byte letters", {group("l1", {file("a.rs", wide200)})}, {"a.rs"}, std::nullopt},
      {"a why of spaces", {group("l1", {file("a.rs", "   ")})}, {"a.rs"},
       "the why of `a.rs` is one line of 1 to 200 characters, on why it changed"},
      {"an empty why", {group("l1", {file("a.rs", "")})}, {"a.rs"},
       "the why of `a.rs` is one line of 1 to 200 characters, on why it changed"},
      {"a why ending with a line feed", {group("l1", {file("a.rs", "Adds it.\n")})}, {"a.rs"}, std::nullopt},
      {"a why with a line feed inside", {group("l1", {file("a.rs", "Adds\nit.")})}, {"a.rs"},
       "the why of `a.rs` is one line of 1 to 200 characters, on why it changed"},
      {"a why with a carriage return inside", {group("l1", {file("a.rs", "Adds\rit.")})}, {"a.rs"},
       "the why of `a.rs` is one line of 1 to 200 characters, on why it changed"},
      {"a why of 200 inside blanks", {group("l1", {file("a.rs", "  " + why200 + "\u3000")})}, {"a.rs"}, std::nullopt},
      {"groups out of order, Other first, an empty group",
       {group(std::nullopt, {file("c.rs")}), group("l2", {file("b.rs")}), group("l1", {})}, {"b.rs", "c.rs"},
       std::nullopt},
      {"an unknown layer later wins over a file placed twice earlier",
       {group("l1", {file("a.rs"), file("a.rs")}), group("nope", {})}, {"a.rs"},
       "there is no layer nope: place files in the diff's layers, by id, or in Other (null)"},
      {"a path twice among the files counts once", {group("l1", {file("a.rs")})}, {"a.rs", "a.rs"}, std::nullopt},
      {"the first unplaced file is named", {group("l1", {file("b.rs")})}, {"a.rs", "b.rs", "c.rs"},
       "`a.rs` is placed in no layer"},
  };
  for (const auto& row : rows) {
    const auto result = check_diff_groups(row.groups, layers, row.files);
    if (row.fault) {
      // The assertion ends the test if the grouping was accepted, since there would be no error to
      // read on the next line.
      ASSERT_FALSE(result) << row.what;
      EXPECT_EQ(result.error(), *row.fault) << row.what;
    } else {
      // GoogleTest evaluates the streamed operands when the expectation fails, so error() isn't
      // called on a result that holds no error.
      EXPECT_TRUE(result) << row.what << ": " << result.error();
    }
  }
}

TEST(LayerRecords, JsonAndSchemas) {
  const Layer layer{"l1", "Schema", "SQL migrations under `api/migrations`"};
  EXPECT_EQ(json::to_text(layer), R"({"id":"l1","name":"Schema","description":"SQL migrations under `api/migrations`"})");
  // Reading back what was written must give an equal record, by Layer's member-wise comparison.
  EXPECT_EQ(json::from_text<Layer>(json::to_text(layer)), layer);
  // The record is closed, so an extra key is an error that lists the known fields. The wording
  // follows their number: three give "expected one of", two are joined by "or", as for Placed
  // below, and a single one stands alone, as for Layers.
  EXPECT_EQ(json::from_value<Layer>(Json::parse(R"({"id":"a","name":"b","description":"c","x":1})")).error(),
            "unknown field `x`, expected one of `id`, `name`, `description`");
  EXPECT_EQ(json::from_value<Layers>(Json::parse(R"({"layers":[],"x":1})")).error(),
            "unknown field `x`, expected `layers`");
  EXPECT_EQ(json::from_value<Layer>(Json::parse(R"({"id":"a","name":"b"})")).error(),
            "missing field `description`");

  const Json schema = *json::root_schema<Layer>();
  EXPECT_EQ(schema["title"], "Layer");
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["required"], Json::parse(R"(["id","name","description"])"));
  // A field's description in layer.h reaches the schema unchanged, so rewording it there breaks
  // this line.
  EXPECT_EQ(schema["properties"]["name"]["description"],
            "One line, 1 to 40 characters, unique in the repository whatever its case: \"Schema\".");
  const Json list = *json::output_schema<Layers>();
  // As the root of an output schema, Layers loses its title and description, although layer.h
  // gives it a description. The root schema of Layer above keeps its title.
  EXPECT_FALSE(list.contains("title"));
  EXPECT_FALSE(list.contains("description"));
  EXPECT_EQ(list["additionalProperties"], false);
  // The element type is a reference, not written in place, so the definition checked on the next
  // line has to come along.
  EXPECT_EQ(list["properties"]["layers"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Layer"}})"));
  EXPECT_TRUE(list["$defs"].contains("Layer"));
}

TEST(GroupRecords, JsonAndSchemas) {
  const Group other{std::nullopt, {{"a.rs", "Adds it."}}};
  // Other is written as an explicit null; the key isn't dropped.
  EXPECT_EQ(json::to_text(other), R"({"layer":null,"files":[{"path":"a.rs","why":"Adds it."}]})");
  // A missing `layer` key reads as nullopt, the same as null, so such a group belongs to Other.
  const auto read = json::from_text<Group>(R"({"files":[]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->layer);
  EXPECT_EQ(json::from_value<Placed>(Json::parse(R"({"path":"a","why":"b","extra":1})")).error(),
            "unknown field `extra`, expected `path` or `why`");
  EXPECT_EQ(json::from_value<Group>(Json::parse(R"({"files":[],"extra":1})")).error(),
            "unknown field `extra`, expected `layer` or `files`");

  const Json schema = *json::root_schema<Group>();
  EXPECT_EQ(schema["additionalProperties"], false);
  // The layer may be null and, by the next check, may also be left out: `files` alone is required.
  EXPECT_EQ(schema["properties"]["layer"], Json::parse(R"({"type":["string","null"]})"));
  EXPECT_EQ(schema["required"], Json::parse(R"(["files"])"));
  EXPECT_EQ(schema["properties"]["files"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Placed"}})"));
  const Json& placed = schema["$defs"]["Placed"];
  EXPECT_EQ(placed["additionalProperties"], false);
  EXPECT_EQ(placed["required"], Json::parse(R"(["path","why"])"));
  json::SchemaGen gen(nullptr);
  // An optional list adds "null" to the type of the array itself, with `items` kept beside it,
  // instead of wrapping the two in an `anyOf`.
  EXPECT_EQ(json::subschema<std::optional<std::vector<Group>>>(gen),
            Json::parse(R"({"type":["array","null"],"items":{"$ref":"#/$defs/Group"}})"));
}

}  // namespace
}  // namespace plovern_core::layers
