/*
 * Checks the JSON reading of the tag records, their schemas and the lookup of ids by name. The
 * reading tests are tables that pair a JSON text with the error expected of it, so a new case is
 * one more entry. The lookup test builds small tag sets, runs each row against one of them and
 * expects either a list of ids or a complete message.
 */
#include "desktop/models/tagging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/models/test_support.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib::models::tagging {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::cases::run_all;
using plovern_core::tagging::Subject;

TEST(TaggingRecords, RoundTrip) {
  testing::expect_round_trips<SubjectTag>();
  testing::expect_round_trips<Retagged>();
}

TEST(TaggingRecords, ReadingCases) {
  // `1.0` is refused although it is whole, because a number written with a point counts as
  // floating. Null does not stand for an empty description. A record may also come as an array,
  // its values in the order the fields are described, so reordering the fields would change what
  // such a text means; its length must be exact, and five of six values fail.
  run_all<SubjectTag>({
      {"all six",
       R"({"id":"t1","name":"Hiring","description":"d","createdBy":"u","createdAt":1,"updatedAt":2})", ""},
      {"others skipped",
       R"({"id":"t1","name":"H","description":"d","createdBy":"u","createdAt":1,"updatedAt":2,"count":3})",
       ""},
      {"no updatedAt", R"({"id":"t1","name":"H","description":"d","createdBy":"u","createdAt":1})",
       "missing field `updatedAt`"},
      {"description null",
       R"({"id":"t1","name":"H","description":null,"createdBy":"u","createdAt":1,"updatedAt":2})",
       "invalid type: null, expected a string"},
      {"name twice",
       R"({"id":"t1","name":"H","name":"I","description":"d","createdBy":"u","createdAt":1,"updatedAt":2})",
       "duplicate field `name`"},
      {"time a fraction",
       R"({"id":"t1","name":"H","description":"d","createdBy":"u","createdAt":1.0,"updatedAt":2})",
       "invalid type: floating point `1.0`, expected i64"},
      {"array form", R"(["t1","H","d","u",1,2])", ""},
      {"array form short", R"(["t1","H","d","u",1])",
       "invalid length 5, expected struct SubjectTag with 6 elements"},
      {"trailing data",
       R"({"id":"t1","name":"H","description":"d","createdBy":"u","createdAt":1,"updatedAt":2}])",
       "trailing characters"},
  });
  // The count is an unsigned 32-bit number. 4294967296 is 2^32, one past the largest value
  // 4294967295, and is refused rather than wrapped to 0.
  run_all<Retagged>({
      {"both", R"({"tagged":2,"missing":["x"]})", ""},
      {"no missing", R"({"tagged":2})", "missing field `missing`"},
      {"negative count", R"({"tagged":-1,"missing":[]})", "invalid value: integer `-1`, expected u32"},
      {"count past u32", R"({"tagged":4294967296,"missing":[]})",
       "invalid value: integer `4294967296`, expected u32"},
      {"tagged twice", R"({"tagged":1,"tagged":1,"missing":[]})", "duplicate field `tagged`"},
      {"array form", R"([0,[]])", ""},
      {"array form short", R"([0])", "invalid length 1, expected struct Retagged with 2 elements"},
  });
}

TEST(TaggingRecords, Schemas) {
  // The record's own text, "A lead's or a company's tag.", is absent from the expected schema
  // while the texts of its fields are there: the output schema drops only the description at the
  // top.
  EXPECT_TRUE(json::cases::same_schema(testing::without_empty_defs(*json::output_schema<SubjectTag>()), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "type": "object",
    "properties": {
      "id": { "type": "string" },
      "name": { "type": "string", "description": "\"Decision maker\"; unique in its set whatever its case." },
      "description": { "type": "string", "description": "What a lead or company must be to get it." },
      "createdBy": { "type": "string" },
      "createdAt": { "type": "integer", "format": "int64" },
      "updatedAt": { "type": "integer", "format": "int64" } },
    "required": ["id", "name", "description", "createdBy", "createdAt", "updatedAt"] })"));
  const auto& retagged = *json::root_schema<Retagged>();
  // The minimum of 0 comes from the member being unsigned, in line with the refusal of -1 above.
  EXPECT_EQ(retagged["properties"]["tagged"],
            Json::parse(R"({"type":"integer","format":"uint32","minimum":0})"));
  EXPECT_EQ(retagged["properties"]["missing"], Json::parse(R"({"type":"array","items":{"type":"string"}})"));
  EXPECT_EQ(retagged["required"], Json::parse(R"(["tagged","missing"])"));
  // The root schema keeps the description at the top, which the output schema checked below leaves
  // out.
  EXPECT_EQ(retagged["description"],
            "What changing the tags of many leads or companies at once did (api/src/tagging, `retag`):\n"
            "how many of the ids given were the org's and so retagged, and those that were not (unknown,\n"
            "another org's, or a lead removed).\n\n"
            "  3 ids given, 1 of them no lead's → { tagged: 2, missing: [\"<that id>\"] }");
  EXPECT_FALSE(json::output_schema<Retagged>()->contains("description"));
}

