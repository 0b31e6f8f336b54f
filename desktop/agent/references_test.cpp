/*
 * Checks the text the agent reads for references and proposals, and the record writers beneath it,
 * by comparing whole strings, so a changed key order, indent or null shows as a failure. The
 * reference tests run on a table of snapshots and need no server. The DescribeProposal tests
 * register replies on a test server first and then call describe_proposal, which fetches the
 * proposal, its activity and the lead's notes in turn. What is left unregistered or counted there
 * shows which fetches are made.
 */
#include "desktop/agent/references.h"

#include <gtest/gtest.h>

#include "desktop/remote/test_cards.h"
#include "json/record.h"

namespace plovern_lib::agent {
namespace {

namespace json = plovern_core::json;
using plovern_core::messages::Attachment;
using plovern_testing::Reply;

// One snapshot and the full text it must give, heading and fence included; `what` only labels a
// failing row.
struct ReferenceRow {
  const char* what;
  const char* sent;      // the snapshot as the message keeps it
  const char* expected;  // what the agent reads
};

// Keys arrive in another order than the agent reads them.
const ReferenceRow reference_rows[] = {
    {"an idea without tags", R"({"takenAt":7,"tags":[],"body":"# Why we hire slowly\nIt pays.","id":"i1","kind":"idea"})",
     R"(The idea I referenced as idea:i1, as it stands now:
```json
{
  "kind": "idea",
  "id": "i1",
  "body": "# Why we hire slowly\nIt pays.",
  "tags": [],
  "takenAt": 7
}
```)"},
    {"a draft, not scheduled, without a first comment",
     R"({"kind":"publication","id":"p.1","status":"draft","content":"Hiring is a team sport – «vraiment».",
         "channels":["linkedin-Tz9"],"files":["team.png","A file"],"tags":["Hiring","Culture"],"takenAt":8})",
     R"(The post I referenced as publication:p.1, as it stands now:
```json
{
  "kind": "publication",
  "id": "p.1",
  "status": "draft",
  "content": "Hiring is a team sport – «vraiment».",
  "channels": [
    "linkedin-Tz9"
  ],
  "scheduledAt": null,
  "firstComment": null,
  "files": [
    "team.png",
    "A file"
  ],
  "tags": [
    "Hiring",
    "Culture"
  ],
  "takenAt": 8
}
```)"},
    {"a scheduled post with a first comment",
     R"({"kind":"publication","id":"p2","status":"scheduled","content":"Soon","channels":[],
         "scheduledAt":1792000000000,"firstComment":"Link below","files":[],"tags":[],"takenAt":9})",
     R"(The post I referenced as publication:p2, as it stands now:
```json
{
  "kind": "publication",
  "id": "p2",
  "status": "scheduled",
  "content": "Soon",
  "channels": [],
  "scheduledAt": 1792000000000,
  "firstComment": "Link below",
  "files": [],
  "tags": [],
  "takenAt": 9
}
```)"},
    {"a lead", R"({"kind":"lead","id":"l1","title":"Dana Whitfield","data":{"name":"Dana","tags":[]},"takenAt":1})",
     R"(The lead I referenced as lead:l1, as it stands now:
```json
{
  "kind": "lead",
  "id": "l1",
  "title": "Dana Whitfield",
  "data": {
    "name": "Dana",
    "tags": []
  },
  "takenAt": 1
}
```)"},
    {"an asset", R"({"kind":"asset","id":"a1","title":"team.png","data":{"bytes":12},"takenAt":2})",
     R"(The asset I referenced as asset:a1, as it stands now:
```json
{
  "kind": "asset",
  "id": "a1",
  "title": "team.png",
  "data": {
    "bytes": 12
  },
  "takenAt": 2
}
```)"},
    {"a channel", R"({"kind":"channel","id":"c1","title":"Acme on LinkedIn","data":{},"takenAt":3})",
     R"(The channel I referenced as channel:c1, as it stands now:
```json
{
  "kind": "channel",
  "id": "c1",
  "title": "Acme on LinkedIn",
  "data": {},
  "takenAt": 3
}
```)"},
    {"a member", R"({"kind":"member","id":"m1","title":"dana@acme.test","data":{"role":"admin"},"takenAt":4})",
     R"(The member I referenced as member:m1, as it stands now:
```json
{
  "kind": "member",
  "id": "m1",
  "title": "dana@acme.test",
  "data": {
    "role": "admin"
  },
  "takenAt": 4
}
```)"},
    {"a setting with null data", R"({"kind":"setting","id":"instructions","title":"My instructions","data":null,"takenAt":5})",
     R"(The setting I referenced as setting:instructions, as it stands now:
```json
{
  "kind": "setting",
  "id": "instructions",
  "title": "My instructions",
  "data": null,
  "takenAt": 5
}
```)"},
    {"a strategy field, its data nested",
     R"({"kind":"strategy","id":"voice.tone","title":"Voice › Tone","data":[["warm",{"plain":true}],[]],"takenAt":6})",
     R"(The strategy I referenced as strategy:voice.tone, as it stands now:
```json
{
  "kind": "strategy",
  "id": "voice.tone",
  "title": "Voice › Tone",
  "data": [
    [
      "warm",
      {
        "plain": true
      }
    ],
    []
  ],
  "takenAt": 6
}
```)"},
};

