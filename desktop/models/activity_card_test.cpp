/*
 * Pins the JSON form of ActivityCard and of mcp::Recorded, which holds a list of cards: their
 * schemas, their written text and what reading a card accepts or refuses. Both schema tests split
 * a generated schema in two, comparing the top level with a handwritten golden and passing the
 * $defs to expect_card_definitions. That helper builds the nested definitions it expects through
 * definition_of, so they need no golden here. The other tests go through the JSON text, with
 * kActivity as the activity inside each card.
 */
#include "desktop/models/activity_card.h"

#include <gtest/gtest.h>

#include <set>

#include "desktop/mcp/recorded.h"
#include "json/cases.h"

namespace plovern_lib::models::activities {
namespace {

namespace json = plovern_core::json;
using json::Json;

// Written by hand from the card's documentation; the definitions it refers
// to are those of their own records, each checked against its own golden.
constexpr const char* kCardDefinition = R"json({
  "description": "A lead's activity as the user reviews it: the post or comment, what Claude proposed for it\n(`None` while it has none), what is scheduled for it, the earliest made first, what was\ndone on LinkedIn, the earliest first, and what people did in answer to the user's comments\namong it, the earliest first.",
  "type": "object",
  "properties": {
    "activity": { "$ref": "#/$defs/Activity" },
    "proposal": { "anyOf": [{ "$ref": "#/$defs/Proposal" }, { "type": "null" }] },
    "schedules": { "type": "array", "items": { "$ref": "#/$defs/Schedule" } },
    "engagements": { "type": "array", "items": { "$ref": "#/$defs/Engagement" } },
    "responses": { "type": "array", "items": { "$ref": "#/$defs/Response" } }
  },
  "required": ["activity", "schedules", "engagements", "responses"]
})json";

// The $ref points into $defs, which the test removes before comparing, so the card's definition is
// checked separately.
constexpr const char* kRecordedSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": { "activities": { "type": "array", "items": { "$ref": "#/$defs/ActivityCard" } } },
  "required": ["activities"]
})json";

// Every definition a card's schema holds, under its name.
const std::set<std::string> kCardDefinitions = {"Activity",
                                                "plovern_core::stages::stage::Stage",
                                                "plovern_core::activities::Kind",
                                                "Target",
                                                "Media",
                                                "Image",
                                                "ImageKind",
                                                "Card",
                                                "CardKind",
                                                "plovern_core::activities::Importance",
                                                "Counted",
                                                "ReactionCount",
                                                "plovern_core::engagements::Reaction",
                                                "plovern_core::proposals::Status",
                                                "Proposal",
                                                "plovern_core::proposals::Kind",
                                                "Choice",
                                                "Suggestion",
                                                "plovern_core::proposals::Action",
                                                "Schedule",
                                                "plovern_core::schedules::Status",
                                                "Engagement",
                                                "plovern_core::engagements::Source",
                                                "Response",
                                                "Person"};

// A record's definition as it stands under another schema's "$defs": its
// own output schema less the document's keys, with its description.
template <class T>
Json definition_of() {
  // A copy, because the schema behind the pointer is shared with later callers and the erasures
  // must not reach it.
  Json own = *json::output_schema<T>();
  own.erase("$schema");
  own.erase("$defs");
  const Json& root = *json::root_schema<T>();
  if (root.contains("description")) own["description"] = root["description"];
  return own;
}

// Expects defs without ActivityCard, which kCardDefinitions does not list. The two name sets must
// be equal, so an extra definition fails as well as a missing one, and a record newly reachable
// from the card has to be added to the set. Six definitions are then compared in full, the rest by
// name.
void expect_card_definitions(const Json& defs) {
  std::set<std::string> names;
  for (const auto& [name, def] : defs.items()) names.insert(name);
  EXPECT_EQ(names, kCardDefinitions);
  EXPECT_TRUE(
      json::cases::same_schema(defs["Activity"], definition_of<models::activities::Activity>().dump()));
  EXPECT_TRUE(json::cases::same_schema(defs["Proposal"],
                                       definition_of<models::proposals::proposal::Proposal>().dump()));
  EXPECT_TRUE(
      json::cases::same_schema(defs["Schedule"], definition_of<models::schedules::Schedule>().dump()));
  EXPECT_TRUE(
      json::cases::same_schema(defs["Engagement"], definition_of<models::engagements::Engagement>().dump()));
  EXPECT_TRUE(
      json::cases::same_schema(defs["Response"], definition_of<models::responses::Response>().dump()));
  EXPECT_TRUE(json::cases::same_schema(defs["Person"], definition_of<models::responses::Person>().dump()));
}