// Fills the members the lookup never reads with fixed values, so the tags below differ only in id
// and name.
SubjectTag tag(std::string id, std::string name) {
  return SubjectTag{.id = std::move(id),
                    .name = std::move(name),
                    .description = "d",
                    .created_by = "u",
                    .created_at = 1,
                    .updated_at = 2};
}

TEST(TaggingRecords, ResolveSubjectTags) {
  const std::vector<SubjectTag> company_tags = {tag("t1", "Hiring"), tag("t2", "Customer")};
  // "ÉQUIPE" is there because lowering it takes more than ASCII rules: "équipe" must find l3.
  const std::vector<SubjectTag> lead_tags = {tag("l1", "Decision maker"), tag("l2", "Champion"),
                                             tag("l3", "ÉQUIPE")};
  struct Row {
    const char* name;
    Subject subject;
    // Points at one of the local vectors, which have to outlive the rows.
    const std::vector<SubjectTag>* tags;
    std::vector<std::string> names;
    std::vector<std::string> ids;  // when it resolves
    // Null marks a row that must resolve. When a message is set, `ids` is not looked at.
    const char* message;           // when it fails
  };
  // Both names lower to "hiring", which the rule of unique names would not allow in one set; the
  // row using them pins that the earlier tag, t1, is taken.
  const std::vector<SubjectTag> same_names = {tag("t1", "Hiring"), tag("t9", "HIRING")};
  const std::vector<SubjectTag> none;
  // Blanks sit around the stored names, among them U+00A0, the no-break space, so trimming must
  // know Unicode blanks and reach the stored side too. " VENDOR" and the second name both become
  // "vendor", giving p2.
  const std::vector<SubjectTag> padded = {tag("p1", " Partner\t"), tag("p2", "\u00a0Vendor ")};
  // Each name gives one id, repeats included: champion, Decision maker, CHAMPION gives l2, l1, l2.
  // Only the ends are trimmed, so "decision  maker" with two spaces inside finds nothing. One miss
  // fails the whole call: "hiring" alone would give t1, but beside an unknown name only the
  // message comes back.
  const Row rows[] = {
      {"no names", Subject::lead, &none, {}, {}, nullptr},
      {"case and blanks around", Subject::lead, &lead_tags, {"  decision MAKER \t"}, {"l1"}, nullptr},
      {"in the order of the names, twice",
       Subject::lead,
       &lead_tags,
       {"champion", "Decision maker", "CHAMPION"},
       {"l2", "l1", "l2"},
       nullptr},
      {"the first match taken", Subject::company, &same_names, {"hiring"}, {"t1"}, nullptr},
      {"unicode lower case", Subject::lead, &lead_tags, {"équipe"}, {"l3"}, nullptr},
      {"stored names trimmed too", Subject::company, &padded, {"partner", " VENDOR"}, {"p1", "p2"}, nullptr},
      {"white space inside compared as it stands",
       Subject::lead,
       &lead_tags,
       {"decision  maker"},
       {},
       "no lead tag named \"decision  maker\"; the lead tags are \"Decision maker\", \"Champion\", "
       "\"ÉQUIPE\""},
      {"one missing",
       Subject::company,
       &company_tags,
       {"hiring", "Decision maker"},
       {},
       "no company tag named \"Decision maker\"; the company tags are \"Hiring\", \"Customer\""},
      {"two missing, in order, trimmed",
       Subject::lead,
       &lead_tags,
       {" VIP ", "champion", "Buyer"},
       {},
       "no lead tag named \"VIP\", \"Buyer\"; the lead tags are \"Decision maker\", \"Champion\", "
       "\"ÉQUIPE\""},
      {"no tags of the kind",
       Subject::company,
       &none,
       {"Hiring"},
       {},
       "no company tag named \"Hiring\"; the org has no company tags"},
      {"no lead tags", Subject::lead, &none, {"x"}, {}, "no lead tag named \"x\"; the org has no lead tags"},
  };
  for (const Row& row : rows) {
    // Names the row in any failure below. A failed ASSERT leaves the whole test, so the rows after
    // it do not run.
    SCOPED_TRACE(row.name);
    const auto got = resolve_subject_tags(row.subject, *row.tags, row.names);
    if (row.message == nullptr) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, row.ids);
    } else {
      ASSERT_FALSE(got);
      // Compared whole, which pins the order of the unmatched names, their trimming, and the
      // stored tag names being shown in their original case.
      EXPECT_EQ(got.error(), row.message);
    }
  }
}

}  // namespace
}  // namespace plovern_lib::models::tagging
