/*
 * Pins the JSON form of Person, Response and Notified from both sides: their schemas against
 * goldens, and their values by reading texts, writing them out and comparing. The goldens are
 * joined from shared fragments, because the same alternatives and definitions recur in the
 * Response and Notified schemas. The case tables pair an input with the error text wanted of it,
 * so a changed message in the JSON library shows up here as well. The last test describes a record
 * of its own to see how types of the same name share one schema.
 */
#include "desktop/models/responses.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop/state/notified.h"
#include "diffs/diff.h"
#include "engagements/content.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib::models::responses {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;
using plovern_lib::state::Notified;

// The response content's alternatives, the reaction kind and the person,
// as each schema holding them has them.
constexpr const char* kContentOneOf = R"json("oneOf": [
    { "description": "Reacted to the comment; `None` when LinkedIn does not say how (\"Mira Kestel and 1 other\nreacted to your comment.\").",
      "type": "object",
      "properties": {
        "reaction": { "anyOf": [{ "$ref": "#/$defs/plovern_core::engagements::Reaction" }, { "type": "null" }] },
        "part": { "type": "string", "const": "reaction" } },
      "required": ["part"] },
    { "description": "Replied to the comment with `text`, perhaps cut short, as the comment `urn` on LinkedIn.",
      "type": "object",
      "properties": { "text": { "type": "string" }, "urn": { "type": "string" },
                      "part": { "type": "string", "const": "reply" } },
      "required": ["part", "text", "urn"] }
  ])json";
// An entry without outer braces, to be spliced into a `$defs` object. The six kinds stand in the
// same order as in the error for the unknown kind `wow` below.
constexpr const char* kReactionDef =
    R"json("plovern_core::engagements::Reaction": { "type": "string", "enum": ["like", "celebrate", "support", "love", "insightful", "funny"] })json";
// Keyed by the bare `Person`, while the reaction kind is keyed by its qualified name, and each
// `$ref` in the goldens has to use the same spelling. Inside this raw string `\n` stays two
// characters, which the JSON parser turns into a line break; in the plain literal of
// kPersonDescription the compiler does so.
constexpr const char* kPersonDef = R"json("Person": {
    "description": "Who made a response, as the notification names them, with their profile when it links one.\n\n```json\n{ \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" }\n```",
    "type": "object", "additionalProperties": false,
    "properties": { "name": { "type": "string" }, "url": { "type": ["string", "null"] } },
    "required": ["name"] })json";

// Written by hand from the records' documentation.
constexpr const char* kPersonDescription =
    "Who made a response, as the notification names them, with their profile when it links one.\n\n```json\n"
    "{ \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" }\n```";

// Has no description at its root: that text is checked apart, on root_schema. `url` may be null
// and is left out of `required`, as an optional field is.
constexpr const char* kPersonSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "additionalProperties": false,
  "properties": { "name": { "type": "string" }, "url": { "type": ["string", "null"] } },
  "required": ["name"],
  "$defs": {}
})json";

// Because the content is flattened, its alternatives form a `oneOf` at the root, beside the
// record's own properties, and `part` is required within each alternative instead of in the root
// list. There is no `additionalProperties`, since the record is open. The text is joined when the
// program starts; the fragments are constexpr, so they are ready before it.
const std::string kResponseSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "engagementId": { "description": "The user's comment it answers.", "type": "string" },
    "by": { "$ref": "#/$defs/Person" },
    "byLead": { "description": "Whether the lead made it: their profile is the one `by` links.", "type": "boolean" },
    "madeAt": { "description": "About when it was made on LinkedIn, in milliseconds.", "type": "integer", "format": "int64" },
    "createdAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "engagementId", "by", "byLead", "madeAt", "createdAt"],
  )json" + std::string(kContentOneOf) +
                                    R"json(,
  "$defs": {
    )json" + std::string(kReactionDef) +
                                    R"json(,
    )json" + std::string(kPersonDef) +
                                    R"json(
  }
})json";

// Here the content is not flattened: `response` points to a `Content` definition, and the same
// `oneOf` fragment sits inside that, together with the union's description. The property keeps a
// description of its own next to the `$ref`. Both this record and Person are closed, but the
// content's alternatives are not.
const std::string kNotifiedSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "additionalProperties": false,
  "properties": {
    "commentUrn": { "description": "The user's comment answered, as LinkedIn names it, with the post it is on.", "type": "string" },
    "commentText": {
      "description": "The comment's text as the notification shows it, perhaps cut short (\"…\"); null when it\nshows none.",
      "type": ["string", "null"]
    },
    "response": { "description": "What was made in answer to it.", "$ref": "#/$defs/Content" },
    "by": { "description": "Who made it.", "$ref": "#/$defs/Person" },
    "madeAt": { "description": "About when, in milliseconds, as the notification tells it (\"12m\" ago).", "type": "integer", "format": "int64" }
  },
  "required": ["commentUrn", "response", "by", "madeAt"],
  "$defs": {
    "Content": {
      "description": "What a response is, with what it carries. In JSON, tagged by its part:\n\n```json\n{ \"part\": \"reaction\", \"reaction\": \"like\" }\n{ \"part\": \"reaction\", \"reaction\": null }\n{ \"part\": \"reply\", \"text\": \"Thanks, Tovik!\",\n  \"urn\": \"urn:li:comment:(ugcPost:7516386688269733891,7517512688768274432)\" }\n```",
      )json" + std::string(kContentOneOf) +
                                    R"json(
    },
    )json" + std::string(kReactionDef) +
                                    R"json(,
    )json" + std::string(kPersonDef) +
                                    R"json(
  }
})json";

