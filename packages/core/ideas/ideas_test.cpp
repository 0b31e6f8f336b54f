/*
 * Checks how the records of ideas, comments, tags and publications are read, written and described
 * by schema. Tables of cases go through run_all, each with a name, a JSON text and the error
 * expected; the other checks read a text into a record, write it back and look at its keys, or
 * compare parts of a schema. No state passes between the tests.
 */
#include <gtest/gtest.h>

#include "ideas/ideas.h"
#include "json/cases.h"
#include "json/record.h"
#include "publications/publications.h"

namespace plovern_core::ideas {
namespace {

using json::Json;
using json::cases::run_all;

TEST(Idea, ReadingCases) {
  // The first wrong value ends the reading, so a text may stop short: the case with position 1.5
  // lacks body and more, yet the error is about the number. An empty body is read although the
  // description speaks of 1 to 20,000 characters.
  run_all<Idea>({
      {"negative position", R"({ "id": "i", "groupId": "g", "position": -3, "body": "b", "createdBy": "u", "tags": [],
        "refIds": [], "issues": [], "createdAt": 1, "updatedAt": 1 })", ""},
      {"no issues", R"({ "id": "i", "groupId": "g", "position": 0, "body": "b", "createdBy": "u", "tags": [],
        "refIds": [], "createdAt": 1, "updatedAt": 1 })", "missing field `issues`"},
      {"fractional position", R"({ "id": "i", "groupId": "g", "position": 1.5 })",
       "invalid type: floating point `1.5`, expected i64"},
      {"bare tag", R"({ "id": "i", "groupId": "g", "position": 0, "body": "b", "createdBy": "u", "tags": ["Hiring"] })",
       "invalid type: string \"Hiring\", expected struct ContentTag"},
      {"empty body passes", R"({ "id": "i", "groupId": "g", "position": 0, "body": "", "createdBy": "u", "tags": [],
        "refIds": [], "issues": [], "createdAt": 1, "updatedAt": 1 })", ""},
  });
  // The lists of a fresh record are written as [] rather than as null or left out, which matters
  // because reading requires them.
  const Json w = json::to_json(Idea{});
  EXPECT_EQ(w["tags"], Json::array());
  EXPECT_EQ(w["refIds"], Json::array());
  EXPECT_EQ(w["issues"], Json::array());
}

