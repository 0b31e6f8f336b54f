/*
 * Runs the feed tools against two local servers, one standing in for the cloud's API and one for
 * the web hosts that pictures come from. Each test sets the API's replies, makes a tool call and
 * checks the answer's text or blocks, and often the request that was sent. Replies set with `on`
 * stay, while those set with `once` serve a single request, which some tests use to give each case
 * its own reply.
 */
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/platform/base64.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/dev_build.h"
#include "testing/web_host.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using plovern_testing::WebHost;

// The pictures have a server of their own, so its request count covers picture fetches alone and
// leaves out calls to the API.
class FeedTools : public testing::ToolTest {
 protected:
  // Serves activity `id` whose post has these pictures and, when `card` is
  // not empty, a card with that picture.
  Json serve_media(std::string_view id, const std::vector<std::string>& photos,
                   const std::string& card = {}) {
    // The order of the keys matters: the listing is compared as text, with `images` before `card`.
    // The card stays null unless a picture for it is given.
    Json media = {{"images", Json::array()}, {"card", nullptr}};
    for (const auto& url : photos)
      media["images"].push_back({{"kind", "photo"}, {"url", url}, {"width", 800}, {"height", nullptr}});
    if (!card.empty())
      media["card"] = {{"kind", "article"},
                       {"title", "T"},
                       {"subtitle", nullptr},
                       {"url", "https://a/b"},
                       {"image", card}};
    // Starts from a complete activity and replaces only its media, so the rest of the record still
    // reads.
    Json activity = Json::parse(testing::activity_json(id));
    activity["media"] = media;
    server.on("GET", "/v1/orgs/o1/activities/" + std::string(id), Reply::json(200, activity.dump()));
    return media;
  }
  // The blocks of a call that answered content and no record.
  Json view(std::string_view id) {
    // The checks here are EXPECTs because an ASSERT cannot be used in a function that returns a
    // value. On failure an empty array goes back, so `out` is not dereferenced.
    auto out = call("view_activity_media", Json{{"activityId", id}}.dump());
    EXPECT_TRUE(out.has_value());
    if (!out) return Json::array();
    EXPECT_EQ((*out)["isError"], false);
    EXPECT_FALSE(out->contains("structuredContent"));
    return (*out)["content"];
  }
  WebHost web;
};

// Starts at 1 to step over the text block, so eleven blocks give ten types.
std::vector<std::string> types_of(const Json& blocks) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i]["type"], "image");
    out.push_back(blocks[i]["mimeType"]);
  }
  return out;
}

TEST_F(FeedTools, TwelvePhotosAndACardGiveTenImagesAfterAListingOfAll) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  std::vector<std::string> photos;
  // JPEG and PNG alternate, so the list of types also shows that the pictures keep the post's
  // order.
  for (int i = 0; i < 12; ++i) photos.push_back(web.url() + (i % 2 ? "/photo.png" : "/photo.jpg"));
  const Json media = serve_media("a1", photos, web.url() + "/photo.gif");
  const Json blocks = view("a1");
  ASSERT_EQ(blocks.size(), 11u);
  EXPECT_EQ(blocks[0]["type"], "text");
  // Built the way the tool builds it, `attached` first and then the media's own keys. All twelve
  // photos and the card are listed although ten pictures are attached.
  Json listing = Json{{"attached", 10}};
  for (auto& [key, value] : media.items()) listing[key] = value;
  EXPECT_EQ(blocks[0]["text"], listing.dump());
  EXPECT_EQ(web.requests(), 10);  // the card's picture is not tried
  EXPECT_EQ(types_of(blocks),
            (std::vector<std::string>{"image/jpeg", "image/png", "image/jpeg", "image/png", "image/jpeg",
                                      "image/png", "image/jpeg", "image/png", "image/jpeg", "image/png"}));
  EXPECT_EQ(blocks[1]["data"], platform::encode_base64(plovern_testing::web_jpeg()));
}