TEST(ActivityCardSchema, MatchesTheGoldenAndIsSharedOnASecondRequest) {
  const auto card = json::output_schema<ActivityCard>();
  Json own = *card;
  // The golden has a description but neither of these keys, so the copy is brought to that shape
  // first.
  own.erase("$schema");
  own.erase("$defs");
  own["description"] = (*json::root_schema<ActivityCard>())["description"];
  EXPECT_TRUE(json::cases::same_schema(own, kCardDefinition));
  // Read from card, since own has already lost its $defs.
  expect_card_definitions((*card)["$defs"]);
  // Compares addresses, not contents: a second request has to return the very same object.
  EXPECT_EQ(card.get(), json::output_schema<ActivityCard>().get());
}

TEST(RecordedSchema, MatchesTheGoldenAndIsSharedOnASecondRequest) {
  const auto recorded = json::output_schema<mcp::Recorded>();
  Json own = *recorded;
  // Taken out before the erase below, which would discard them.
  Json defs = own["$defs"];
  own.erase("$defs");
  EXPECT_TRUE(json::cases::same_schema(own, kRecordedSchema));
  // Nested here, the card must have the same definition as when it stands alone, so one golden
  // serves both tests.
  EXPECT_TRUE(json::cases::same_schema(defs["ActivityCard"], kCardDefinition));
  defs.erase("ActivityCard");
  expect_card_definitions(defs);
  EXPECT_EQ(recorded.get(), json::output_schema<mcp::Recorded>().get());
  // kRecordedSchema has no description, so the text is checked here on the root schema, line break
  // included.
  EXPECT_EQ(
      (*json::root_schema<mcp::Recorded>())["description"],
      "The activities record_by_hand_on_activity or record_response changed, as the review shows\nthem.");
}

// Serves as input and as expected output, so it must be spelled as the writer spells it: no spaces
// between tokens, members in the written order, absent values as null.
constexpr const char* kActivity =
    R"({"id":"a1","leadId":"l1","leadName":null,"leadUrl":"u","leadPicture":null,)"
    R"("leadStage":null,"leadTags":[],"kind":"comment","url":"v","text":null,)"
    R"("occurredAt":null,"target":null,"media":{"images":[],"card":null},)"
    R"("summary":null,"importance":null,"tags":[],"engagement":null,"createdAt":5,)"
    R"("settledAt":null,"snoozedUntil":null,"archivedAt":null,"proposalId":null,)"
    R"("proposalStatus":null})";

TEST(ActivityCard, WritesEveryMemberWithNullsAndEmptyLists) {
  // The input leaves proposal out and has spaces; the text written back gains "proposal":null in
  // second place and loses the spaces.
  const auto bare =
      json::from_text<ActivityCard>(std::string(R"({ "activity": )") + kActivity +
                                    R"(, "schedules": [], "engagements": [], "responses": [] })");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(json::to_text(*bare), std::string(R"({"activity":)") + kActivity +
                                      R"(,"proposal":null,"schedules":[],"engagements":[],"responses":[]})");
  const auto recorded = json::from_text<mcp::Recorded>(R"({ "activities": [] })");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(json::to_text(*recorded), R"({"activities":[]})");
}

TEST(ActivityCard, ReadingCases) {
  const std::string a = kActivity;
  // Each text stays null until the loop fills it, as the texts are joined from kActivity at run
  // time. Cases and texts pair by index and the loop counts cases, so a new case needs its text at
  // the same position.
  json::cases::Case cases[] = {
      {"no schedules", nullptr, "missing field `schedules`"},
      {"proposal null", nullptr, ""},
      {"one bad schedule fails the card", nullptr,
       "unknown variant `canceled`, expected one of `scheduled`, "
       "`sending`, `done`, `failed`, `cancelled`"},
      {"activity twice", nullptr, "duplicate field `activity`"},
      {"an array of the five", nullptr, ""},
  };
  // The first text lacks proposal too, yet the error names schedules, since proposal is optional.
  // The third has canceled where cancelled is accepted. The fourth repeats activity and also lacks
  // the three lists, so the duplicate has to be reported ahead of the missing fields. The last
  // gives the members by position, with null in the place of proposal.
  const std::string texts[] = {
      R"({ "activity": )" + a + R"(, "engagements": [], "responses": [] })",
      R"({ "activity": )" + a +
          R"(, "proposal": null, "schedules": [], "engagements": [], "responses": [] })",
      R"({ "activity": )" + a +
          R"(, "schedules": [{ "id": "s", "proposalId": "p", "part": "repost", "dueAt": 1,
        "status": "canceled", "createdAt": 1, "updatedAt": 1 }], "engagements": [], "responses": [] })",
      R"({ "activity": )" + a + R"(, "activity": )" + a + "}",
      "[" + a + ", null, [], [], []]",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Borrows the characters of texts[i], so texts must stay alive and unchanged while the case
    // runs.
    cases[i].text = texts[i].c_str();
    json::cases::run<ActivityCard>(cases[i]);
  }
}

}  // namespace
}  // namespace plovern_lib::models::activities