// Compares each output schema with its golden and each root description with its documentation.
// The two come from different calls, since output_schema leaves out the description that
// root_schema carries.
TEST(ResponseSchemas, MatchTheGoldensAndAreSharedOnASecondRequest) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<Person>(), kPersonSchema));
  EXPECT_EQ((*json::root_schema<Person>())["description"], kPersonDescription);
  const auto response = json::output_schema<Response>();
  EXPECT_TRUE(json::cases::same_schema(*response, kResponseSchema));
  // Compares addresses, not contents: the second request must give the very same schema object.
  // `response` still holds the first one, so an equal address cannot come from memory freed and
  // used again.
  EXPECT_EQ(response.get(), json::output_schema<Response>().get());
  // The content's tag comes first among each alternative's required keys.
  for (const auto& alternative : (*response)["oneOf"]) EXPECT_EQ(alternative["required"][0], "part");
  const auto notified = json::output_schema<Notified>();
  EXPECT_TRUE(json::cases::same_schema(*notified, kNotifiedSchema));
  EXPECT_EQ(notified.get(), json::output_schema<Notified>().get());
  // The root of an output schema carries neither a title nor the record's description; the
  // descriptions are therefore read from root_schema below.
  EXPECT_FALSE(notified->contains("title"));
  EXPECT_FALSE(notified->contains("description"));
  EXPECT_EQ((*json::root_schema<Notified>())["description"],
            "What a LinkedIn notification tells of a response to one of the user's comments, as the Chrome\n"
            "extension reads it on the notifications page (\"Mira Kestel liked your comment.\"). In JSON:\n"
            "\n"
            "```json\n"
            "{ \"commentUrn\": \"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)\",\n"
            "  \"commentText\": \"Well said, Mira! See you…\",\n"
            "  \"response\": { \"part\": \"reaction\", \"reaction\": \"like\" },\n"
            "  \"by\": { \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" },\n"
            "  \"madeAt\": 1791000000000 }\n"
            "```");
  EXPECT_EQ((*json::root_schema<Response>())["description"],
            "One response, as stored. In JSON, its content's fields sit beside the others:\n"
            "\n"
            "```json\n"
            "{ \"id\": \"…\", \"engagementId\": \"…\", \"part\": \"reaction\", \"reaction\": \"like\",\n"
            "  \"by\": { \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" },\n"
            "  \"byLead\": true, \"madeAt\": 1791000000000, \"createdAt\": 1791000000500 }\n"
            "```");
}

// Leaves out both `reaction` and `url`, so the test can show that each absent key is written back
// as null.
constexpr const char* kReaction = R"({ "id": "r1", "engagementId": "e1", "part": "reaction",
  "by": { "name": "Mira Kestel" }, "byLead": true, "madeAt": 1791000000000, "createdAt": 1791000000500 })";