// Each row is described alone first, so that a failure names its row, and then the whole table
// goes through in one call.
TEST(DescribeReferences, EachKindAsTheAgentReadsIt) {
  std::vector<Attachment> all;
  std::vector<std::string> expected;
  for (const auto& row : reference_rows) {
    auto read = json::from_text<Attachment>(row.sent);
    // Stops the test here, as the value is dereferenced on the next line.
    ASSERT_TRUE(read) << row.what << ": " << read.error();
    const auto one = describe_references({*read});
    ASSERT_TRUE(one) << row.what;
    // front() on an empty vector is undefined, so the size is asserted, not just expected.
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front(), row.expected) << row.what;
    all.push_back(*read);
    expected.push_back(row.expected);
  }
  // Comparing Results checks success and content together.
  EXPECT_EQ(describe_references(all), Result<std::vector<std::string>>(expected));  // in the given order
  // No references is a success with no texts, not an error.
  EXPECT_EQ(describe_references({}), Result<std::vector<std::string>>(std::vector<std::string>{}));
}

// The good idea stands before the bad lead on purpose: its text is already made when the lead
// fails, and must not be handed back as a partial answer.
TEST(DescribeReferences, AValueThatCannotBeWrittenFailsTheWhole) {
  plovern_core::messages::attached::Lead bad;
  bad.id = "l2";
  bad.title = "Broken";
  // The byte C3 opens a two-byte UTF-8 character whose second byte is missing, which the strict
  // writer refuses. The value is built in memory, so no parser sees it before the writer does.
  bad.data = json::Json("caf\xc3");  // cut inside a character
  auto idea = json::from_text<Attachment>(reference_rows[0].sent);
  ASSERT_TRUE(idea);
  const auto described = describe_references({*idea, Attachment(bad)});
  ASSERT_FALSE(described);
  // The start of the sentence is ours and checked exactly; the rest is the JSON library's reason,
  // of which only the mention of UTF-8 is relied on.
  EXPECT_TRUE(described.error().starts_with("could not describe what you referenced: ")) << described.error();
  EXPECT_NE(described.error().find("UTF-8"), std::string::npos) << described.error();
}

// The input has its keys shuffled and many members left out. The writer must list all 23 in its
// own order, with null for an absent value but an empty array for the absent leadTags. The same
// holds one level down, where the image gains a null width and height and the media a null card.
TEST(RecordWriters, NullsAndOrderAsListed) {
  const auto activity = json::from_text<models::activities::Activity>(
      R"({"createdAt":5,"media":{"images":[{"kind":"photo","url":"https://i/1"}]},"tags":["t"],"url":"https://p/1",
          "kind":"comment","leadUrl":"https://in/l1","leadId":"l1","id":"a1","importance":"high"})");
  ASSERT_TRUE(activity) << activity.error();
  EXPECT_EQ(json::dump(serialize_activity(*activity)),
            R"({"id":"a1","leadId":"l1","leadName":null,"leadUrl":"https://in/l1","leadPicture":null,)"
            R"("leadStage":null,"leadTags":[],"kind":"comment","url":"https://p/1","text":null,"occurredAt":null,)"
            R"("target":null,"media":{"images":[{"kind":"photo","url":"https://i/1","width":null,"height":null}],)"
            R"("card":null},"summary":null,"importance":"high","tags":["t"],"engagement":null,"createdAt":5,)"
            R"("settledAt":null,"snoozedUntil":null,"archivedAt":null,"proposalId":null,"proposalStatus":null})");

  // Started as an object; the two writers each add their one member to it, and the absent
  // importance must show as null rather than be skipped.
  json::Json object = json::Json::object();
  write_importance(object, std::nullopt);
  write_reaction(object, plovern_core::engagements::Reaction::insightful);
  EXPECT_EQ(json::dump(object), R"({"importance":null,"reaction":"insightful"})");
  // A second write replaces the null left by the first.
  write_importance(object, plovern_core::activities::Importance::low);
  EXPECT_EQ(object.at("importance"), "low");

  plovern_core::proposals::Suggestion suggestion{plovern_core::engagements::Reaction::celebrate,
                                                 plovern_core::proposals::Action::repost, "They shipped."};
  // Compared as text, not as a JSON value, so the order of the three members counts too.
  EXPECT_EQ(json::dump(write_suggestion(suggestion)),
            R"({"reaction":"celebrate","action":"repost","reason":"They shipped."})");
}

