// The ref operations against the stand-in cloud and web host: the batch's
// checks before anything is sent, one save in order with what stays after a
// failure, linked pages read, listing queries, a kept page cut into parts,
// and the changes and removal with their bodies and wordings.
#include "desktop/state/refs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>

#include <functional>
#include <limits>

#include "desktop/cloud/http.h"
#include "desktop/fetch/outbound.h"
#include "desktop/state/asset_upload_fixture.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/dev_build.h"
#include "testing/text.h"
#include "testing/web_host.h"
#include "unicode/unicode.h"

namespace plovern_lib::testing {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// The routes set on the test cloud and the targets expected of it are both built on this prefix,
// so the two can't drift apart.
constexpr const char* refs_org = "/v1/orgs/o1";
// One notice exactly as window() records it. Tests compare whole lists of these, so one notice too
// many fails as surely as one missing.
const std::string refs_told = R"(monitor-changed ["refs"])";

// A ref as the server answers it; `rest` holds its other keys, each
// followed by a comma.
std::string ref_answer(std::string_view id, std::string_view kind = "linkedin-post", std::string_view rest = "") {
  // The id and kind go into the JSON as they are, so they must hold nothing that needs escaping.
  // `rest` sits between kind and author, which is why it ends in a comma: "note":"why", gives a
  // ref with that note.
  return R"({"id":")" + std::string(id) + R"(","kind":")" + std::string(kind) + R"(",)" + std::string(rest) +
         R"("author":{},"media":[],"counts":{},"tags":[],"savedBy":"u1","createdAt":1,"updatedAt":2})";
}

// A post to save; `more` holds later keys of the post (each after a comma),
// a key given there replacing the plain one in its place; `note` the
// item's own keys.
std::string post_item(std::string_view urn, std::string_view more = "", std::string_view note = "") {
  // Parsed rather than joined as text so that `more` can replace a key. Appending a second "media"
  // would leave the key twice in the object, and the record readers refuse a repeated key, as the
  // RefChange cases below show for a title.
  auto post = json::Json::parse(R"({"urn":")" + std::string(urn) +
                                R"(","url":"https://www.linkedin.com/feed/update/x/","author":{},"media":[],"counts":{},)"
                                R"("pageUrl":"https://www.linkedin.com/feed/"})");
  // Drops the leading comma and wraps the rest in braces: ,"posted":{"at":5,"precision":0} becomes
  // an object of its own before the merge. An empty `more` is skipped because substr(1) on an
  // empty view throws.
  if (!more.empty()) post.update(json::Json::parse("{" + std::string(more.substr(1)) + "}"));
  // `note` lands after the closed post, inside the outer object, so it must bring its own leading
  // comma, as in ,"note":"why".
  return R"({"post":)" + post.dump() + std::string(note) + "}";
}

// Goes through the same reader as real input, so unknown keys and wrong types in a test's JSON are
// caught here.
state::refs::RefsToAdd batch_of(const std::string& text) {
  auto batch = json::from_text<state::refs::RefsToAdd>(text);
  // Throwing ends the test at once. A mistake in the batch's text can then not pass for a refusal
  // by save_refs, which the tests look for.
  if (!batch) throw std::runtime_error(batch.error());
  return *batch;
}

// Only the items joined by commas, with no brackets, so the result can stand beside other items in
// a list: "t" three times gives "t","t","t", and 0 gives an empty string.
std::string repeated_items(std::string_view item, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + std::string(item);
  return out;
}

// Adds a local web host to the signed-in fixture. The tests read three separate records: `server`
// for requests to the cloud, `host` for pages and pictures fetched, and window() for the notices
// sent to the views.
class RefsState : public SignedInTest {
 protected:
  // The client lets go of its connections to the web host first, so that
  // the host stops at once.
  void TearDown() override {
    // Both members are inherited, and a derived class's members are destroyed before its base's.
    // Without these resets `host` would go while they were still alive.
    state.reset();
    cloud.reset();
  }
  // One line per request in the order received: method, target and raw body. A request without a
  // body gets no trailing space, so a lookup reads "GET /v1/…" and nothing more.
  std::vector<std::string> sent_bodies() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
  }
  // The path must start with a slash, since it is joined straight onto the host's address.
  std::string web(std::string_view path) const { return host.url() + std::string(path); }
  plovern_testing::WebHost host;
};