// Checks the written text character for character, so key order counts. The order written is that
// of the description, whatever order was read.
TEST(Response, WritesItsMembersInOrderWithTheContentInPlace) {
  const auto reaction = json::from_text<Response>(kReaction);
  ASSERT_TRUE(reaction) << reaction.error();
  // A default Reaction has no kind, so this shows that the missing key became none and not some
  // default kind.
  EXPECT_EQ(reaction->content, Content(parts::Reaction{}));
  EXPECT_EQ(json::to_text(*reaction),
            R"({"id":"r1","engagementId":"e1","part":"reaction","reaction":null,)"
            R"("by":{"name":"Mira Kestel","url":null},"byLead":true,"madeAt":1791000000000,)"
            R"("createdAt":1791000000500})");
  // The keys come almost in reverse, with `urn` and `text` ahead of `part`, so the content's
  // fields must be kept until the tag tells which alternative they belong to. `seenAt` belongs to
  // neither the record nor the content: it is skipped here and is absent from the text written.
  const auto reply = json::from_text<Response>(
      R"j({ "createdAt": 2, "madeAt": 1, "byLead": false, "by": { "name": "Lee", "url": "https://l" },
           "urn": "urn:li:comment:(ugcPost:1,2)", "text": "Thanks!", "part": "reply", "engagementId": "e1",
           "id": "r2", "seenAt": 3 })j");
  ASSERT_TRUE(reply) << reply.error();
  // The first piece needs the `j` delimiter because the URN ends in `)"`, which would close a
  // plain raw string too early.
  EXPECT_EQ(
      json::to_text(*reply),
      R"j({"id":"r2","engagementId":"e1","part":"reply","text":"Thanks!","urn":"urn:li:comment:(ugcPost:1,2)",)j"
      R"("by":{"name":"Lee","url":"https://l"},"byLead":false,"madeAt":1,"createdAt":2})");
  // Goes back through a JSON value instead of text, so from_value is tried on the flattened form
  // as well as from_text, and the defaulted comparison covers each member.
  const auto back = json::from_value<Response>(json::to_json(*reply));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, *reply);
}

// Fixes which error comes first when several apply. `{ "id": "r" }` lacks both `engagementId` and
// `part`, and the record's own field is the one reported. `{ "part": "reaction", "reaction": "wow"
// }` lacks `id` and more, yet the bad kind is reported, so a value that cannot be read comes
// before a missing key.
TEST(Response, ReadingCases) {
  // The same extra key `seen` passes beside the record's members but is refused inside `by`, since
  // Person is closed. A second `part` is an error, not a replacement for the first. The array
  // holds a value for each of the eight keys in written order and is still refused: a Response is
  // read from an object only, unlike Person and Notified.
  run_all<Response>({
      {"reaction with a kind", R"({ "id": "r", "engagementId": "e", "part": "reaction", "reaction": "love",
        "by": { "name": "D" }, "byLead": true, "madeAt": 1, "createdAt": 2 })",
       ""},
      {"an unknown member", R"({ "id": "r", "engagementId": "e", "part": "reaction", "by": { "name": "D" },
        "byLead": true, "madeAt": 1, "createdAt": 2, "seen": true })",
       ""},
      {"the same member inside by", R"({ "id": "r", "engagementId": "e", "part": "reaction",
        "by": { "name": "D", "seen": true }, "byLead": true, "madeAt": 1, "createdAt": 2 })",
       "unknown field `seen`, expected `name` or `url`"},
      {"no part", R"({ "id": "r", "engagementId": "e", "by": { "name": "D" }, "byLead": true, "madeAt": 1,
        "createdAt": 2 })",
       "missing field `part`"},
      {"own members missed before the part", R"({ "id": "r" })", "missing field `engagementId`"},
      {"unknown part",
       R"({ "id": "r", "engagementId": "e", "part": "share", "by": { "name": "D" }, "byLead": true,
        "madeAt": 1, "createdAt": 2 })",
       "unknown variant `share`, expected `reaction` or `reply`"},
      {"part not a string", R"({ "id": "r", "engagementId": "e", "part": null, "by": { "name": "D" },
        "byLead": true, "madeAt": 1, "createdAt": 2 })",
       "invalid type: null, expected variant identifier"},
      {"part twice", R"({ "id": "r", "engagementId": "e", "part": "reply", "part": "reaction",
        "by": { "name": "D" }, "byLead": true, "madeAt": 1, "createdAt": 2 })",
       "duplicate field `part`"},
      {"reply without urn", R"({ "id": "r", "engagementId": "e", "part": "reply", "text": "t",
        "by": { "name": "D" }, "byLead": true, "madeAt": 1, "createdAt": 2 })",
       "missing field `urn`"},
      {"unknown reaction kind", R"({ "part": "reaction", "reaction": "wow" })",
       "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, "
       "`funny`"},
      {"byLead a string", R"({ "part": "reaction", "byLead": "yes" })",
       "invalid type: string \"yes\", expected a boolean"},
      {"id twice", R"({ "part": "reaction", "id": "a", "id": "b" })", "duplicate field `id`"},
      {"as an array", R"(["r", "e", "reaction", null, { "name": "D" }, true, 1, 2])",
       "invalid type: sequence, expected struct Response"},
      {"trailing data", R"({ "id": "r", "engagementId": "e", "part": "reaction", "by": { "name": "D" },
        "byLead": true, "madeAt": 1, "createdAt": 2 }])",
       "trailing characters"},
  });
}