// The proposal, its activity and the notes on its lead, from the stand-in.
class DescribeProposal : public plovern_lib::testing::cards::DottedOrgTest {
 protected:
  // The start of the paths the replies are registered under.
  const std::string org = plovern_lib::testing::cards::dotted_org;
  // The keys stand in the reverse of the order expected in the text, in the choice as well, so
  // passing the server's JSON through unchanged would fail. The activity's id holds a dot to
  // exercise the escaping of ids in paths.
  static constexpr const char* proposal_json =
      R"({"updatedAt":2,"createdAt":1,"error":null,"suggestion":null,"choices":[{"pick":true,"reason":"Warm",)"
      R"("text":"Congrats!","position":1,"id":"c1"}],"status":"written","kind":"reply","activityId":"a.1","id":"p1"})";
};

TEST_F(DescribeProposal, WithItsActivityAndTheLeadsNotes) {
  server.on("GET", org + "/proposals/p1", Reply::json(200, proposal_json));
  // The dot of "a.1" is expected as %2E in the request's path, while the JSON keeps the plain id.
  server.on("GET", org + "/activities/a%2E1",
            Reply::json(200, plovern_lib::testing::cards::card_activity_json("a.1", "comment")));
  // "l1" does not occur in the proposal; it is the lead id of the activity, so this reply is
  // reached only after the activity has been read.
  server.on("GET", org + "/leads/l1/notes",
            Reply::json(200, R"({"notes":[{"createdAt":3,"text":"Met at the fair","leadId":"l1","id":"n1"}]})"));
  // The whole text is compared: heading, fence, the order proposal, activity, leadNotes, and the
  // nulls inside each record.
  EXPECT_EQ(describe_proposal(session(), "p1"), Result<std::string>(R"(The proposal I mean (id p1), with the activity it answers and my notes about the lead:
```json
{
  "proposal": {
    "id": "p1",
    "activityId": "a.1",
    "kind": "reply",
    "status": "written",
    "choices": [
      {
        "id": "c1",
        "position": 1,
        "text": "Congrats!",
        "reason": "Warm",
        "pick": true
      }
    ],
    "suggestion": null,
    "error": null,
    "createdAt": 1,
    "updatedAt": 2
  },
  "activity": {
    "id": "a.1",
    "leadId": "l1",
    "leadName": null,
    "leadUrl": "https://in/l1",
    "leadPicture": null,
    "leadStage": null,
    "leadTags": [],
    "kind": "comment",
    "url": "https://p/1",
    "text": null,
    "occurredAt": null,
    "target": null,
    "media": {
      "images": [],
      "card": null
    },
    "summary": null,
    "importance": null,
    "tags": [],
    "engagement": null,
    "createdAt": 5,
    "settledAt": null,
    "snoozedUntil": null,
    "archivedAt": null,
    "proposalId": null,
    "proposalStatus": null
  },
  "leadNotes": [
    {
      "id": "n1",
      "leadId": "l1",
      "text": "Met at the fair",
      "createdAt": 3
    }
  ]
}
```)"));
}

// A 404 for the activity means it is gone, which is not a failure: the proposal is still
// described, with a null activity and no notes.
TEST_F(DescribeProposal, AGoneActivityReadsNoNotes) {
  server.on("GET", org + "/proposals/p1", Reply::json(200, proposal_json));
  server.on("GET", org + "/activities/a%2E1", Reply::refusal(404, "no such activity"));
  // Taken before the call, so that requests made earlier are not counted below.
  const auto before = server.requests().size();
  const auto text = describe_proposal(session(), "p1");
  ASSERT_TRUE(text) << text.error();
  // Matches the end of the text through the closing fence, so nothing may follow the empty notes.
  EXPECT_NE(text->find("\n  \"activity\": null,\n  \"leadNotes\": []\n}\n```"), std::string::npos) << *text;
  // Two requests are the proposal and the activity; a third would mean the notes were asked for
  // without a lead.
  EXPECT_EQ(server.requests_since(before).size(), 2u);
}

// Two kinds of failure: a proposal that does not exist gets a sentence made here from its id,
// while another refusal passes on the server's own words.
TEST_F(DescribeProposal, FailuresAnswerTheirSentence) {
  server.on("GET", org + "/proposals/gone", Reply::refusal(404, "no such proposal"));
  EXPECT_EQ(describe_proposal(session(), "gone"), Result<std::string>(std::unexpect, "no proposal with id gone"));
  // No reply is registered for "..", yet the answer is the same as for an unknown id.
  EXPECT_EQ(describe_proposal(session(), ".."), Result<std::string>(std::unexpect, "no proposal with id .."));

  server.on("GET", org + "/proposals/p1", Reply::json(200, proposal_json));
  // Unlike the 404 in the test above, a 409 does not mean the activity is gone, so it must fail
  // the whole call instead of giving a null.
  server.on("GET", org + "/activities/a%2E1", Reply::refusal(409, "the feed is busy"));
  EXPECT_EQ(describe_proposal(session(), "p1"), Result<std::string>(std::unexpect, "the feed is busy"));
}

}  // namespace
}  // namespace plovern_lib::agent