TEST_F(FeedTools, PicturesThatDoNotComeAreLeftOutAndNotReplaced) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  // Of the three photos only the GIF comes; the missing one and the SVG are left out. The card's
  // WebP follows it, giving 2.
  serve_media("a1", {web.url() + "/missing", web.url() + "/photo.gif", web.url() + "/drawing.svg"},
              web.url() + "/photo.webp");
  Json blocks = view("a1");
  EXPECT_EQ(Json::parse(blocks[0]["text"].get<std::string>())["attached"], 2);
  EXPECT_EQ(types_of(blocks), (std::vector<std::string>{"image/gif", "image/webp"}));

  // Ten addresses, of which two give a picture: /exact.jpg and /mislabelled.png. The second is
  // answered as image/jpeg despite the ending of its name. The ftp and javascript addresses are
  // skipped like a failed fetch, without failing the call.
  serve_media("a2", {web.url() + "/big-chunked.jpg", web.url() + "/big.jpg", web.url() + "/to-file",
                     web.url() + "/bytes", web.url() + "/text.jpg", web.url() + "/fail", "ftp://127.0.0.1/x",
                     "javascript:alert(1)", web.url() + "/exact.jpg", web.url() + "/mislabelled.png"});
  blocks = view("a2");
  EXPECT_EQ(Json::parse(blocks[0]["text"].get<std::string>())["attached"], 2);
  EXPECT_EQ(types_of(blocks), (std::vector<std::string>{"image/jpeg", "image/jpeg"}));
  EXPECT_EQ(blocks[1]["data"], platform::encode_base64(plovern_testing::exact_jpeg()));

  // A post with no pictures is not an error: the listing comes alone, with `attached` 0.
  serve_media("a3", {});
  blocks = view("a3");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]["text"], R"({"attached":0,"images":[],"card":null})");

  // An unknown id is the tool's own error, while a wrong key is an rpc error because the arguments
  // could not be read.
  EXPECT_EQ(ask("view_activity_media", R"({"activityId":"a9"})"), "error: no activity with id a9");
  EXPECT_EQ(ask("view_activity_media", R"({"activity":"a9"})").rfind("rpc -32602 ", 0), 0u);
  // The tool answers no structured content, so it must not announce a schema for it.
  EXPECT_EQ(full_tool_set().find("view_activity_media")->output_schema, nullptr);
}

// An activity whose text makes its written form about `bytes` long.
std::string long_activity(std::string_view id, std::size_t bytes) {
  Json activity = Json::parse(testing::activity_json(id));
  activity["text"] = std::string(bytes, 't');
  return activity.dump();
}
// Leaves the `next` key out when there is none, as on a last page; the tool then answers `next` as
// null.
std::string feed_page(const std::vector<std::string>& activities, std::string_view next = {}) {
  std::string out = R"({"activities":[)";
  for (std::size_t i = 0; i < activities.size(); ++i) out += (i ? "," : "") + activities[i];
  if (!next.empty())
    out += R"(],"next":")" + std::string(next) + R"("})";
  else
    out += "]}";
  return out;
}