// An array fills the fields in order and may stop early only where the rest is optional: `["D"]`
// gives a name and no url, while `[]` has nothing for `name`. The 2 in that message counts all the
// fields, not just the required one. A third value is reported as trailing characters, not as a
// wrong length.
TEST(Person, ReadingCases) {
  run_all<Person>({
      {"name alone", R"({ "name": "D" })", ""},
      {"an array", R"(["D", "https://d"])", ""},
      {"an array of the name", R"(["D"])", ""},
      {"an empty array", R"([])", "invalid length 0, expected struct Person with 2 elements"},
      {"an array too long", R"(["D", null, 1])", "trailing characters"},
      {"an extra key", R"({ "name": "D", "headline": "CTO" })",
       "unknown field `headline`, expected `name` or `url`"},
      {"no name", R"({ "url": "u" })", "missing field `name`"},
      {"name twice", R"({ "name": "a", "name": "b" })", "duplicate field `name`"},
  });
}

// Gives each member of the record a value and has no extra key, so what is written back can be
// expected to equal it.
constexpr const char* kNotified =
    R"j({ "commentUrn": "urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)",
  "commentText": "Well said, Mira! See you…", "response": { "part": "reaction", "reaction": "like" },
  "by": { "name": "Mira Kestel", "url": "https://www.linkedin.com/in/mira-kestel" }, "madeAt": 1791000000000 })j";

TEST(Notified, ReadsAndWritesInOrder) {
  const auto n = json::from_value<Notified>(json::Json::parse(kNotified));
  ASSERT_TRUE(n) << n.error();
  // Comparing parsed values keeps the spaces and line breaks of the literal out of it; exact text
  // is checked on the second record.
  EXPECT_EQ(json::to_json(*n), json::Json::parse(kNotified));
  // Three loose forms at once: `commentText` is missing, `by` is the array `["D"]`, and the
  // response has an unknown `x`. Writing evens them out: a null `commentText`, an object with a
  // null `url`, and no `x`.
  const auto bare = json::from_text<Notified>(
      R"({ "commentUrn": "c", "response": { "part": "reply", "text": "t", "urn": "u", "x": 1 }, "by": ["D"],
           "madeAt": 5 })");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(json::to_text(*bare),
            R"({"commentUrn":"c","commentText":null,"response":{"part":"reply","text":"t","urn":"u"},)"
            R"("by":{"name":"D","url":null},"madeAt":5})");
}

