/*
 * Checks how a Skill looks in JSON, above all that its front matter is flattened. The schema tests
 * compare the generated schema with a copy written by hand, then look at key order and at how a
 * list refers to its skills. The others read one flat text in two ways, write it back, and go
 * through inputs that must be refused with a given message. The tests share only constants, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "json/cases.h"
#include "json/record.h"
#include "skills/skill.h"

namespace plovern_core::skills {
namespace {

using json::cases::run_all;

// Written by hand from the record's documentation: the front matter's
// properties right after `id`, no definition of its own.
constexpr const char* kSkillSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "name": { "description": "Lower-case letters, digits and single hyphens: \"brand-carousel\". Unique in the org.", "type": "string" },
    "description": { "description": "What it does and when to use it, which Claude reads to decide whether to use it: \"Lays\nout a LinkedIn carousel in the org's brand. Use when asked for a carousel or slides.\"", "type": "string" },
    "license": { "description": "The license it is under, when it says.", "type": ["string", "null"] },
    "compatibility": { "description": "What it needs to run, when it says: \"Requires Python 3 and pandas\".", "type": ["string", "null"] },
    "source": { "$ref": "#/$defs/plovern_core::skills::Source" },
    "sourceUrl": { "description": "The GitHub address it was fetched from, when it came from one.", "type": ["string", "null"] },
    "enabled": { "description": "Whether the agent and the writer use it: one may be turned off without losing it.", "type": "boolean" },
    "scripts": { "description": "Whether it holds scripts, which the agent may run in a sandbox: a skill that does is\nadded and saved only by an admin, as each member's agent runs them.", "type": "boolean" },
    "version": { "description": "Its archive's id, new with every save: a desktop that unpacked this version has it.", "type": "string" },
    "bytes": { "description": "How big its archive is, zipped.", "type": "integer", "format": "int64" },
    "createdBy": { "description": "The member who added it, and the one who saved its latest version.", "type": "string" },
    "updatedBy": { "type": "string" },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "name", "description", "source", "enabled", "scripts", "version", "bytes", "createdBy",
               "updatedBy", "createdAt", "updatedAt"],
  "$defs": {
    "plovern_core::skills::Source": { "type": "string", "enum": ["upload", "github", "written"] }
  }
})json";

// Changing a field, its text or whether it is required in skill.h means changing the golden copy
// above as well.
TEST(SkillSchema, MatchesTheGolden) {
  const auto& schema = *json::output_schema<Skill>();
  EXPECT_TRUE(json::cases::same_schema(schema, kSkillSchema));
  // In the published order too: the front matter right after `id`.
  std::vector<std::string> keys;
  // Collects the keys in the order the schema holds them. Sorted by name they would begin with
  // `bytes` and `compatibility`, so the check below also shows that the described order survives.
  for (const auto& [k, v] : schema["properties"].items()) keys.push_back(k);
  // Five keys are enough: `id` and the four of the front matter. The schema has fifteen, so the
  // range stays inside the vector.
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
            (std::vector<std::string>{"id", "name", "description", "license", "compatibility"}));
  // Index 0 is `id`. The front matter's two required names follow it directly, while `license` and
  // `compatibility`, being optional, are not in this list.
  EXPECT_EQ(schema["required"][1], "name");
  EXPECT_EQ(schema["required"][2], "description");
  // The record's own description is looked for in the root schema; the golden copy of the output
  // schema has none at its top level.
  const auto& root = *json::root_schema<Skill>();
  EXPECT_TRUE(root["description"].get<std::string>().starts_with("One of the org's skills"));
}

// In a list the Skill becomes a definition to refer to. The front matter must not become one,
// since its properties are already merged into the Skill's.
TEST(SkillSchema, InAListTheSkillIsOneDefinition) {
  const auto& schema = *json::output_schema<Skills>();
  EXPECT_TRUE(schema["$defs"].contains("Skill"));
  EXPECT_FALSE(schema["$defs"].contains("Frontmatter"));
}

// Leaves out the three optional keys and adds an unknown one, `comment`. The two users and the two
// times differ, so a mix-up between created and updated would show in the output.
constexpr const char* kFlat = R"({ "id": "s1", "name": "brand-carousel", "description": "Lays out a carousel",
  "source": "upload", "enabled": true, "scripts": false, "version": "v1", "bytes": 48213,
  "createdBy": "u1", "updatedBy": "u2", "createdAt": 1, "updatedAt": 2, "comment": "dropped" })";

TEST(Skill, FrontMatterStandsAtTheTopLevel) {
  const auto s = json::from_text<Skill>(kFlat);
  // Stops the test here on failure, since the lines below dereference the result.
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->front.name, "brand-carousel");
  EXPECT_EQ(s->front.description, "Lays out a carousel");
  EXPECT_FALSE(s->front.license);
  // The exact text fixes several rules at once: keys come in the described order, the three
  // missing optionals are written as null, and the unknown `comment` is gone.
  EXPECT_EQ(json::to_text(*s),
            R"({"id":"s1","name":"brand-carousel","description":"Lays out a carousel","license":null,)"
            R"("compatibility":null,"source":"upload","sourceUrl":null,"enabled":true,"scripts":false,"version":"v1",)"
            R"("bytes":48213,"createdBy":"u1","updatedBy":"u2","createdAt":1,"updatedAt":2})");
  // Reads the same input again from an already parsed value. Both ways in must give an equal
  // Skill.
  const auto from_value = json::from_value<Skill>(json::Json::parse(kFlat));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, *s);
}

// Each case gives a label, the JSON to read and the error expected from it.
TEST(Skill, ReadingCases) {
  // Nested front matter fails on `name` because the unknown `front` key is skipped first. The
  // duplicate and `zip` cases also lack required keys, yet the error expected is the one met while
  // reading, so missing keys are reported only after the object has been read. An array is refused
  // outright: fields are matched by key and not by position.
  run_all<Skill>({
      {"nested front matter", R"({ "id": "s1", "front": { "name": "a", "description": "b" }, "source": "upload",
        "enabled": true, "scripts": false, "version": "v1", "bytes": 1, "createdBy": "u", "updatedBy": "u",
        "createdAt": 1, "updatedAt": 2 })",
       "missing field `name`"},
      {"no description", R"({ "id": "s1", "name": "a", "source": "upload", "enabled": true, "scripts": false,
        "version": "v1", "bytes": 1, "createdBy": "u", "updatedBy": "u", "createdAt": 1, "updatedAt": 2 })",
       "missing field `description`"},
      {"name twice", R"({ "id": "s1", "name": "a", "name": "b" })", "duplicate field `name`"},
      {"zip source", R"({ "source": "zip" })", "unknown variant `zip`, expected one of `upload`, `github`, `written`"},
      {"as an array", R"(["s1", "a", "b"])", "invalid type: sequence, expected struct Skill"},
  });
}

}  // namespace
}  // namespace plovern_core::skills