// The order of the checks shows in the rows: size first, then the posts' URNs and times, then the
// links as they are read, and last the files' ids. A batch with several faults is refused for the
// earliest of them.
TEST_F(RefsState, TheBatchIsCheckedBeforeAnythingIsSentOrFetched) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  // A page the host does serve, so a fetch made too early would show in its request count instead
  // of failing for another reason.
  const std::string link = R"({"url":")" + web("/refs/og.html") + R"("})";
  const std::string text = R"({"text":"t"})";
  // The refusal begins with the URN just as it was given, so each row puts its own in front of
  // this.
  const std::string urn_refusal = " is not a LinkedIn post: give its URN, e.g. urn:li:activity:7390000000000000000";
  // The mixed row has 20 posts, 30 texts and 1 activity, which make 51; its 60 tag ids don't count
  // towards the limit, just as tags alone don't make a batch. The third post's URN ends in a space
  // and is refused, so URNs aren't trimmed. `pages_fetched` is 1 only where a link comes before a
  // bad file, because links are read before the files' ids are looked at.
  struct Row {
    const char* name;
    std::string batch;
    std::string sentence;
    int pages_fetched;
  } rows[] = {
      {"nothing", "{}", "give the posts, activities, links, texts or files to save", 0},
      {"tags alone", R"({"tagIds":["t1","t2"]})", "give the posts, activities, links, texts or files to save", 0},
      {"51 texts", R"({"texts":[)" + repeated_items(text, 51) + "]}", "save at most 50 refs at once", 0},
      {"51 across the lists",
       R"({"posts":[)" + repeated_items(post_item("urn:li:share:1"), 20) + R"(],"texts":[)" +
           repeated_items(text, 30) + R"(],"activities":[{"id":"a1"}],"tagIds":[)" +
           repeated_items(R"("t")", 60) + "]}",
       "save at most 50 refs at once", 0},
      {"the prefix alone", R"({"posts":[)" + post_item("urn:li:activity:") + "]}", "urn:li:activity:" + urn_refusal, 0},
      {"a letter among the digits", R"({"posts":[)" + post_item("urn:li:ugcPost:12a4") + "]}",
       "urn:li:ugcPost:12a4" + urn_refusal, 0},
      {"capitals", R"({"posts":[)" + post_item("URN:LI:ACTIVITY:123") + "]}", "URN:LI:ACTIVITY:123" + urn_refusal, 0},
      {"another kind of URN", R"({"posts":[)" + post_item("urn:li:comment:123") + "]}",
       "urn:li:comment:123" + urn_refusal, 0},
      {"the third post, before any link",
       R"({"links":[)" + link + R"(],"posts":[)" + post_item("urn:li:activity:1") + "," +
           post_item("urn:li:share:2") + "," + post_item("urn:li:activity:3 ") + "]}",
       "urn:li:activity:3 " + urn_refusal, 0},
      {"a time without precision",
       R"({"posts":[)" + post_item("urn:li:activity:1", R"(,"posted":{"at":5,"precision":0})") + "]}",
       "the post's time has no precision: give the unit it is rounded to", 0},
      {"a file with both ids, after the links are read",
       R"({"links":[)" + link + R"(],"files":[{"assetId":"a1","imageId":"i1"}]})",
       "give each file one id: its assetId in the library, or the imageId of an image sent in the chat", 1},
      {"a file with neither", R"({"files":[{"title":"t"}]})",
       "give each file one id: its assetId in the library, or the imageId of an image sent in the chat", 0},
      {"a link that is no address", R"({"links":[{"url":"  not an address  "}]})",
       "\"not an address\" is not a web address", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The host counts over the whole test, so each row compares the difference.
    const int fetched_before = host.requests();
    auto saved = state::save_refs(*state, batch_of(row.batch));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), row.sentence);
    EXPECT_EQ(host.requests() - fetched_before, row.pages_fetched);
  }
  // Checked once after the rows, so it covers them together: no refused batch looked up a post,
  // uploaded a file or told a view.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

// Fifty is the largest batch accepted, one below the 51 refused above. The answer holds two refs
// for fifty items, x2 before x1: the result is what the server lists, neither matched to the items
// nor sorted.
TEST_F(RefsState, FiftyItemsGoInOneRequestAndAcceptedUrns) {
  server.on("POST", std::string(refs_org) + "/refs/add",
            Reply::json(200, R"({"refs":[)" + ref_answer("x2", "text") + "," + ref_answer("x1", "text") + "]}"));
  // Answers the lookup by URN that comes before a post is saved: no such post yet.
  server.on("GET", std::string(refs_org) + "/refs", Reply::json(200, R"({"refs":[],"next":null})"));
  server.on("POST", std::string(refs_org) + "/refs", [](const Recorded&) { return Reply::json(200, ref_answer("p")); });
  auto saved = state::save_refs(*state, batch_of(R"({"texts":[)" + repeated_items(R"({"text":"t"})", 50) + "]}"));
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_EQ(saved->size(), 2u);
  EXPECT_EQ((*saved)[0].id, "x2");
  // With no posts in the batch there is no lookup and no save one by one; the fifty texts share a
  // single request.
  EXPECT_EQ(sent(), (std::vector<std::string>{"POST " + std::string(refs_org) + "/refs/add"}));
  // The share form with one digit, and a post without a time.
  saved = state::save_refs(*state, batch_of(R"({"posts":[)" + post_item("urn:li:share:7") + "]}"));
  ASSERT_TRUE(saved) << saved.error();
  const auto requests = server.requests();
  // One request from the first save, then the lookup and the save of the post. A batch of posts
  // alone sends no /refs/add, and a post without a note or tags sends nothing for either.
  ASSERT_EQ(requests.size(), 3u);
  // A missing time is written as an explicit null rather than left out, and stands just before
  // pageUrl. Index 2 is the post's save, after the first batch and the lookup.
  EXPECT_NE(requests[2].body.find(R"("posted":null,"pageUrl")"), std::string::npos) << requests[2].body;
}

// One batch of everything but chat images, against the stand-in: the
// requests in order, the bodies as written, and every notice.
// Every byte but letters and digits as %XX, as the upload's query writes an address.
std::string query_encoded(std::string_view text) {
  std::string out;
  // The bytes are taken as unsigned because std::isalnum is undefined for negative values other
  // than EOF, which a plain char above 127 can be.
  for (const unsigned char c : text)
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  return out;
}

