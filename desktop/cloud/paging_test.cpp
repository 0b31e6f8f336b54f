/*
 * Checks the page paths as exact strings, the page readers against a test server, and the word
 * matching and labels through small tables. The path tests need no server. The reader tests use
 * the fixture's client and session, and look at the recorded requests as well as at the results.
 */
#include "desktop/cloud/paging.h"

#include <gtest/gtest.h>

#include "desktop/cloud/test_fixture.h"
#include "json/record.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;

// Lets a case set all three filters in one line, with {} for an unset one.
IdeaFilter ideas(std::optional<std::string> group, std::optional<std::string> tag,
                 std::optional<std::string> search) {
  IdeaFilter f;
  f.group = std::move(group);
  f.tag = std::move(tag);
  f.search = std::move(search);
  return f;
}

TEST(PagePaths, Ideas) {
  EXPECT_EQ(ideas_page_path({}, std::nullopt, 50), "/ideas?limit=50");
  EXPECT_EQ(ideas_page_path(ideas("g1", {}, {}), "i9", 50), "/ideas?group=g1&from=i9&limit=50");
  EXPECT_EQ(ideas_page_path(ideas({}, "t", "a b&c"), std::nullopt, 7),
            "/ideas?tag=t&search=a%20b%26c&limit=7");
  // An empty search that is set still appears in the query, unlike the unset group and tag.
  EXPECT_EQ(ideas_page_path(ideas({}, {}, ""), std::nullopt, 1), "/ideas?search=&limit=1");
  // The é is two bytes in UTF-8 and so becomes two escapes, %C3%A9; "." and "~" are escaped as
  // well.
  EXPECT_EQ(ideas_page_path(ideas({}, {}, "x.y~é"), std::nullopt, 1), "/ideas?search=x%2Ey%7E%C3%A9&limit=1");
}

TEST(PagePaths, PublicationsAndAssets) {
  EXPECT_EQ(publications_page_path(std::nullopt, std::nullopt, std::nullopt), "/publications");
  // The window's numbers are passed on unchecked, so a negative start is sent as it is.
  EXPECT_EQ(publications_page_path("failed", PublicationWindow{-5, 1700000000000}, "c1"),
            "/publications?status=failed&after=-5&before=1700000000000&from=c1");
  // The two ends of the clamp: 0 is raised to 1 and 500 is cut to 100.
  EXPECT_EQ(assets_page_path({}, std::nullopt, 0), "/assets?limit=1");
  EXPECT_EQ(assets_page_path({}, std::nullopt, 500), "/assets?limit=100");
  AssetFilter all;
  all.kind = "image";
  all.purpose = "design-system";
  // False, not true, because this is the value that would vanish if it were mistaken for unset.
  all.shipped = false;
  all.tag = "t";
  all.search = "s";
  EXPECT_EQ(assets_page_path(all, "a1", 50),
            "/assets?kind=image&purpose=design-system&shipped=false&tag=t&search=s&from=a1&limit=50");
}

TEST_F(CloudTest, ReadingPages) {
  // The five replies share one path and are used up in the order queued, so the calls below must
  // keep that order: an empty page, one without "ideas", one in array form, one with an unknown
  // key, one with a repeated key.
  server.once("GET", "/v1/orgs/org%201/ideas", Reply::json(200, R"({"ideas":[]})"));
  server.once("GET", "/v1/orgs/org%201/ideas", Reply::json(200, R"({"next":"x"})"));
  server.once("GET", "/v1/orgs/org%201/ideas", Reply::json(200, R"([[{"id":"a","groupId":"g","position":-3,
    "body":"b","createdBy":"u","tags":[],"refIds":[],"issues":[],"createdAt":1,"updatedAt":2}],"n2"])"));
  server.once("GET", "/v1/orgs/org%201/ideas", Reply::json(200, R"({"ideas":[],"next":null,"more":1})"));
  server.once("GET", "/v1/orgs/org%201/ideas", Reply::json(200, R"({"ideas":[],"ideas":[]})"));

  auto empty = list_ideas_page(session(), {}, std::nullopt, 50);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->ideas.empty());
  EXPECT_FALSE(empty->next);
  // A reply with status 200 still fails when the required list is missing, and the error speaks of
  // the shape.
  EXPECT_EQ(list_ideas_page(session(), {}, std::nullopt, 50).error(),
            "the server answered 200 OK in an unexpected shape");
  // Unlike the live messages, a page may come as an array, with the ideas first and the next
  // cursor second.
  auto array = list_ideas_page(session(), {}, std::nullopt, 50);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->next, "n2");
  EXPECT_EQ(array->ideas.at(0).position, -3);
  // An unknown key is ignored here, and a null "next" reads, whereas the repeated "ideas" key in
  // the last reply is refused.
  EXPECT_TRUE(list_ideas_page(session(), {}, std::nullopt, 50));
  EXPECT_FALSE(list_ideas_page(session(), {}, std::nullopt, 50));
  // The space in the org id travels as %20, and with no filter or cursor set only the limit is
  // left.
  EXPECT_EQ(requests()[0].target, "/v1/orgs/org%201/ideas?limit=50");
}

TEST_F(CloudTest, TheAssetListingCopiesItsSession) {
  // Clears only the chosen org and leaves the rest of the saved state, so the error is the one
  // about choosing an org.
  client->with_session([](std::optional<Saved>& s) { s->org.reset(); });
  EXPECT_EQ(list_assets_page(client, {}, std::nullopt, 50).error(),
            "Choose the org you work in first.");
  // Shows that the call stopped before reaching the server, not that the server refused it.
  EXPECT_TRUE(requests().empty());
}

TEST(MatchesWords, Table) {
  const std::string text = "Hiring is a team sport.";
  EXPECT_TRUE(matches_words(text, "  TEAM hiring  "));
  EXPECT_FALSE(matches_words(text, "teams"));
  EXPECT_TRUE(matches_words(text, ""));
  // Nothing but white space counts as a query without words, and that matches everything.
  EXPECT_TRUE(matches_words(text, " \t\u3000 "));
  // The no-break space splits the query into two words, and the capital É is lowered to match é.
  EXPECT_TRUE(matches_words("Straße in ÉTÉ", "straße\u00a0été"));
  // The em space separates "abc" from "d"; the first is found, but the missing second decides the
  // answer.
  EXPECT_FALSE(matches_words("abc", "abc\u2003d"));
}

TEST(PublicationLabels, Table) {
  using plovern_core::publications::Status;
  // Lists each state the label switch handles, including the two that share "Going out".
  const std::pair<Status, const char*> labels[] = {
      {Status::draft, "Draft"},         {Status::scheduled, "Scheduled"},
      {Status::pending, "Going out"},   {Status::processing, "Going out"},
      {Status::published, "Published"}, {Status::partially_published, "Partly published"},
      {Status::failed, "Failed"},
  };
  for (const auto& [status, label] : labels) EXPECT_EQ(publication_status_label(status), label);
}

}  // namespace
}  // namespace plovern_lib::cloud