TEST_F(FeedTools, AFeedPageIsAskedWithItsFiltersAndFittedToOneAnswer) {
  server.on("GET", "/v1/orgs/o1/feed", Reply::json(200, feed_page({testing::activity_json("a1")}, "a2")));
  // Pairs the arguments with the exact request they must cause. Null and an empty list add no
  // parameter, the limit is always sent, and separators inside values are escaped: "a/9" becomes
  // a%2F9.
  const std::pair<const char*, const char*> asked[] = {
      {"{}", "/v1/orgs/o1/feed?limit=50"},
      {R"({"limit":0,"leadIds":[]})", "/v1/orgs/o1/feed?limit=1"},
      {R"({"limit":500,"leadIds":null,"kind":null})", "/v1/orgs/o1/feed?limit=100"},
      {R"({"kind":"reaction","leadIds":["l1","l2"],"importance":"low","cursor":"a/9","limit":7})",
       "/v1/orgs/o1/feed?kind=reaction&leads=l1%2Cl2&importance=low&from=a%2F9&limit=7"},
  };
  for (const auto& [args, target] : asked) {
    // One short activity fits, nothing is cut, and the server's own `next` comes through.
    EXPECT_EQ(Json::parse(ask("get_activity", args))["next"], "a2") << args;
    EXPECT_EQ(server.requests().back().target, target) << args;
  }
  EXPECT_EQ(ask("get_activity", R"({"kind":"repost"})").rfind("rpc -32602 ", 0), 0u);

  // `answered_next` is Json and not a string so that a case can expect null.
  struct Fit {
    std::vector<std::string> page;
    std::string next;  // the server's
    std::size_t kept;
    Json answered_next;
  };
  // In the first case two of the 15,000-character texts fit and the third does not, so "a3"
  // replaces the server's "a4". In the second an oversized first record is kept and "a2" is named
  // although the server gave no `next`. In the third the oversized record is alone, nothing is
  // dropped and the server's `next` stands.
  const Fit fits[] = {
      {{long_activity("a1", 15'000), long_activity("a2", 15'000), long_activity("a3", 15'000)},
       "a4",
       2,
       "a3"},
      {{long_activity("a1", 50'000), long_activity("a2", 10)}, "", 1, "a2"},
      {{long_activity("a1", 50'000)}, "a2", 1, "a2"},
      {{long_activity("a1", 10), long_activity("a2", 10)}, "", 2, nullptr},
      {{}, "", 0, nullptr},
  };
  for (const auto& f : fits) {
    // Takes the place of the standing reply above for this one request.
    server.once("GET", "/v1/orgs/o1/feed", Reply::json(200, feed_page(f.page, f.next)));
    const Json page = Json::parse(ask("get_activity", "{}"));
    EXPECT_EQ(page["activities"].size(), f.kept) << f.page.size();
    EXPECT_EQ(page["next"], f.answered_next) << f.page.size();
  }
}

TEST_F(FeedTools, TheItemIsPassedOnAsStored) {
  for (const char* stored : {R"({"likes":3,"images":["x"]})", R"([1,"two"])", R"("plain")"}) {
    // The dot in the id is escaped in the path, so the reply is set under a%2E1. Each reply serves
    // one call, which is why the same id is unknown once the loop is over.
    server.once("GET", "/v1/orgs/o1/activities/a%2E1/raw", Reply::json(200, stored));
    EXPECT_EQ(ask("get_activity_item", R"({"activityId":"a.1"})"), R"({"item":)" + std::string(stored) + "}");
  }
  EXPECT_EQ(ask("get_activity_item", R"({"activityId":"a.1"})"), "error: no activity with id a.1");
  keep_session("");
  EXPECT_EQ(ask("get_activity_item", R"({"activityId":"a.1"})"),
            "error: " + std::string(testing::signed_out));
}

TEST_F(FeedTools, CountsByKindAndLeads) {
  server.on("GET", "/v1/orgs/o1/feed/counts", Reply::json(200, R"({"high":1,"medium":2,"low":3})"));
  // Null and an empty list both ask for the bare path, without a question mark.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "GET /v1/orgs/o1/feed/counts"},
      {R"({"kind":null,"leadIds":[]})", "GET /v1/orgs/o1/feed/counts"},
      {R"({"kind":"reaction","leadIds":["l1","l,2"]})",
       "GET /v1/orgs/o1/feed/counts?kind=reaction&leads=l1%2Cl%2C2"},
  };
  for (const auto& [args, target] : cases) {
    EXPECT_EQ(ask("count_activity", args), R"({"high":1,"medium":2,"low":3})") << args;
    EXPECT_EQ(sent().back(), target) << args;
  }
  // Importance is what the counts are split by, so it is refused as a filter.
  EXPECT_EQ(ask("count_activity", R"({"importance":"high"})").rfind("rpc -32602 ", 0), 0u);
  EXPECT_TRUE(json::cases::same_schema(*full_tool_set().find("count_activity")->output_schema(), R"({
    "$schema": ")" + std::string(json::schema_dialect) + R"(", "type": "object",
    "properties": { "high": { "type": "integer", "format": "int64" }, "medium": { "type": "integer", "format": "int64" },
      "low": { "type": "integer", "format": "int64" } },
    "required": ["high", "medium", "low"], "$defs": {}
  })"));
}

}  // namespace
}  // namespace plovern_lib::mcp