// Two posts take the two paths of a save: the first isn't held with copies, so its picture is
// uploaded; the second is, so its new picture is ignored. The activity, link, text and file then
// go together in one request.
TEST_F(RefsState, OneSaveInOrder) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  const std::string o = refs_org;
  // What the server already holds for the second post. The assetId marks the picture as copied
  // into the library, and these media replace the ones in the batch.
  const std::string copied_media = R"("media":[{"kind":"image","url":"https://x/saved.png","alt":null,"assetId":"a9"}],)";
  server.on("GET", o + "/refs", [&](const Recorded& r) {
    // Told apart by the encoded URN in the query. The other answer has an empty media list, so the
    // first post counts as having no copies, and its "next" is not followed: one lookup per post
    // is expected below.
    if (r.target.find("urn%3Ali%3Ashare%3A2") != std::string::npos)
      return Reply::json(200, R"({"refs":[{"id":"p2","kind":"linkedin-post",)" + copied_media +
                                  R"("author":{},"counts":{},"tags":[],"savedBy":"u1","createdAt":1,"updatedAt":2}],"next":null})");
    return Reply::json(200, R"({"refs":[)" + ref_answer("p1") + R"(],"next":"p0"})");
  });
  // The saves arrive in the batch's order, so the first is answered as p1 and the next as p2. The
  // note and tag requests that follow are addressed with these ids.
  int saves = 0;
  server.on("POST", o + "/refs", [&](const Recorded&) { return Reply::json(200, ref_answer(++saves == 1 ? "p1" : "p2")); });
  server.on("PUT", o + "/refs/p1/note", Reply::json(200, ref_answer("p1", "linkedin-post", R"("note":"why",)")));
  server.on("PUT", o + "/refs/p1/tags", Reply::json(200, ref_answer("p1", "linkedin-post", R"("note":"why",)")));
  // The second post has tags but no note, so only a tags route is set for it.
  server.on("PUT", o + "/refs/p2/tags", Reply::json(200, ref_answer("p2")));
  // Two refs for four items, a link and a file, which again shows that the result follows the
  // server's list.
  server.on("POST", o + "/refs/add",
            Reply::json(200, R"({"refs":[)" + ref_answer("k1", "link") + "," + ref_answer("f1", "file") + "]}"));
  // The upload answers with the new asset's id, a5. The picture's note is then written by a second
  // request to that asset.
  server.on("POST", o + "/assets", Reply::json(200, asset_answer("a5")));
  server.on("PUT", o + "/assets/a5", Reply::json(200, asset_answer("a5", "noted")));
  // The spaces are deliberate. In a post a blank name or context becomes null, while the headline,
  // text and note are trimmed and the line break inside the text stays. The link's note is trimmed
  // too, but the text item " Hire slowly. " goes out untouched. Of the three media only the image
  // has an address to copy from.
  const std::string batch = R"({"posts":[)" +
                            post_item("urn:li:activity:1",
                                      R"(,"author":{"name":"  ","headline":" 5 followers "},"context":" \n ",)"
                                      R"("text":"  Hello\nthere  ","media":[{"kind":"document","title":"Deck"},)"
                                      R"({"kind":"image","url":")" + web("/refs/pic.png") + R"("},{"kind":"video"}],)"
                                      R"("counts":{"reactions":6},"posted":{"at":5,"precision":86400000})",
                                      R"(,"note":"  why  ")") +
                            "," + post_item("urn:li:share:2", R"(,"media":[{"kind":"image","url":"https://x/new.png"}])") +
                            R"(],"activities":[{"id":"act1"}],"links":[{"url":")" + web("/refs/bare.html") +
                            R"(","note":" read it "}],"texts":[{"text":" Hire slowly. ","url":null}],)"
                            R"("files":[{"assetId":"as1","title":"Deck"}],"tagIds":["t1"]})";
  auto saved = state::save_refs(*state, batch_of(batch));
  ASSERT_TRUE(saved) << saved.error();
  std::vector<std::string> ids;
  for (const auto& ref : *saved) ids.push_back(ref.id);
  // Posts come first in the batch's order, then the refs of /refs/add in the server's order.
  EXPECT_EQ(ids, (std::vector<std::string>{"p1", "p2", "k1", "f1"}));
  // The repeated sentence ends in a space, so the text is trimmed to match what is kept of the
  // page.
  const std::string page = std::string(plovern_core::unicode::trim(repeat(
      "A long read on how small teams hire their first engineers and keep them. ", 4)));
  // The picture has to be uploaded before its post is saved, since the post's body carries the id
  // a5. It is named picture 2 because its place is counted among all the media, after the
  // document, and a blank author name gives "A LinkedIn member". Fetching the link doesn't show
  // here, as it goes to the web host and not to the cloud.
  const std::vector<std::string> expected = {
      "GET " + o + "/refs?urn=urn%3Ali%3Aactivity%3A1&limit=1",
      // The picture is copied into the library with its note, and the post
      // names the copy.
      "POST " + o + "/assets?name=A%20LinkedIn%20member%27s%20post%2C%20picture%202&purpose=reference&source=url" +
          "&sourceUrl=" + query_encoded(web("/refs/pic.png")) + " \x89PNG pic",
      "PUT " + o + R"(/assets/a5 {"note":"From A LinkedIn member's LinkedIn post: https://www.linkedin.com/feed/update/x/"})",
      "POST " + o +
          R"(/refs {"urn":"urn:li:activity:1","url":"https://www.linkedin.com/feed/update/x/",)"
          R"("author":{"name":null,"url":null,"pictureUrl":null,"headline":"5 followers"},"context":null,)"
          R"("text":"Hello\nthere","media":[{"kind":"document","title":"Deck"},)"
          R"({"kind":"image","url":")" + web("/refs/pic.png") + R"(","alt":null,"assetId":"a5"},)"
          R"({"kind":"video","coverUrl":null,"assetId":null}],"counts":{"reactions":6,"comments":null,"reposts":null},)"
          R"("posted":{"at":5,"precision":86400000},"pageUrl":"https://www.linkedin.com/feed/"})",
      "PUT " + o + R"(/refs/p1/note {"note":"why"})",
      "PUT " + o + R"(/refs/p1/tags {"tagIds":["t1"]})",
      "GET " + o + "/refs?urn=urn%3Ali%3Ashare%3A2&limit=1",
      // Saved already with copies: the saved media go, nothing is copied.
      "POST " + o +
          R"(/refs {"urn":"urn:li:share:2","url":"https://www.linkedin.com/feed/update/x/",)"
          R"("author":{"name":null,"url":null,"pictureUrl":null,"headline":null},"context":null,"text":null,)"
          R"("media":[{"kind":"image","url":"https://x/saved.png","alt":null,"assetId":"a9"}],)"
          R"("counts":{"reactions":null,"comments":null,"reposts":null},"posted":null,)"
          R"("pageUrl":"https://www.linkedin.com/feed/"})",
      "PUT " + o + R"(/refs/p2/tags {"tagIds":["t1"]})",
      "POST " + o + R"(/refs/add {"activities":[{"id":"act1","note":null}],"links":[{"url":")" +
          web("/refs/bare.html") + R"(","title":"Bare page","site":"127.0.0.1","imageUrl":null,"description":null,)"
          R"("page":")" + page + R"(","note":"read it"}],"texts":[{"text":" Hire slowly. ","url":null,"note":null}],)"
          R"("files":[{"assetId":"as1","title":"Deck","url":null,"source":null,"note":null}],"tagIds":["t1"]})",
  };
  // The whole list is compared, so an extra, missing or reordered request fails, as does a changed
  // key order in a body.
  EXPECT_EQ(sent_bodies(), expected);
  // The copy tells the library's views; each post's save, note and tags, then once at the end.
  std::vector<std::string> told(6, refs_told);
  // Six notices about refs: three for the first post (save, note, tags), two for the second (save,
  // tags) and one at the end. The assets notice comes first because the picture is copied before
  // its post is saved.
  told.insert(told.begin(), R"(monitor-changed ["assets"])");
  EXPECT_EQ(window(), told);
}

