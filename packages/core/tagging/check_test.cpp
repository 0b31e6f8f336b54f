/*
 * Checks the tag messages word for word through one table run against all three kinds of tag, then
 * the JSON form of Subject. The messages are written out in full, so a change of wording or of the
 * name limit has to be made here too.
 */
#include "tagging/check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/record.h"

namespace plovern_core::tagging {
namespace {

// Repeats a piece, not a byte: "é" 40 times is 80 bytes of UTF-8 but 40 characters, which is what
// tells the two ways of counting apart.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

constexpr std::string_view no_name = "a tag needs a name";
// The 40 is spelled out rather than taken from max_name_chars, so changing the constant alone
// makes the test fail.
constexpr std::string_view too_long = "a tag's name is at most 40 characters; say more in its description";
constexpr std::string_view no_activity_description = "a tag needs a description: what an activity must be about to get it";
constexpr std::string_view no_lead_description = "a tag needs a description: what a lead must be to get it";
constexpr std::string_view no_company_description = "a tag needs a description: what a company must be to get it";

TEST(TagCheck, DescribesTheFirstProblem) {
  // One input with the answer expected for an activity, a lead and a company tag; none means the
  // tag is accepted. Problems with the name read the same in all three columns, and only a missing
  // description differs.
  struct Row {
    std::string name, description;
    std::optional<std::string_view> activity, lead, company;
  };
  const Row rows[] = {
      {"Hiring", "Posts about hiring", std::nullopt, std::nullopt, std::nullopt},
      // A name of blanks is no name, whatever the description.
      {"   ", "Posts about hiring", no_name, no_name, no_name},
      {"   ", "", no_name, no_name, no_name},
      {"", "x", no_name, no_name, no_name},
      {"\u3000\u00A0\n", "x", no_name, no_name, no_name},
      // 40 characters after trimming pass, blanks around them or not.
      {repeat("x", 40), "d", std::nullopt, std::nullopt, std::nullopt},
      {"  " + repeat("x", 40) + "\t ", "d", std::nullopt, std::nullopt, std::nullopt},
      // 41 fail, before the description is looked at.
      {repeat("x", 41), "d", too_long, too_long, too_long},
      {repeat("x", 41), "", too_long, too_long, too_long},
      // Characters are counted, not bytes.
      {repeat("é", 40), "d", std::nullopt, std::nullopt, std::nullopt},
      {repeat("日", 41), "d", too_long, too_long, too_long},
      // A description of blanks is missing.
      {"Hiring", "", no_activity_description, no_lead_description, no_company_description},
      {"Hiring", " \n\t\u2003", no_activity_description, no_lead_description, no_company_description},
      {"Hiring", " x ", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    // The function returns an optional string and the row holds an optional view; they are equal
    // when both are empty or their texts match.
    EXPECT_EQ(describe_tag_problem(row.name, row.description), row.activity) << row.name << "|" << row.description;
    EXPECT_EQ(describe_subject_tag_problem(Subject::lead, row.name, row.description), row.lead) << row.name;
    EXPECT_EQ(describe_subject_tag_problem(Subject::company, row.name, row.description), row.company) << row.name;
  }
}

TEST(TagCheck, SubjectJson) {
  EXPECT_EQ(json::to_text(Subject::company), R"("company")");
  EXPECT_EQ(json::from_text<Subject>(R"("lead")"), Subject::lead);
  // The spelling is matched exactly, so a capital letter is enough to be refused, and the error
  // lists the accepted words.
  EXPECT_EQ(json::from_value<Subject>(json::Json("Lead")).error(), "unknown variant `Lead`, expected `lead` or `company`");
  const auto schema = json::root_schema<Subject>();
  EXPECT_EQ((*schema)["enum"], json::Json::parse(R"(["lead","company"])"));
  // The enumeration in subject.h is given a name and its values but no descriptive text, so the
  // schema has none either.
  EXPECT_FALSE(schema->contains("description"));
  EXPECT_EQ((*schema)["title"], "plovern_core::tagging::Subject");
}

}  // namespace
}  // namespace plovern_core::tagging
