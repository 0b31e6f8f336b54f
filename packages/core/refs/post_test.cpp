// The readers of what is handed over to save refs: a captured post in both
// its forms, a lead's activity and a text, each refusing what it does not
// name and counting its array values.
#include <gtest/gtest.h>

#include "json/cases.h"
#include "json/record.h"
#include "refs/post.h"

namespace plovern_core::refs {
namespace {

using json::cases::run_all;

TEST(RefPostReaders, PostsActivitiesAndTexts) {
  // Ends in a comma and a space, so each case can append its own last fields and the closing
  // brace. It holds five of the six required fields; only pageUrl is left to add.
  const std::string head = R"({ "urn": "urn:li:activity:1", "url": "u", "author": {}, "media": [], "counts": {}, )";
  // Seven values without brackets, not nine: the cases below add the last two, or only one to get
  // a length of eight. Author and counts are themselves arrays here, of four and three values.
  const std::string nine = R"("urn:li:share:1", "u", [null, null, null, null], null, null, [], [null, null, null])";
  // The c_str pointers belong to temporary strings, which live until the end of this whole
  // statement and so outlast the call. Moving the table into a variable of its own would leave
  // them dangling.
  run_all<Post>({
      {"the six required", (head + R"("pageUrl": "p" })").c_str(), ""},
      {"the three others null", (head + R"("pageUrl": "p", "context": null, "text": null, "posted": null })").c_str(),
       ""},
      {"nothing", "{}", "missing field `urn`"},
      {"no author, media or counts", R"({ "urn": "a", "url": "u", "pageUrl": "p" })", "missing field `author`"},
      {"no page", (head.substr(0, head.size() - 2) + " }").c_str(), "missing field `pageUrl`"},
      {"an extra key", (head + R"("pageUrl": "p", "likes": 3 })").c_str(),
       "unknown field `likes`, expected one of `urn`, `url`, `author`, `context`, `text`, `media`, `counts`, "
       "`posted`, `pageUrl`"},
      {"a null urn", R"({ "urn": null })", "invalid type: null, expected a string"},
      {"a null page", (head + R"("pageUrl": null })").c_str(), "invalid type: null, expected a string"},
      {"null counts", R"({ "urn": "a", "url": "u", "author": {}, "media": [], "counts": null })",
       "invalid type: null, expected struct Counts"},
      {"null media", R"({ "urn": "a", "url": "u", "author": {}, "media": null })",
       "invalid type: null, expected a sequence"},
      {"all nine values", ("[" + nine + R"(, null, "p"])").c_str(), ""},
      {"eight values", ("[" + nine + R"(, null])").c_str(), "invalid length 8, expected struct Post with 9 elements"},
      {"a number", "7", "invalid type: integer `7`, expected struct Post"},
  });
  // A short array passes here, as it does for NewText below, because what follows the first value
  // may be left out.
  run_all<NewActivityRef>({
      {"an id", R"({ "id": "a1" })", ""},
      {"a null note", R"({ "id": "a1", "note": null })", ""},
      {"no id", R"({ "note": "n" })", "missing field `id`"},
      {"an id alone as an array", R"(["a1"])", ""},
      {"an extra key", R"({ "id": "a1", "kind": "post" })", "unknown field `kind`, expected `id` or `note`"},
  });
  run_all<NewText>({
      {"a text", R"({ "text": "t" })", ""},
      {"a text alone as an array", R"(["t"])", ""},
      {"no text", R"({ "url": "u" })", "missing field `text`"},
      {"an extra key", R"({ "text": "t", "source": "s" })", "unknown field `source`, expected one of `text`, `url`, `note`"},
  });
  const auto post = json::from_text<Post>(head + R"("pageUrl": "p" })");
  ASSERT_TRUE(post);
  // The empty author and counts of the input come back with all their keys, each null, and the
  // three absent fields of the post are written as null too.
  EXPECT_EQ(json::to_text(*post),
            R"({"urn":"urn:li:activity:1","url":"u","author":{"name":null,"url":null,"pictureUrl":null,)"
            R"("headline":null},"context":null,"text":null,"media":[],"counts":{"reactions":null,"comments":null,)"
            R"("reposts":null},"posted":null,"pageUrl":"p"})");
}

}  // namespace
}  // namespace plovern_core::refs