// A batch is not undone as a whole. Each post is saved and told on its own, so a later failure
// leaves the earlier ones on the server and their notices sent.
TEST_F(RefsState, WhatWasDoneBeforeAFailureStays) {
  const std::string o = refs_org;
  server.on("GET", o + "/refs", Reply::json(200, R"({"refs":[],"next":null})"));
  server.once("POST", o + "/refs", Reply::json(200, ref_answer("p1")));
  // The one-time answers are used in the order they are set: the first post is saved and the
  // second refused. The refusal's own sentence reaches the caller unchanged.
  server.once("POST", o + "/refs", Reply::refusal(422, "that post is gone"));
  const std::string two_posts =
      R"({"posts":[)" + post_item("urn:li:activity:1") + "," + post_item("urn:li:activity:2") + "]}";
  auto saved = state::save_refs(*state, batch_of(two_posts));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "that post is gone");
  EXPECT_EQ(window(), std::vector<std::string>{refs_told});
  // Two saves for two posts: the refused one isn't tried again.
  EXPECT_EQ(server.count("POST", o + "/refs"), 2u);

  // A failing /refs/add leaves the post saved and its notice sent, and sends no last notice.
  server.once("POST", o + "/refs", Reply::json(200, ref_answer("p3")));
  // A status of 200 with an object where a list belongs. The answer must also have the right
  // shape, or the save counts as failed.
  server.on("POST", o + "/refs/add", Reply::json(200, R"({"refs":{}})"));
  saved = state::save_refs(*state, batch_of(R"({"posts":[)" + post_item("urn:li:activity:3") +
                                            R"(],"texts":[{"text":"t"}]})"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "the server answered 200 OK in an unexpected shape");
  // The window keeps its notices across both saves: one for p1 above and one for p3. A complete
  // second save would have added a third.
  EXPECT_EQ(window(), std::vector<std::string>(2, refs_told));
}

// A chat image is fetched by its id, decoded and uploaded, and only then does its file ref go out
// with the new asset's id. The first two images fail at the fetch and at the decoding.
TEST_F(RefsState, ChatImagesByTheirIds) {
  const std::string o = refs_org;
  server.on("GET", o + "/images/gone", Reply::refusal(404, "no such image"));
  // An asterisk isn't in the base64 alphabet, so the request succeeds and the decoding fails.
  server.on("GET", o + "/images/bad", Reply::json(200, R"({"mediaType":"image/png","data":"not*base64"})"));
  server.on("GET", o + "/images/i1", Reply::json(200, R"({"mediaType":"image/png","data":"iVBORw0K"})"));
  const std::pair<std::string, std::string> rows[] = {
      {"gone", "no image with id gone: the ids are those of the images the user sent, as their message lists them"},
      {"bad", "image bad is not valid base64"},
  };
  // Each batch also holds a good library file ahead of the bad image, to show that one bad image
  // stops the whole request.
  for (const auto& [id, sentence] : rows) {
    auto saved = state::save_refs(*state, batch_of(R"({"files":[{"assetId":"a0"},{"imageId":")" + id + R"("}]})"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), sentence);
  }
  // The good file a0 wasn't sent on its own either: all files are made into assets before
  // /refs/add goes out.
  EXPECT_EQ(server.count("POST", o + "/refs/add"), 0u);

  // A readable image goes into the library as a reference, and the file ref names the new asset.
  server.on("POST", o + "/assets", Reply::json(200, asset_answer("a7")));
  server.on("POST", o + "/refs/add", Reply::json(200, R"({"refs":[)" + ref_answer("f1", "file") + "]}"));
  auto saved = state::save_refs(*state, batch_of(R"({"files":[{"assetId":"a0"},{"imageId":"i1","title":" Chart "}]})"));
  ASSERT_TRUE(saved) << saved.error();
  // Hides the fixture's sent() within this test.
  std::vector<std::string> sent;
  // The image fetches, including those of the failed batches, are recorded as well, so only the
  // upload and the final request are picked out.
  for (const auto& r : server.requests())
    if (r.method == "POST" && (r.target.starts_with(o + "/assets") || r.target == o + "/refs/add"))
      sent.push_back(r.target + " " + r.body);
  ASSERT_EQ(sent.size(), 2u);
  // The name in the library comes from the trimmed title plus the extension of the media type: "
  // Chart " with image/png gives Chart.png, its dot encoded in the query.
  EXPECT_TRUE(sent[0].starts_with(o + "/assets?name=Chart%2Epng&purpose=reference&source=upload ")) << sent[0];
  // The ref itself keeps the title as it was given, spaces included; only the library's name for
  // the asset is trimmed.
  EXPECT_NE(sent[1].find(R"({"assetId":"a7","title":" Chart ")"), std::string::npos) << sent[1];
}

