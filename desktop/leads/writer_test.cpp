/*
 * Pins the exact JSON text of one lead, then checks that lists and pages embed that same text
 * unchanged.
 */
#include "desktop/leads/writer.h"

#include <gtest/gtest.h>

namespace plovern_lib::search {
namespace {

TEST(LeadWriter, WritesEveryKeyInOrderAbsentOnesAsNull) {
  Lead lead;
  lead.id = "a";
  lead.owner_id = "u1";
  lead.linkedin_url = "https://www.linkedin.com/in/a";
  lead.created_at = 1;
  lead.stage = plovern_core::stages::stage::Stage::warm;
  // Tag lists left empty must show as [], not as null like the other unset fields.
  const std::string one =
      R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,"pictureUrl":null,)"
      R"("headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
      R"("companyTagIds":[],"stage":"warm"})";
  std::string out;
  write_lead(lead, out);
  EXPECT_EQ(out, one);
  EXPECT_EQ(write_lead_list({lead, lead}), "[" + one + "," + one + "]");
  EXPECT_EQ(write_lead_list({}), "[]");
  // 4294967295 is the largest unsigned 32-bit value: a total squeezed through a signed 32-bit
  // integer would print as -1.
  EXPECT_EQ(write_lead_page(Page{{lead}, 4294967295u, std::nullopt}),
            R"({"leads":[)" + one + R"(],"total":4294967295,"next":null})");
  EXPECT_EQ(write_lead_page(Page{{}, 0, "b"}), R"({"leads":[],"total":0,"next":"b"})");
}

}  // namespace
}  // namespace plovern_lib::search