TEST(IdeaComment, ThreadsAndDefaults) {
  const auto c = json::from_text<IdeaComment>(
      R"({ "id": "c1", "ideaId": "i1", "body": "Lead with the number.", "createdBy": "u", "createdAt": 1,
           "updatedAt": 1, "replies": [
             { "id": "c2", "ideaId": "i1", "parentId": "c1", "body": "a", "createdBy": "u", "createdAt": 2, "updatedAt": 2 },
             { "id": "c3", "ideaId": "i1", "parentId": "c1", "body": "b", "createdBy": "u", "createdAt": 3, "updatedAt": 3 }] })");
  // ASSERT ends the test here, since c-> below is valid just when the reading succeeded.
  ASSERT_TRUE(c) << c.error();
  ASSERT_EQ(c->replies.size(), 2u);
  for (const auto& r : c->replies) {
    EXPECT_EQ(r.parent_id, "c1");
    EXPECT_TRUE(r.replies.empty());
  }
  const Json w = json::to_json(*c);
  EXPECT_TRUE(w["parentId"].is_null());
  // c3 came without this key and is written with an empty list, so reading and writing again gives
  // a fuller text.
  EXPECT_EQ(w["replies"][1]["replies"], Json::array());
  // The default of replies covers absence alone, so null is refused. An error inside a reply comes
  // up as the error of the whole comment, with no hint of which reply it was.
  run_all<IdeaComment>({
      {"replies null", R"({ "id": "c", "ideaId": "i", "body": "b", "createdBy": "u", "createdAt": 1, "updatedAt": 1,
        "replies": null })", "invalid type: null, expected a sequence"},
      {"a bad reply spoils the comment", R"({ "id": "c", "ideaId": "i", "body": "b", "createdBy": "u", "createdAt": 1,
        "updatedAt": 1, "replies": [{ "id": "r" }] })", "missing field `ideaId`"},
  });
  const auto& s = *json::output_schema<IdeaComment>();
  // The type refers to itself: as the root of this schema it is "#", while inside IdeaCommentPage
  // it is found under $defs.
  EXPECT_EQ(s["properties"]["replies"]["items"], Json::parse(R"({"$ref":"#"})"));
  EXPECT_EQ(s["properties"]["replies"]["default"], Json::array());
  // Six of the eight keys: parentId is optional and replies has a default.
  EXPECT_EQ(s["required"], Json::parse(R"(["id","ideaId","body","createdBy","createdAt","updatedAt"])"));
}

TEST(ContentTag, ReadingCases) {
  run_all<ContentTag>({
      {"41 characters", R"({ "id": "t", "name": "12345678901234567890123456789012345678901", "createdAt": 1 })", ""},
      {"no name", R"({ "id": "t", "createdAt": 1 })", "missing field `name`"},
  });
  const auto& s = *json::output_schema<ContentTag>();
  // Compares the whole entry, so the limit of 40 stays in the text with no maxLength beside it;
  // that agrees with the 41 characters read above.
  EXPECT_EQ(s["properties"]["name"],
            Json::parse(R"({"description":"Unique in its org whatever its case, 1 to 40 characters.","type":"string"})"));
}

TEST(Publications, ReadingCases) {
  using namespace publications;
  // A status must match its JSON word exactly, so the underscored spelling fails where the
  // hyphenated one would pass. The count of media is unsigned, and -1 is refused rather than
  // wrapped to a huge number.
  run_all<Listed>({
      {"draft", R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": 0, "createdAt": 1,
        "updatedAt": 1, "tags": [] })", ""},
      {"underscored status", R"({ "id": "p", "status": "partially_published" })",
       "unknown variant `partially_published`, expected one of `draft`, `scheduled`, `pending`, `processing`, "
       "`published`, `partially-published`, `failed`"},
      {"negative media", R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": -1 })",
       "invalid value: integer `-1`, expected usize"},
      {"no tags", R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": 0, "createdAt": 1,
        "updatedAt": 1 })", "missing field `tags`"},
  });
  run_all<Medium>({
      {"from Publora's app", R"({ "id": "m", "assetId": null, "kind": null, "ready": false })", ""},
      {"kind outside", R"({ "id": "m", "kind": "gif", "ready": true })",
       "unknown variant `gif`, expected one of `image`, `video`, `document`"},
      {"string ready", R"({ "id": "m", "ready": "yes" })", "invalid type: string \"yes\", expected a boolean"},
      {"no ready", R"({ "id": "m" })", "missing field `ready`"},
  });
  run_all<ChannelPost>({
      {"Published", R"({ "platformId": "p", "status": "Published" })",
       "unknown variant `Published`, expected one of `draft`, `scheduled`, `pending`, `processing`, `published`, "
       "`partially-published`, `failed`"},
  });
  // One post outside the seven statuses spoils the whole answer; it is not
  // read with that post left out.
  run_all<std::vector<ChannelPost>>({{"one bad post", R"([{ "platformId": "a", "status": "published" },
    { "platformId": "b", "status": "sent" }])",
                                      "unknown variant `sent`, expected one of `draft`, `scheduled`, `pending`, "
                                      "`processing`, `published`, `partially-published`, `failed`"}});
  const auto l = json::from_text<Listed>(R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": 0,
    "createdAt": 1, "updatedAt": 1, "tags": [] })");
  ASSERT_TRUE(l);
  const Json w = json::to_json(*l);
  // contains comes first, so that a key left out fails the check and one written as null passes.
  EXPECT_TRUE(w.contains("scheduledAt") && w["scheduledAt"].is_null());
  EXPECT_TRUE(w.contains("ideaId") && w["ideaId"].is_null());
  // The enumerator has an underscore but its JSON word a hyphen, so neither can be derived from
  // the other unchanged.
  EXPECT_EQ(json::to_text(Status::partially_published), R"("partially-published")");
  const auto m = json::from_text<Medium>(R"({ "id": "m", "ready": false })");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->ready);
  const auto& listed = *json::output_schema<Listed>();
  EXPECT_EQ(listed["properties"]["media"],
            Json::parse(R"({"description":"How many files it carries.","type":"integer","format":"uint","minimum":0})"));
  const auto& medium = *json::output_schema<Medium>();
  // An optional enumeration becomes a choice between its definition and null, so a null kind fits
  // the schema as well as a missing one.
  EXPECT_EQ(medium["properties"]["kind"],
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/plovern_core::publications::MediumKind"},{"type":"null"}]})"));
  EXPECT_EQ(medium["required"], Json::parse(R"(["id","ready"])"));
}

}  // namespace
}  // namespace plovern_core::ideas

namespace plovern_core::ideas {
namespace {
TEST(IdeaPages, LastPagesAndThreadSchema) {
  const auto page = json::from_text<IdeaCommentPage>(R"({ "comments": [] })");
  ASSERT_TRUE(page) << page.error();
  // A missing next is written as null, so the text does not come back as it went in.
  EXPECT_EQ(json::to_text(*page), R"({"comments":[],"next":null})");
  const auto& s = *json::output_schema<IdeaCommentPage>();
  // Here the comment is not the root, so the page's list and the replies both refer to one named
  // definition, which keeps the recursive schema finite.
  EXPECT_EQ(s["properties"]["comments"]["items"]["$ref"], "#/$defs/IdeaComment");
  EXPECT_EQ(s["$defs"]["IdeaComment"]["properties"]["replies"]["items"]["$ref"], "#/$defs/IdeaComment");
  // A null next is accepted, but the list must be there even when empty; for a group the same key
  // is a count, and just as required.
  run_all<IdeaPage>({{"no ideas", R"({ "next": null })", "missing field `ideas`"}});
  run_all<IdeaGroup>({{"no ideas count", R"({ "id": "g", "name": "Drafting", "position": 1, "createdAt": 1 })",
                       "missing field `ideas`"}});
}
}  // namespace
}  // namespace plovern_core::ideas