// Each case gives a name, the text to read and the error expected, empty when the text should be
// accepted. The messages are compared word for word, so adding, renaming or reordering a field can
// change them.
TEST(RefReaders, TheBatchAndItsItems) {
  using json::cases::run_all;
  using namespace state::refs;
  // Every list may be left out but none may be null. A record can also be given as an array of its
  // fields in order, cut short at the end: [[], [["a1"]]] is no posts and one activity with the id
  // a1. There are six fields, so a seventh value is refused.
  run_all<RefsToAdd>({
      {"nothing", "{}", ""},
      {"null posts", R"({"posts":null})", "invalid type: null, expected a sequence"},
      {"a misspelt list", R"({"tags":[]})",
       "unknown field `tags`, expected one of `posts`, `activities`, `links`, `texts`, `files`, `tagIds`"},
      {"lists cut short as an array", R"([[], [["a1"]]])", ""},
      {"seven values", "[[], [], [], [], [], [], []]", "trailing characters"},
      {"a number", "1", "invalid type: integer `1`, expected struct RefsToAdd"},
  });
  // Only the post is required. The outer array holds one value, the post, itself given as nine
  // values in field order, so the note that would come second is absent.
  run_all<PostToAdd>({
      {"no post", R"({"note":"n"})", "missing field `post`"},
      {"a null post", R"({"post":null})", "invalid type: null, expected struct Post"},
      {"the note cut", R"([["urn:li:share:1", "u", {}, null, null, [], {}, null, "p"]])", ""},
      {"a string", R"("p")", "invalid type: string \"p\", expected struct PostToAdd"},
  });
  // The reader takes any string as an address. Whether it is a web address is decided only when
  // the link is read, as the batch checks above show.
  run_all<LinkToAdd>({
      {"an address", R"({"url":"acme.com"})", ""},
      {"a null address", R"({"url":null})", "invalid type: null, expected a string"},
      {"an extra key", R"({"url":"u","tags":[]})", "unknown field `tags`, expected `url` or `note`"},
  });
  // Both ids, or neither, pass here and are refused later by save_refs. A null part reads the same
  // as an absent one.
  run_all<FileToAdd>({
      {"both ids", R"({"assetId":"a","imageId":"i"})", ""},
      {"neither", "{}", ""},
      {"nulls", R"({"assetId":null,"note":null})", ""},
      {"two values", R"(["a", null])", ""},
      {"a number for a title", R"({"title":5})", "invalid type: integer `5`, expected a string"},
  });
  // A null kind means no filter, but an empty string is refused as an unknown kind. The limit is
  // not part of the filter: it is a separate argument of list_org_refs.
  run_all<RefFilter>({
      {"nothing", "{}", ""},
      {"a null kind", R"({"kind":null})", ""},
      {"an empty kind", R"({"kind":""})", "unknown variant ``, expected one of `linkedin-post`, `link`, `text`, `file`"},
      {"a kind and a tag as an array", R"(["link", "t1"])", ""},
      {"a kind as a number", R"({"kind":1})", "invalid type: integer `1`, expected a string"},
      {"an extra key", R"({"limit":5})", "unknown field `limit`, expected one of `kind`, `tag`, `urn`, `search`"},
  });
  // Null and "" must both be readable because they differ: null keeps the part, "" takes it off.
  run_all<RefChange>({
      {"nothing", "{}", ""},
      {"nulls", R"({"title":null,"url":null,"source":null})", ""},
      {"an empty title", R"({"title":""})", ""},
      {"an extra key", R"({"note":"n"})", "unknown field `note`, expected one of `title`, `url`, `source`"},
      {"a title twice", R"({"title":"a","title":"b"})", "duplicate field `title`"},
  });
}

// The extension is chosen by an exact, case-sensitive match of the media type, so IMAGE/PNG gets
// none, just like a type that isn't listed.
TEST(RefNames, ChatImagesAreNamedByTheirTitleAndType) {
  using state::refs::chat_image_name;
  EXPECT_EQ(chat_image_name(std::nullopt, "image/png"), "Image.png");
  // A title of nothing but white space counts as absent.
  EXPECT_EQ(chat_image_name(" \n ", "image/png"), "Image.png");
  EXPECT_EQ(chat_image_name("  Pricing page ", "image/jpeg"), "Pricing page.jpg");
  EXPECT_EQ(chat_image_name("Anim", "image/gif"), "Anim.gif");
  EXPECT_EQ(chat_image_name("Still", "image/webp"), "Still.webp");
  EXPECT_EQ(chat_image_name("Drawing", "image/svg+xml"), "Drawing");
  EXPECT_EQ(chat_image_name("Caps", "IMAGE/PNG"), "Caps");
  // The cut counts characters, not bytes: each of these letters takes two bytes in UTF-8. It comes
  // before the extension, so the whole name is 190 + 4 = 194 characters and the extension is never
  // cut off.
  EXPECT_EQ(chat_image_name(repeat("\u00e9", 300), "image/png"), repeat("\u00e9", 190) + ".png");
}

