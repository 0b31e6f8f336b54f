/*
 * Checks the company record against its JSON: what may be left out, which error a broken input
 * gives, the exact text written and the schema. Reading is tried both from text and, through
 * `deserialize_company`, from a parsed value. The schema test compares with a stored JSON file, so
 * changing a field or its description means updating that file and the texts here together.
 */
#include "desktop/models/companies.h"

#include <gtest/gtest.h>

#include "desktop/models/test_support.h"
#include "json/cases.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::models::companies {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::cases::run_all;

// Has the nine required keys and no others. `leadCount` is 3 and not 0, so a value lost in reading
// would show in the written text.
constexpr const char* minimal_company =
    R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/tamrick/","industries":[],"specialities":[],)"
    R"("createdBy":"u1","leadCount":3,"tagIds":[],"createdAt":1,"updatedAt":2})";

TEST(CompanyRecord, RoundTrip) {
  testing::expect_round_trips<Company>();
}

// The full array has 24 places: two texts, six nulls up to `logoUrl`, two lists, eight nulls up to
// `assigneeId`, then the last six. With just `["c1","x"]`, places 2 to 7 may be absent, and the
// error gives length 8, where `industries` should be. A null is refused for a list and also inside
// one, while the optional fields take it. `{"leadCount":0}` lacks eight required fields and names
// `id`, the first of them.
TEST(CompanyRecord, ReadingCases) {
  run_all<Company>({
      {"the nine required", minimal_company, ""},
      {"a future field ignored",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2,"rank":{"a":[1]}})",
       ""},
      {"nullable fields null",
       R"({"id":"c1","linkedinUrl":"x","linkedinId":null,"name":null,"website":null,"employeeCount":null,"lookedUpAt":null,"industries":[],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       ""},
      {"no industries",
       R"({"id":"c1","linkedinUrl":"x","specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "missing field `industries`"},
      {"no specialities",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "missing field `specialities`"},
      {"no lead count",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","tagIds":[],"createdAt":1,"updatedAt":2})",
       "missing field `leadCount`"},
      {"no tag ids",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","leadCount":0,"createdAt":1,"updatedAt":2})",
       "missing field `tagIds`"},
      {"first missing in order", R"({"leadCount":0})", "missing field `id`"},
      {"industries null",
       R"({"id":"c1","linkedinUrl":"x","industries":null,"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "invalid type: null, expected a sequence"},
      {"null in a list",
       R"({"id":"c1","linkedinUrl":"x","industries":[null],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "invalid type: null, expected a string"},
      {"count as text",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","leadCount":"3","tagIds":[],"createdAt":1,"updatedAt":2})",
       "invalid type: string \"3\", expected i64"},
      {"year a fraction",
       R"({"id":"c1","linkedinUrl":"x","foundedYear":1999.5,"industries":[],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "invalid type: floating point `1999.5`, expected i64"},
      {"name twice",
       R"({"id":"c1","name":"A","name":"B","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})",
       "duplicate field `name`"},
      {"array form",
       R"(["c1","x",null,null,null,null,null,null,[],[],null,null,null,null,null,null,null,null,"u",null,0,[],1,2])",
       ""},
      {"array form short", R"(["c1","x"])", "invalid length 8, expected struct Company with 24 elements"},
      {"trailing data",
       R"({"id":"c1","linkedinUrl":"x","industries":[],"specialities":[],"createdBy":"u","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2} 1)",
       "trailing characters"},
      {"not an object", "null", "invalid type: null, expected struct Company"},
  });
}

// Goes from a parsed value to text. The fifteen fields missing from the input come back as null,
// each in its place in the record's order.
TEST(CompanyRecord, WritesEveryFieldInOrder) {
  const auto company = deserialize_company(Json::parse(minimal_company));
  ASSERT_TRUE(company) << company.error();
  EXPECT_FALSE(company->looked_up_at);  // still being looked up, never 0
  EXPECT_EQ(
      json::to_text(*company),
      R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/tamrick/","linkedinId":null,"name":null,)"
      R"("tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],"specialities":[],)"
      R"("employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,"headquarters":null,)"
      R"("companyType":null,"phone":null,"assigneeId":null,"createdBy":"u1","lookedUpAt":null,"leadCount":3,)"
      R"("tagIds":[],"createdAt":1,"updatedAt":2})");
  // `id` is present here, so the next required field in order is the one named, and the reader's
  // message reaches the caller unchanged.
  const auto failed = deserialize_company(Json::parse(R"({"id":"c1"})"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "missing field `linkedinUrl`");
}

TEST(CompanyRecord, OutputSchema) {
  const auto& s = *json::output_schema<Company>();
  EXPECT_TRUE(json::cases::same_schema(
      testing::without_empty_defs(s),
      json::testing_support::read_json_file(
          plovern_testing::desktop_source_file("models/testdata/company.output.schema.json").string())
          .dump()));
  // Asks again and compares addresses: the same object is given each time, which is also why `s`
  // stays valid after the first handle is gone.
  EXPECT_EQ(json::output_schema<Company>().get(), &s);
  // The whole schema keeps its title and description for other uses.
  const auto& root = *json::root_schema<Company>();
  // The title is the type's short name, without the namespaces that the description gives with it.
  EXPECT_EQ(root["title"], "Company");
  // A page of companies holds the definition with the record's description.
  const Json defs = testing::listed_definitions<Company>("Company");
  // The text is repeated here in full, line breaks included, so that a change to it in the header
  // is noticed.
  EXPECT_EQ(defs["Company"]["description"],
            "A company.\n\n```json\n"
            "{ \"id\": \"…\", \"linkedinUrl\": \"https://www.linkedin.com/company/tamrick/\", "
            "\"linkedinId\": \"76543210\",\n"
            "  \"name\": \"Tamrick\", \"industries\": [\"Software Development\"], \"employeeRange\": "
            "\"11-50\", …,\n"
            "  \"assigneeId\": \"…\", \"lookedUpAt\": 1767225600000, \"leadCount\": 3, \"tagIds\": [\"…\"], "
            "… }\n```");
  EXPECT_EQ(root["description"], defs["Company"]["description"]);
}

}  // namespace
}  // namespace plovern_lib::models::companies
