/*
 * Checks the readers and the snapshots against two small JSON texts, one for a publication and one
 * for an idea. Bad and odd inputs are made by editing those texts: `without` cuts a member out,
 * `substr(1)` drops the opening brace so that other members can go in front, and characters are
 * added at the end. The cuts match exact text, so a change of spacing or member order in the
 * constants must be carried over to them.
 */
#include "desktop/agent/tool_records.h"

#include <gtest/gtest.h>

#include <string>

namespace plovern_lib::agent {
namespace {

// The least a publication's reader takes: the eight members it needs.
const std::string least_publication =
    R"({"id":"p1","status":"draft","content":"Hi","channels":["linkedin-a"],"media":[{"id":"m1","ready":true,)"
    R"("name":"team.png"},{"id":"m2","ready":false}],"posts":[{"platformId":"linkedin-a","status":"pending"}],)"
    R"("refIds":[],"tags":[{"id":"t1","name":"Hiring","createdAt":1}],"unknown":{"kept":"no"}})";

// Two tags, so that the snapshot test can see their order kept.
const std::string least_idea =
    R"({"id":"i1","groupId":"g1","position":-3,"body":"Why we hire slowly","createdBy":"m1",)"
    R"("tags":[{"id":"t1","name":"Hiring","createdAt":1},{"id":"t2","name":"Culture","createdAt":2}],)"
    R"("refIds":[],"issues":[],"createdAt":1,"updatedAt":2})";

// Cuts the first match only, so `member` must carry its own comma to leave valid JSON behind. The
// text is taken by value, which keeps the shared constant whole for the next row.
std::string without(std::string text, const std::string& member) {
  const auto at = text.find(member);
  EXPECT_NE(at, std::string::npos) << member;
  text.erase(at, member.size());
  return text;
}

TEST(ToolRecords, PublicationReadsTheWholeTextOnly) {
  struct Row {
    const char* what;
    std::string text;
    bool reads;
  };
  // The cut of `"ready":false` reaches the second medium, as the first has true; the cut of
  // `"status":"pending"` reaches the post, as the publication's own status is draft.
  const std::vector<Row> rows = {
      {"as written", least_publication, true},
      {"white space after it", least_publication + " \t\r\n", true},
      {"another character after it", least_publication + "x", false},
      {"a second value after it", least_publication + "{}", false},
      {"without posts",
       without(least_publication, R"("posts":[{"platformId":"linkedin-a","status":"pending"}],)"), false},
      {"without refIds", without(least_publication, R"("refIds":[],)"), false},
      {"a null first comment and idea",
       R"({"firstComment":null,"ideaId":null,)" + least_publication.substr(1), true},
      {"a member twice", R"({"id":"p0",)" + least_publication.substr(1), false},
      {"a medium without ready", without(least_publication, R"(,"ready":false)"), false},
      {"a post without status", without(least_publication, R"(,"status":"pending")"), false},
      {"not an object", "[]", false},
      {"empty", "", false},
  };
  for (const auto& row : rows) {
    const auto read = parse_publication(row.text);
    EXPECT_EQ(read.has_value(), row.reads) << row.what << ": " << (read ? "" : read.error());
  }
  const auto read = parse_publication(least_publication + "\n");
  ASSERT_TRUE(read);
  // Optional members missing from the text read as empty and are no error.
  EXPECT_FALSE(read->first_comment);
  EXPECT_FALSE(read->scheduled_at);
  const auto at_end = parse_publication(least_publication + "x");
  ASSERT_FALSE(at_end);
  // The column itself is not checked, so the constant can grow without breaking this.
  EXPECT_NE(at_end.error().find(" at line 1 column "), std::string::npos) << at_end.error();
  const auto twice = parse_publication(R"({"id":"p0",)" + least_publication.substr(1));
  ASSERT_FALSE(twice);
  // A second `id` is an error; neither "p0" nor "p1" wins.
  EXPECT_TRUE(twice.error().starts_with("duplicate field `id`")) << twice.error();
}

TEST(ToolRecords, IdeaReadsAsThePublicationDoes) {
  ASSERT_TRUE(parse_idea(least_idea + "\n"));
  EXPECT_FALSE(parse_idea(least_idea + ","));
  const auto missing = parse_idea(without(least_idea, R"("groupId":"g1",)"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("missing field `groupId`")) << missing.error();
  // The publication text has no `groupId`, so a record of the other kind is refused and not half
  // read.
  EXPECT_FALSE(parse_idea(least_publication));
}

TEST(ToolRecords, SnapshotsKeepNamesInOrder) {
  const auto publication = parse_publication(least_publication);
  ASSERT_TRUE(publication);
  const auto kept = publication_snapshot(*publication, 1'792'000'000'000);
  // The second medium, m2, has no name and becomes "A file"; the two nullopt are the schedule and
  // the first comment, which the text leaves out.
  EXPECT_EQ(kept, (plovern_core::messages::PublicationSnapshot{"p1",
                                                               plovern_core::publications::Status::draft,
                                                               "Hi",
                                                               {"linkedin-a"},
                                                               std::nullopt,
                                                               std::nullopt,
                                                               {"team.png", "A file"},
                                                               {"Hiring"},
                                                               1'792'000'000'000}));
  const auto idea = parse_idea(least_idea);
  ASSERT_TRUE(idea);
  EXPECT_EQ(idea_snapshot(*idea, 5),
            (plovern_core::messages::IdeaSnapshot{"i1", "Why we hire slowly", {"Hiring", "Culture"}, 5}));
}

}  // namespace
}  // namespace plovern_lib::agent
