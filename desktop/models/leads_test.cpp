/*
 * Pins how a Lead is read, written and described in a schema. The reading cases feed small JSON
 * texts to the codec and compare the exact error; the writing test starts from the same minimal
 * lead and checks the whole output; the schema test compares with a file in testdata. A change to
 * the description in leads.h therefore tends to need a change here too.
 */
#include "desktop/models/leads.h"

#include <gtest/gtest.h>

#include "desktop/models/test_support.h"
#include "json/cases.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::models::leads {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::cases::run_all;
using plovern_core::stages::stage::Stage;

// Just the four required keys. The writing test repeats these values in its expected texts, so
// change them together.
constexpr const char* minimal_lead =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/maya/","createdAt":7})";

TEST(LeadRecord, RoundTrip) {
  testing::expect_round_trips<Lead>();
}

// Each case is a name, the text to read and the expected error, where an empty error means the
// text must be read. With several fields missing, the error names the first in the description's
// order: `{"linkedinUrl":"x"}` reports `id`, not `ownerId`. Stage names are case-sensitive, so
// `Warm` is refused.
TEST(LeadRecord, ReadingCases) {
  // The short array has 3 elements but fails at length 7: the four optional fields after them pass
  // as empty, and `createdAt`, at index 7, is the first that can't. With 8 elements it reads, and
  // a 14th is trailing. `defaulted` covers a missing `tagIds` but not a null one, while `stage`
  // takes null because its type is optional. 9223372036854775808 is 2^63, one more than an i64
  // holds.
  run_all<Lead>({
      {"the four required", minimal_lead, ""},
      {"unknown keys skipped",
       R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"score":{"a":1}})", ""},
      {"no id", R"({"ownerId":"u1","linkedinUrl":"x","createdAt":7})", "missing field `id`"},
      {"no owner", R"({"id":"l1","linkedinUrl":"x","createdAt":7})", "missing field `ownerId`"},
      {"no address", R"({"id":"l1","ownerId":"u1","createdAt":7})", "missing field `linkedinUrl`"},
      {"no time", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x"})", "missing field `createdAt`"},
      {"first missing named", R"({"linkedinUrl":"x"})", "missing field `id`"},
      {"stage twice",
       R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"stage":"warm","stage":"cold"})",
       "duplicate field `stage`"},
      {"unknown stage", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"stage":"Warm"})",
       "unknown variant `Warm`, expected one of `new`, `warming`, `warm`, `invited`, `connected`, "
       "`messaged`, "
       "`converted`, `cold`, `abandoned`"},
      {"stage null", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"stage":null})", ""},
      {"tags null", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"tagIds":null})",
       "invalid type: null, expected a sequence"},
      {"a tag id a number", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"tagIds":[1]})",
       "invalid type: integer `1`, expected a string"},
      {"time too big", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"negative time", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":-1})", ""},
      {"removed as text", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7,"removedAt":"1"})",
       "invalid type: string \"1\", expected i64"},
      {"array form, required only", R"(["l1","u1","x",null,null,null,null,7])", ""},
      {"array form short", R"(["l1","u1","x"])", "invalid length 7, expected struct Lead with 13 elements"},
      {"array form long", R"(["l1","u1","x",null,null,null,null,7,null,null,[],[],null,1])",
       "trailing characters"},
      {"trailing data", R"({"id":"l1","ownerId":"u1","linkedinUrl":"x","createdAt":7}{})",
       "trailing characters"},
      {"a list", R"(7)", "invalid type: integer `7`, expected struct Lead"},
  });
}

TEST(LeadRecord, WritesEveryFieldInOrder) {
  const auto lead = json::from_text<Lead>(minimal_lead);
  // Stops the test on a failed read, since the lines below dereference `lead`.
  ASSERT_TRUE(lead) << lead.error();
  EXPECT_TRUE(lead->tag_ids.empty() && lead->company_tag_ids.empty());
  EXPECT_FALSE(lead->stage || lead->name || lead->removed_at || lead->archived_at);
  // Four keys went in and thirteen come out: empty optionals are written as null and empty lists
  // as `[]`, none left out.
  EXPECT_EQ(
      json::to_text(*lead),
      R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/maya/","name":null,)"
      R"("pictureUrl":null,"headline":null,"location":null,"createdAt":7,"removedAt":null,"archivedAt":null,)"
      R"("tagIds":[],"companyTagIds":[],"stage":null})");
  // Sets one member of each kind (text, time, list, stage) and leaves the rest, so the output
  // shows set and empty fields side by side.
  Lead full = *lead;
  full.name = "Maya";
  full.archived_at = 9;
  full.tag_ids = {"t1", "t2"};
  // The enumerator ends in an underscore because `new` is a C++ keyword; the JSON name is plain
  // `new`.
  full.stage = Stage::new_;
  EXPECT_EQ(
      json::to_text(full),
      R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/maya/","name":"Maya",)"
      R"("pictureUrl":null,"headline":null,"location":null,"createdAt":7,"removedAt":null,"archivedAt":9,)"
      R"("tagIds":["t1","t2"],"companyTagIds":[],"stage":"new"})");
}

TEST(LeadRecord, Schema) {
  const auto& s = *json::output_schema<Lead>();
  // The expected schema is a file in the source tree, so a deliberate change to the record's shape
  // has to be made there as well.
  EXPECT_TRUE(json::cases::same_schema(
      s, json::testing_support::read_json_file(
             plovern_testing::desktop_source_file("models/testdata/lead.output.schema.json").string())
             .dump()));
  // The title is the last part of the described name, without its namespaces, while the nested
  // Stage is listed under its full name.
  EXPECT_EQ(json::root_schema<Lead>()->at("title"), "Lead");
  EXPECT_TRUE(testing::listed_definitions<Lead>("Lead").contains("plovern_core::stages::stage::Stage"));
}

}  // namespace
}  // namespace plovern_lib::models::leads
