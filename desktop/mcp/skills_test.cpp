// The skills tools against the stand-in cloud: each tool's answer or
// sentence, the SKILL.md create_skill writes, and arguments refused unsent.
#include "desktop/mcp/skills.h"

#include <gtest/gtest.h>

#include "desktop/mcp/tools.h"
#include "desktop/skills/checks.h"
#include "desktop/skills/test_skill_state.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

// Adds the write routes to the base fixture's server and keeps the last upload, so a test can look
// at what was sent as well as what was answered.
class SkillTools : public plovern_lib::skills::testing::SkillStateTest {
 protected:
  void SetUp() override {
    // Must come first, as the server and state used below belong to the base fixture.
    SkillStateTest::SetUp();
    const std::string o = plovern_lib::skills::testing::skills_org;
    // The id "s.1" appears with its dot percent-encoded, so this route also pins how the id is
    // written into the path.
    server.on("PUT", o + "/skills/s%2E1", Reply::json(200, pdf_json));
    // The refusal's own words differ from the sentence expected for remove_skill below, which
    // shows that a 404 is reworded before it reaches the caller.
    server.on("DELETE", o + "/skills/s%2E1", Reply::refusal(404, "no such skill"));
    // Replies with the same pdf record whatever is uploaded, so a test of create_skill has to
    // check posted, not the answer.
    server.on("POST", o + "/skills", [this](const Recorded& r) {
      posted = r.body;
      return Reply::json(200, pdf_json);
    });
  }
  // Finds the tool by name in the full set and hands it parsed JSON, so the table row and the
  // argument decoding are tested along with the function.
  Json call(std::string_view name, std::string_view args) {
    const Tool* tool = full_tool_set().find(name);
    EXPECT_NE(tool, nullptr) << name;
    // EXPECT_NE records a failure but carries on, and the ASSERT forms can't be used in a function
    // that returns a value, so the null case is left by hand.
    if (!tool) return Json();
    auto outcome = tool->call(*state, CallArgs{Json::parse(args), ""}, {});
    // An outcome without a value means the call itself was rejected, such as for arguments that
    // don't decode. It is folded into an object with an "rpc" key so that both kinds of result
    // share one return type.
    if (!outcome) return Json{{"rpc", outcome.error().code}, {"message", outcome.error().message}};
    return *outcome;
  }
  std::string posted;
};

// Turns a result into one string whose prefix tells the cases apart: "rpc " for a rejected call,
// "error: " for a tool that ran and failed, and none for success.
std::string first_text(const Json& result) {
  // Tested first because an object made from a rejected call has no "content" to read.
  if (result.contains("rpc")) return "rpc " + result["message"].get<std::string>();
  const std::string text = result["content"][0]["text"].get<std::string>();
  return result.value("isError", false) ? "error: " + text : text;
}

TEST_F(SkillTools, EachAnswersItsRecordOrItsSentence) {
  // Each row is a tool, its arguments and how the result must begin. Only list_skills tolerates an
  // unknown key, since it has no argument record to check against.
  const std::vector<std::tuple<const char*, const char*, std::string>> tool_rows = {
      {"list_skills", R"({"anything":1})", R"({"skills":[{"id":"s.1","name":"pdf")"},
      {"use_skill", R"({"name":"pdf"})", R"({"skill":{"id":"s.1")"},
      {"use_skill", R"({"name":" pdf"})", "error: The org has no skill called  pdf"},
      {"read_skill_file", R"({"name":"pdf","path":"ref/notes.md"})", R"({"text":"notes"})"},
      {"read_skill_file", R"({"name":"pdf","path":"a//b"})", "error: a//b is no path inside the skill"},
      {"set_skill_enabled", R"({"name":"pdf","enabled":true})", R"({"id":"s.1")"},
      {"remove_skill", R"({"name":"pdf"})", "error: The org has no skill called pdf"},
      {"update_skill", R"({"name":"pdf","text":"---\nname: pdf\n---\n"})",
       "error: pdf makes no skill: SKILL.md: describe what the skill does and when to use it"},
      {"import_skill", R"({"address":"nowhere"})", "error: nowhere makes no skill: nowhere is no GitHub"},
      {"set_skill_enabled", R"({"name":"pdf","enabled":"yes"})", "rpc failed to deserialize parameters: "},
      {"use_skill", R"({"name":"pdf","extra":1})", "rpc failed to deserialize parameters: "},
      {"create_skill", R"({"name":"a\nb","description":"d","instructions":""})",
       "error: it makes no skill: SKILL.md: a skill's name is lower-case letters, digits and hyphens, like "
       "pdf-processing: \"a\nb\" is not"},
  };
  for (const auto& [tool, args, expect] : tool_rows) {
    const auto got = first_text(call(tool, args));
    // Compares the beginning only, so a row can stop before the parts of a record or sentence it
    // doesn't care about.
    EXPECT_TRUE(got.starts_with(expect)) << tool << " " << args << ": " << got;
  }
}

TEST_F(SkillTools, CreateSkillWritesAFrontMatterItsReaderUndoes) {
  // The description holds all four escaped characters, plus a trailing carriage return that
  // trimming must remove. The blank instructions cover the file without a body.
  const skills::CreateSkillArgs args{" brand-carousel ", "Says \"hi\"\tand\\then\nmore\r", "  \n"};
  const auto text = skills::written_skill_text(args);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "---\nname: brand-carousel\ndescription: \"Says \\\"hi\\\"\\tand\\\\then\\nmore\"\n---\n");
  // Reads the text back with the real parser, which proves the escapes are ones it understands and
  // not merely the ones expected above.
  const auto read = plovern_lib::skills::parse_skill_front_matter(*text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->front.description, "Says \"hi\"\tand\\then\nmore");
  // Blank lines around the instructions go, while the one between the heading and the step stays.
  const auto with = skills::written_skill_text({"a", "d", "\n# Steps\n\n1. Go.\n\n"});
  EXPECT_EQ(*with, "---\nname: a\ndescription: \"d\"\n---\n\n# Steps\n\n1. Go.\n");

  const auto saved = call("create_skill", R"({"name":"fresh","description":"New.","instructions":"Do."})");
  EXPECT_FALSE(saved.value("isError", false)) << saved.dump();
  // The upload is an archive, not bare text, so it is unpacked before the single SKILL.md inside
  // is compared.
  const auto checked = plovern_lib::skills::check_skill_archive(posted);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked->files.size(), 1u);
  EXPECT_EQ(checked->files[0].contents, "---\nname: fresh\ndescription: \"New.\"\n---\n\nDo.\n");
  EXPECT_EQ(window().size(), 1u);
}

}  // namespace
}  // namespace plovern_lib::mcp