// Covers the whole read: the address completed, the page fetched, and what it says of itself taken
// out. A page that gives no text still makes a link; only an error status or a failed connection
// makes the read fail.
TEST_F(RefsState, LinkedPagesReadThroughTheOneFetcher) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  const auto ref_page_text = std::string(plovern_core::unicode::trim(
      repeat("A long read on how small teams hire their first engineers and keep them. ", 4)));
  // Compared as JSON text, so a mismatch prints both links whole.
  const auto link_json = [](const unfurl::NewLink& link) { return json::to_text(link); };
  // An absent value means the field must be null, not that it goes unchecked. The address must
  // come back as asked for, and the note trimmed from "  why " to "why".
  const auto expect_link = [&](std::string_view path, std::optional<std::string> title, std::optional<std::string> site,
                               std::optional<std::string> image, std::optional<std::string> description,
                               std::optional<std::string> page) {
    SCOPED_TRACE(std::string(path));
    auto read = state::refs::read_link_page(*state, {web(path), "  why "});
    ASSERT_TRUE(read) << read.error();
    // The values are given by position, and most have the same type, so two swapped here would
    // still compile. The order is address, title, site, picture, description, page, note.
    EXPECT_EQ(link_json(*read), link_json({web(path), title, site, image, description, page, "why"}));
  };
  expect_link("/refs/og.html", "Hiring, slowly", "Acme & Co", web("/pictures/cover.png"), std::nullopt, ref_page_text);
  expect_link("/refs/odd-type", "Hiring, slowly", "Acme & Co", web("/pictures/cover.png"), std::nullopt, ref_page_text);
  // Where the page gives no site name, the site is the host of its address.
  expect_link("/refs/twitter.html", "From the card", "127.0.0.1", "http://cdn.example.com/card.jpg", "The card's words",
              ref_page_text);
  expect_link("/refs/bare.html", "Bare page", "127.0.0.1", std::nullopt, std::nullopt, ref_page_text);
  // Plain text has no title to offer, but its words are still kept as the page.
  expect_link("/refs/plain.txt", std::nullopt, "127.0.0.1", std::nullopt, std::nullopt, ref_page_text);
  // Neither a title nor a page, yet the read succeeds: the link is kept with its site and note
  // alone.
  expect_link("/refs/doc.pdf", std::nullopt, "127.0.0.1", std::nullopt, std::nullopt, std::nullopt);
  // Redirected to a sign-in wall: the address asked for, its site and the note.
  expect_link("/refs/to-login", std::nullopt, "127.0.0.1", std::nullopt, std::nullopt, std::nullopt);
  // Fifty MiB without a length: read up to the piece that reaches 10 MiB, and kept.
  expect_link("/refs/huge-chunked", std::nullopt, "127.0.0.1", std::nullopt, std::nullopt, std::string(500'000, 'w'));

  // An error status fails the read, unlike a document that can't be turned into text, and the
  // sentence names the address.
  auto missing = state::refs::read_link_page(*state, {web("/missing"), std::nullopt});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), web("/missing") + " answered 404 Not Found");
  // Nothing listens on this port, so the connection itself fails. Only the start of the sentence
  // is compared, as the rest gives the cause of that failure.
  const std::string closed = "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()) + "/";
  auto unreachable = state::refs::read_link_page(*state, {closed, std::nullopt});
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().starts_with("could not open " + closed + ": ")) << unreachable.error();
  auto schemeless = state::refs::read_link_page(*state, {"127.0.0.1:1/x", std::nullopt});
  ASSERT_FALSE(schemeless);
  EXPECT_TRUE(schemeless.error().starts_with("could not open https://127.0.0.1:1/x: ")) << schemeless.error();
  // Reading a page is between this program and the web host; the cloud hears of it only when the
  // ref is saved.
  EXPECT_TRUE(server.requests().empty());
}

// Tests the fetcher directly, below read_link_page, because the link only shows the text kept and
// not how many bytes were held.
TEST_F(RefsState, TheCapEndsTheBodyAndKeepsWhatIsHeld) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  cloud::HttpClient http;
  // 10'485'760 is 10 × 1024 × 1024, the 10 MiB that read_link_page allows.
  fetch::OutboundRequest request{.url = web("/refs/huge-chunked"), .max_bytes = 10'485'760, .keep_at_cap = true};
  auto answer = fetch::fetch_outbound_answer(http, request);
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_GE(answer->body.size(), 10'485'760u);
  // The piece that crosses the cap is kept whole, so the body may run over it, here by at most
  // 65'536 bytes.
  EXPECT_LT(answer->body.size(), 10'485'760u + 65'537u);
  // Without the mode the same cap fails the fetch.
  request.keep_at_cap = false;
  auto refused = fetch::fetch_outbound_answer(http, request);
  ASSERT_FALSE(refused);
  // The kind is checked, not just the failure, so a dropped connection can't pass for the cap.
  EXPECT_EQ(refused.error().kind, fetch::OutboundFailure::Kind::too_large);
}

// Absent filters are left out of the query, while the limit is always sent after being brought
// into 1 to 100: 0 becomes 1 and 500 becomes 100. The last row fixes the order kind, tag, urn,
// search, from, limit, with a space as %20 and a dot as %2E.
TEST_F(RefsState, ListingQueries) {
  server.on("GET", std::string(refs_org) + "/refs", Reply::json(200, R"({"refs":[)" + ref_answer("r1") + R"(],"next":null})"));
  using Kind = plovern_core::refs::Kind;
  struct Row {
    state::refs::RefFilter filter;
    std::optional<std::string> from;
    std::uint32_t limit;
    std::string query;
  } rows[] = {
      {{}, std::nullopt, 0, "limit=1"},
      {{}, std::nullopt, 500, "limit=100"},
      {{}, std::nullopt, 100, "limit=100"},
      {{Kind::linkedin_post, std::nullopt, std::nullopt, std::nullopt}, std::nullopt, 50, "kind=linkedin-post&limit=50"},
      {{Kind::file, "t/1", "urn:li:share:1", "hire fast"}, "r.9", 7,
       "kind=file&tag=t%2F1&urn=urn%3Ali%3Ashare%3A1&search=hire%20fast&from=r%2E9&limit=7"},
  };
  for (const auto& row : rows) {
    const auto before = server.requests().size();
    auto page = state::list_org_refs(*state, row.filter, row.from, row.limit);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->refs.size(), 1u);
    // at() throws when no request was made, where [] would read past the end of an empty list.
    EXPECT_EQ(server.requests_since(before).at(0).target, std::string(refs_org) + "/refs?" + row.query);
  }
}