// Strictness differs by level: an extra key is refused at the top and inside `by`, but let through
// inside `response`. As an array, the record needs values at least up to its last required member.
// Three values end before `by` and are refused, although the null for `commentText` in second
// place is fine.
TEST(Notified, ReadingCases) {
  // Many inputs lack required members, because an unknown key, a wrong type or a repeated key is
  // reported before any missing one. `{ "madeAt": 1.5 }` thus fails on the fraction, not on
  // `commentUrn`. With nothing else wrong, `{}` names the first required field. `madeAt` takes
  // whole numbers only, so the notification's own "12m" must be turned into milliseconds before it
  // gets here.
  run_all<Notified>({
      {"an extra member", R"({ "commentUrn": "c", "seen": 1 })",
       "unknown field `seen`, expected one of `commentUrn`, `commentText`, `response`, `by`, `madeAt`"},
      {"an extra member inside by", R"({ "by": { "name": "D", "x": 1 } })",
       "unknown field `x`, expected `name` or `url`"},
      {"an extra member inside response", R"({ "commentUrn": "c", "response": { "part": "reaction", "x": 1 },
        "by": { "name": "D" }, "madeAt": 5 })",
       ""},
      {"madeAt a fraction", R"({ "madeAt": 1.5 })", "invalid type: floating point `1.5`, expected i64"},
      {"madeAt a string", R"({ "madeAt": "12m" })", "invalid type: string \"12m\", expected i64"},
      {"an empty object", "{}", "missing field `commentUrn`"},
      {"response without part", R"({ "response": { "reaction": "like" } })", "missing field `part`"},
      {"response of an unknown part", R"({ "response": { "part": "share" } })",
       "unknown variant `share`, expected `reaction` or `reply`"},
      {"as an array", R"(["c", null, { "part": "reaction" }, ["D"], 5])", ""},
      {"an array of 3", R"(["c", null, { "part": "reaction" }])",
       "invalid length 3, expected struct Notified with 5 elements"},
      {"commentUrn twice", R"({ "commentUrn": "a", "commentUrn": "b" })", "duplicate field `commentUrn`"},
      {"trailing data", R"({ "commentUrn": "c", "response": { "part": "reaction" }, "by": { "name": "D" },
        "madeAt": 5 } ,)",
       "trailing characters"},
  });
}

}  // namespace
}  // namespace plovern_lib::models::responses

// Three contents in one schema: the first used keeps the name, the others
// take "2" and "3" in the order they are first used.
namespace plovern_lib::models::responses {
namespace {
// No value of this type is made; only its schema is asked for. Names in an unnamed namespace are
// visible in the one around it, so the description below can reach the type by its qualified name.
struct Contents {
  Content response;
  plovern_core::engagements::Content engagement;
  plovern_core::diffs::Content diff;
};
}  // namespace
}  // namespace plovern_lib::models::responses

namespace plovern_core::json {
// Stands between two halves of the test namespace because a specialisation belongs in a namespace
// enclosing its template, and it must come before the test that asks for the schema. It has no
// codec line, as nothing reads or writes a Contents.
template <>
inline constexpr auto description<plovern_lib::models::responses::Contents> = [] {
  using T = plovern_lib::models::responses::Contents;
  // The field order decides the numbering: `response` comes first and gets `Content`, `engagement`
  // gets `Content2` and `diff` gets `Content3`. Swapping the first two would swap their names and
  // fail the test.
  return record<T>("plovern_lib::models::responses::Contents", open, "",
                   field("response", &T::response, required), field("engagement", &T::engagement, required),
                   field("diff", &T::diff, required));
}();
}  // namespace plovern_core::json

namespace plovern_lib::models::responses {
namespace {
// Checks the references first, then the definitions they lead to, since a `$ref` to `Content2`
// alone would not show that the engagement's union is stored under that name.
TEST(ResponseSchemas, ThreeContentsInOneSchemaTakeTheirNumbers) {
  const auto& s = *json::output_schema<Contents>();
  EXPECT_EQ(s["properties"]["response"]["$ref"], "#/$defs/Content");
  EXPECT_EQ(s["properties"]["engagement"]["$ref"], "#/$defs/Content2");
  EXPECT_EQ(s["properties"]["diff"]["$ref"], "#/$defs/Content3");
  // Compares only the opening words, enough to tell the unions apart without tying this test to
  // the rest of their descriptions.
  EXPECT_TRUE(s["$defs"]["Content"]["description"].get<std::string>().starts_with("What a response is"));
  EXPECT_TRUE(s["$defs"]["Content2"]["description"].get<std::string>().starts_with("What an engagement is"));
}
}  // namespace
}  // namespace plovern_lib::models::responses