// Offsets and sizes count characters, never bytes, and `next` is given only when something is
// left. A page of exactly 40'000 characters is a single part with no next; one more character
// makes a second part of one.
TEST_F(RefsState, PagePartsByCharacters) {
  // 90'000 characters but 90'003 bytes, as the last one takes four bytes in UTF-8. Counting bytes
  // would give a wrong total and could cut that character apart.
  const std::string page = repeat("a", 89'999) + "\U0001F600";
  // From 80'000 only 10'000 characters are left, so that part is the last. A start at or past the
  // end gives an empty part rather than an error. With the largest start, adding 40'000 to it
  // would wrap around to a small number, so the end of a part can't be found by a plain addition.
  struct Row {
    std::string page;
    std::uint64_t from;
    std::size_t chars;
    std::optional<std::uint64_t> next;
  } rows[] = {
      {page, 0, 40'000, 40'000},
      {page, 80'000, 10'000, std::nullopt},
      {page, 89'999, 1, std::nullopt},
      {page, 90'000, 0, std::nullopt},
      {page, 100'000, 0, std::nullopt},
      {page, std::numeric_limits<std::uint64_t>::max(), 0, std::nullopt},
      {repeat("\u00e9", 40'000), 0, 40'000, std::nullopt},
      {repeat("\U0001F600", 40'001), 0, 40'000, 40'000},
      {repeat("\U0001F600", 40'001), 40'000, 1, std::nullopt},
      {"", 0, 0, std::nullopt},
  };
  for (const auto& row : rows) {
    const auto part = state::refs::page_part(row.page, row.from);
    // Given back as asked, even when it lies past the end of the page.
    EXPECT_EQ(part.from, row.from);
    EXPECT_EQ(part.total, plovern_core::unicode::count_chars(row.page));
    EXPECT_EQ(plovern_core::unicode::count_chars(part.text), row.chars) << row.from;
    // Fails if a part begins or ends inside a character of several bytes.
    EXPECT_TRUE(plovern_core::unicode::is_valid_utf8(part.text));
    EXPECT_EQ(part.next, row.next) << row.from;
  }
  // The counts above don't tell which characters were taken; this checks that the right one was.
  EXPECT_EQ(state::refs::page_part(page, 89'999).text, "\U0001F600");
}

TEST_F(RefsState, KeptPagesAsTheServerAnswersThem) {
  const std::string o = refs_org;
  // "Café page" is 9 characters. The raw string leaves the escape for the JSON reader to resolve.
  server.on("GET", o + "/refs/r1/page", Reply::json(200, R"({"text":"Caf\u00e9 page","length":9})"));
  // The answer may also be an array by position, here with the text alone and no length.
  server.on("GET", o + "/refs/r2/page", Reply::json(200, R"(["Array page"])"));
  server.on("GET", o + "/refs/r3/page", Reply::refusal(404, "no page"));
  server.on("GET", o + "/refs/r4/page", Reply::json(200, R"({"page":"x"})"));
  auto part = state::read_ref_page(*state, "r1", 2);
  ASSERT_TRUE(part) << part.error();
  // Starting at 2 skips "Ca" and leaves 7 characters; 2 + 7 reaches the total of 9, so there is no
  // next part.
  EXPECT_EQ(json::to_text(*part), R"({"text":"fé page","from":2,"total":9,"next":null})");
  part = state::read_ref_page(*state, "r2", 0);
  ASSERT_TRUE(part) << part.error();
  EXPECT_EQ(part->text, "Array page");
  EXPECT_EQ(state::read_ref_page(*state, "r3", 0).error(), state::refs::no_page_kept);
  EXPECT_EQ(state::read_ref_page(*state, "r4", 0).error(), "the server answered 200 OK in an unexpected shape");
  // As a path segment ".." would mean the parent path. Such an id gets the same sentence as a ref
  // with no page.
  EXPECT_EQ(state::read_ref_page(*state, "..", 0).error(), state::refs::no_page_kept);
  // Reading changes nothing, so no view is told.
  EXPECT_TRUE(window().empty());
}

// Each change is a single PUT whose answer is the updated ref. It tells the views once when that
// answer can be read, and not at all when the change fails.
TEST_F(RefsState, ChangesTheirBodiesAndWordings) {
  const std::string o = refs_org;
  // The id holds a slash, which must be encoded to stay within one path segment; sent as it is,
  // r/1/tags would be a different path.
  server.on("PUT", o + "/refs/r%2F1/tags", [](const Recorded&) { return Reply::json(200, ref_answer("r/1")); });
  server.on("PUT", o + "/refs/r%2F1/note", [](const Recorded&) { return Reply::json(200, ref_answer("r/1")); });
  server.on("PUT", o + "/refs/r%2F1", [](const Recorded&) { return Reply::json(200, ref_answer("r/1", "file")); });
  server.on("PUT", o + "/refs/gone/tags", Reply::refusal(404, "no such ref"));
  server.on("PUT", o + "/refs/gone/note", Reply::refusal(404, "no such ref"));
  server.on("PUT", o + "/refs/gone", Reply::refusal(404, "no such ref"));
  // A 404 without a message isn't taken to mean that the ref is missing. It is reported as a
  // failure of the server, unlike the refusals for "gone".
  server.on("PUT", o + "/refs/bare", Reply::json(404, "{}"));
  // Succeeds by its status but lacks most of a ref, so the caller gets an error and no view is
  // told.
  server.on("PUT", o + "/refs/odd/note", Reply::json(200, R"({"id":"odd"})"));
  using state::refs::RefChange;
  // Holding the call as a function lets three different operations share the checks below. Tag ids
  // go out as given, repeats and order included. A blank note and no note both become null, while
  // a file's parts are sent untouched: "" stays "" so that it takes the title off, and " u " keeps
  // its spaces.
  struct Row {
    const char* name;
    std::function<Result<state::refs::Ref>()> run;
    std::string request;  // "target body"
    std::string sentence;  // empty: the ref answered
  } rows[] = {
      {"tags", [&] { return state::set_ref_tags(*state, "r/1", {"t2", "t1", "t2"}); },
       "/refs/r%2F1/tags {\"tagIds\":[\"t2\",\"t1\",\"t2\"]}", ""},
      {"no tags", [&] { return state::set_ref_tags(*state, "r/1", {}); }, "/refs/r%2F1/tags {\"tagIds\":[]}", ""},
      {"a note trimmed", [&] { return state::write_ref_note(*state, "r/1", " \n keep this \t"); },
       "/refs/r%2F1/note {\"note\":\"keep this\"}", ""},
      {"a blank note", [&] { return state::write_ref_note(*state, "r/1", "   "); }, "/refs/r%2F1/note {\"note\":null}",
       ""},
      {"no note", [&] { return state::write_ref_note(*state, "r/1", std::nullopt); },
       "/refs/r%2F1/note {\"note\":null}", ""},
      {"a title alone", [&] { return state::change_file_ref(*state, "r/1", RefChange{"Deck", std::nullopt, std::nullopt}); },
       "/refs/r%2F1 {\"title\":\"Deck\",\"url\":null,\"source\":null}", ""},
      {"a title taken off", [&] { return state::change_file_ref(*state, "r/1", RefChange{"", " u ", std::nullopt}); },
       "/refs/r%2F1 {\"title\":\"\",\"url\":\" u \",\"source\":null}", ""},
      {"no such ref to tag", [&] { return state::set_ref_tags(*state, "gone", {}); }, "/refs/gone/tags {\"tagIds\":[]}",
       std::string(state::refs::no_such_ref)},
      {"no such ref to note", [&] { return state::write_ref_note(*state, "gone", "n"); },
       "/refs/gone/note {\"note\":\"n\"}", std::string(state::refs::no_such_ref)},
      {"no such file ref", [&] { return state::change_file_ref(*state, "gone", {}); },
       "/refs/gone {\"title\":null,\"url\":null,\"source\":null}", std::string(state::refs::no_such_file_ref)},
      {"a bare 404", [&] { return state::change_file_ref(*state, "bare", {}); },
       "/refs/bare {\"title\":null,\"url\":null,\"source\":null}", "Plovern's server failed (404). Try again."},
      {"an answer that is no ref", [&] { return state::write_ref_note(*state, "odd", std::nullopt); },
       "/refs/odd/note {\"note\":null}", "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Requests and notices add up over the rows, so each row measures from where the last one
    // ended.
    const auto before = server.requests().size();
    const auto told_before = window().size();
    auto ref = row.run();
    const auto requests = server.requests_since(before);
    // Stops the test here if the count is wrong, since the next lines read the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target + " " + requests[0].body, o + row.request);
    if (row.sentence.empty()) {
      ASSERT_TRUE(ref) << ref.error();
      EXPECT_EQ(window().size(), told_before + 1);
    } else {
      ASSERT_FALSE(ref);
      EXPECT_EQ(ref.error(), row.sentence);
      EXPECT_EQ(window().size(), told_before);
    }
  }
}

TEST_F(RefsState, ReadingAndRemovingOne) {
  const std::string o = refs_org;
  server.on("GET", o + "/refs/r1", Reply::json(200, ref_answer("r1", "text")));
  server.on("GET", o + "/refs/gone", Reply::refusal(404, "no such ref"));
  server.once("DELETE", o + "/refs/r1", Reply::json(204, ""));
  // The same id a second time: the ref is gone by then, and the refusal becomes false instead of
  // an error.
  server.once("DELETE", o + "/refs/r1", Reply::refusal(404, "no such ref"));
  server.on("DELETE", o + "/refs/bare", Reply::json(404, "{}"));
  auto ref = state::ref_by_id(*state, "r1");
  ASSERT_TRUE(ref) << ref.error();
  EXPECT_EQ(ref->kind, plovern_core::refs::Kind::text);
  EXPECT_EQ(state::ref_by_id(*state, "gone").error(), state::refs::no_such_ref);
  // An empty id names no ref and gets the same sentence as one the server doesn't know.
  EXPECT_EQ(state::ref_by_id(*state, "").error(), state::refs::no_such_ref);
  // Compared as a whole result, because a Result tested as a condition tells only whether the call
  // succeeded: a removal that found nothing would pass as well.
  EXPECT_EQ(state::delete_ref(*state, "r1"), Result<bool>(true));
  EXPECT_EQ(state::delete_ref(*state, "r1"), Result<bool>(false));
  // Only a refusal that carries a message counts as "none of that id"; a bare 404 stays an error.
  EXPECT_EQ(state::delete_ref(*state, "bare").error(), "Plovern's server failed (404). Try again.");
  // Only the removal that happened is told.
  EXPECT_EQ(window(), std::vector<std::string>{refs_told});
}

TEST_F(RefsState, EveryOperationNeedsTheOrg) {
  // A session with a token but no org chosen, so a refusal here is about the org and not about
  // being signed out.
  keep_session(R"({"token":"tok"})");
  const std::string choose = "Choose the org you work in first.";
  EXPECT_EQ(state::list_org_refs(*state, {}, std::nullopt, 5).error(), choose);
  EXPECT_EQ(state::ref_by_id(*state, "r1").error(), choose);
  EXPECT_EQ(state::read_ref_page(*state, "r1", 0).error(), choose);
  EXPECT_EQ(state::set_ref_tags(*state, "r1", {}).error(), choose);
  EXPECT_EQ(state::delete_ref(*state, "r1").error(), choose);
  // The batch is a valid one, so its own checks can't be what refuses it.
  EXPECT_EQ(state::save_refs(*state, batch_of(R"({"texts":[{"text":"t"}]})")).error(), choose);
  // The org is part of each request's path, so these calls must stop before anything is sent.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
