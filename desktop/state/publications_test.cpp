// The publication operations against the stand-in cloud: the check against
// each platform's limits (what it reads, and the sentence and room of every
// rule), the schedule's time window, and the text edits held in the gate.
#include "desktop/state/publications.h"

#include <gtest/gtest.h>

#include <future>

#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// Path prefix shared by the canned answers and the expected requests. The org id in it, o1, also
// turns up in the edit gate's key checked by the last test.
constexpr const char* pubs_org = "/v1/orgs/o1";

// Builds one asset as the server would send it. Its kind says "image" whatever MIME type is
// passed, so a zip or a PDF made here can be told from a picture only by the MIME type or the
// name. The arguments go in unescaped and must not hold quotes or backslashes.
std::string library_file(std::string_view id, std::string_view name, std::string_view mime) {
  return R"({"id":")" + std::string(id) + R"(","kind":"image","name":")" + std::string(name) +
         R"(","mime":")" + std::string(mime) +
         R"(","bytes":5,"purpose":"content","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
}

// A stored publication on one LinkedIn channel with an image, a video and a
// medium of no kind.
constexpr const char* stored_publication =
    R"({"id":"p1","status":"draft","content":"Stored text","channels":["linkedin-a"],"firstComment":null,)"
    R"("media":[{"id":"m1","kind":"image","ready":true},{"id":"m2","kind":"video","ready":false},)"
    R"({"id":"m3","kind":null,"ready":true}],"posts":[],"refIds":[],"tags":[]})";

// Adds a movable clock and a small library to the signed-in fixture. Ids ending in "gone" answer
// 404, for a publication and for an asset alike; answers that only one test needs are registered
// in that test.
class Publications : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The clock reads the member at each call, so a test moves time just by assigning now.
    state->clocks.system = [this] { return now; };
    const std::string org = pubs_org;
    // Its text, "Stored text", is 11 characters, so LinkedIn's 3000 leaves 2989 in the rows that
    // keep it. Its image and video together break the one-kind-at-a-time rule, while the medium
    // without a kind adds no problem of its own.
    server.on("GET", org + "/publications/p1", Reply::json(200, stored_publication));
    server.on("GET", org + "/publications/gone", Reply::refusal(404, "no such publication"));
    server.on("GET", org + "/assets/img", Reply::json(200, library_file("img", "team.png", "image/png")));
    // The same kind of file as img but with its MIME type in capitals, to show that case does not
    // matter; the PDF below mixes case for the same reason.
    server.on("GET", org + "/assets/caps", Reply::json(200, library_file("caps", "TEAM.PNG", "IMAGE/PNG")));
    server.on("GET", org + "/assets/pdf",
              Reply::json(200, library_file("pdf", "guide.pdf", "application/PDF")));
    server.on("GET", org + "/assets/vid", Reply::json(200, library_file("vid", "clip.mp4", "video/mp4")));
    server.on("GET", org + "/assets/zip",
              Reply::json(200, library_file("zip", "kit.zip", "application/zip")));
    server.on("GET", org + "/assets/txt", Reply::json(200, library_file("txt", "notes.txt", "text/plain")));
    server.on("GET", org + "/assets/gone", Reply::refusal(404, "no such asset"));
  }
  // Takes the question as JSON, so each row also goes through the ToCheck codec, including absent
  // and null fields. The "unreadable: " prefix keeps a badly written row from passing for a
  // sentence of the check itself.
  Result<state::publications::Checked> check(std::string_view asked) {
    auto read = json::from_text<state::publications::ToCheck>(asked);
    if (!read) return std::unexpected("unreadable: " + read.error());
    return state::check_publication_limits(*state, *read, {});
  }
  // Milliseconds since 1970, the unit the schedule bounds are written in: a minute is 60'000.
  std::int64_t now = 1'800'000'000'000;
};

// "platform: says" per problem, then "platform takes left" per room entry,
// or the sentence.
std::vector<std::string> shown(const Result<state::publications::Checked>& checked) {
  // A failure becomes a list of one line, so the same comparison serves rows that expect a
  // sentence and rows that expect problems and room.
  if (!checked) return {checked.error()};
  std::vector<std::string> out;
  // The JSON form gives the platform's word, such as "twitter", while the sentence after it uses
  // the display name, "X".
  for (const auto& problem : checked->problems)
    out.push_back(json::to_json(problem.platform).get<std::string>() + ": " + problem.says);
  // Room comes after all the problems, an order that the rows and the use of front() below count
  // on. Left goes negative when the text is too long: 281 characters on X print as "twitter 280
  // -1".
  for (const auto& room : checked->room)
    out.push_back(json::to_json(room.platform).get<std::string>() + " " + std::to_string(room.takes) + " " +
                  std::to_string(room.left));
  return out;
}

// Without assets the assetIds field is left out altogether, while an empty list is written as [].
// The two differ for a stored publication: left out, its own media count; empty, they are replaced
// by none.
std::string asked_text(std::string_view text, std::vector<std::string> channels,
                       std::optional<std::vector<std::string>> assets = std::nullopt) {
  json::Json asked{{"content", std::string(text)}, {"channels", channels}};
  if (assets) asked["assetIds"] = *assets;
  return asked.dump();
}

// One question with the whole answer expected and the reads it may cause. A single "*" in requests
// means the reads of that row are not compared.
struct CheckRow {
  std::string asked;
  std::vector<std::string> shown;     // problems, then room; or the sentence
  std::vector<std::string> requests;  // "METHOD target", in any order
};

// Checks both the answer and the traffic of each question: text and channels alone must cause no
// request. The rows also fix which failure wins. One unknown channel replaces the whole answer,
// even beside a good one, and a file that can't go in a post is reported ahead of an unknown
// channel. An empty asset id is answered as a missing asset without asking the server.
TEST_F(Publications, CheckAgainstLimitsRowByRow) {
  const std::string a = std::string("GET ") + pubs_org + "/assets/";
  const std::string p1 = std::string("GET ") + pubs_org + "/publications/p1";
  // Length is counted in code points, not bytes or visible characters. An emoji of four UTF-8
  // bytes counts one, so 280 of them leave 0 on X; "e" with a combining accent counts two, so 140
  // pairs fill the limit and 141 make 282, leaving -2. Blank text is a problem but its spaces
  // still count: three leave 277. Two channels on one platform give one set of lines, in the order
  // of the platforms.
  const std::vector<CheckRow> rows = {
      {"{}", {}, {}},
      {R"({"content":""})", {}, {}},
      {asked_text("   ", {"twitter-1"}), {"twitter: Write something to post", "twitter 280 277"}, {}},
      {asked_text(" \n\t ", {"twitter-1", "mastodon-2"}),
       {"twitter: Write something to post", "mastodon: Write something to post", "twitter 280 276",
        "mastodon 500 496"},
       {}},
      {asked_text(repeat("x", 281), {"twitter-1"}),
       {"twitter: X takes 280 characters; this is 281", "twitter 280 -1"},
       {}},
      {asked_text(repeat("x", 280), {"twitter-1"}), {"twitter 280 0"}, {}},
      {asked_text(repeat("x", 3001), {"linkedin-1"}),
       {"linkedin: LinkedIn takes 3,000 characters; this is 3001", "linkedin 3000 -1"},
       {}},
      {asked_text(repeat("\xF0\x9F\x98\x80", 280), {"twitter-1"}), {"twitter 280 0"}, {}},
      {asked_text(repeat("e\xCC\x81", 140), {"twitter-1"}), {"twitter 280 0"}, {}},
      {asked_text(repeat("e\xCC\x81", 141), {"twitter-1"}),
       {"twitter: X takes 280 characters; this is 282", "twitter 280 -2"},
       {}},
      {asked_text(repeat("x", 3001), {"linkedin-a", "linkedin-b"}),
       {"linkedin: LinkedIn takes 3,000 characters; this is 3001", "linkedin 3000 -1"},
       {}},
      {asked_text(repeat("x", 501), {"twitter-1", "mastodon-2", "twitter-3"}),
       {"twitter: X takes 280 characters; this is 501",
        "mastodon: Mastodon takes 500 characters; this is 501", "twitter 280 -221", "mastodon 500 -1"},
       {}},
      {asked_text("Hi", {"twitter-1", "x-1"}), {"x-1 isn't a channel Plovern posts on"}, {}},
      {asked_text("Hi", {"LinkedIn-1"}), {"LinkedIn-1 isn't a channel Plovern posts on"}, {}},
      {asked_text("Hi", {"linkedin"}), {"linkedin isn't a channel Plovern posts on"}, {}},
      {asked_text("Hi", {"linkedin-"}), {"linkedin- isn't a channel Plovern posts on"}, {}},
      {asked_text("Hi", {"-1"}), {"-1 isn't a channel Plovern posts on"}, {}},
      {asked_text("Hi", {"linkedin-x-y"}), {"linkedin 3000 2998"}, {}},
      // Files: the kinds, one at a time, and each kind's most.
      {asked_text("Hi", {"linkedin-1"}, std::vector<std::string>{"img", "caps", "pdf"}),
       {"linkedin: LinkedIn takes images, a video or a document, one kind at a time", "linkedin 3000 2998"},
       {a + "img", a + "caps", a + "pdf"}},
      {asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"img", "img", "img", "img", "img"}),
       {"twitter: X takes 4 images; this has 5", "twitter 280 278"},
       {a + "img", a + "img", a + "img", a + "img", a + "img"}},
      {asked_text("Hi", {"youtube-1"}, std::vector<std::string>{"img"}),
       {"youtube: YouTube takes no images", "youtube 5000 4998"},
       {a + "img"}},
      {asked_text("Hi", {"pinterest-1"}, std::vector<std::string>{"img", "caps"}),
       {"pinterest: Pinterest takes 1 images; this has 2", "pinterest 500 498"},
       {a + "img", a + "caps"}},
      {asked_text("Hi", {"bluesky-1"}, std::vector<std::string>{"vid", "vid"}),
       {"bluesky: Bluesky takes 1 videos; this has 2", "bluesky 300 298"},
       {a + "vid", a + "vid"}},
      {asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"pdf"}),
       {"twitter: X takes no documents", "twitter 280 278"},
       {a + "pdf"}},
      {asked_text("Hi", {"telegram-1"}, std::vector<std::string>{"pdf", "pdf"}),
       {"telegram: Telegram takes 1 documents; this has 2", "telegram 4096 4094"},
       {a + "pdf", a + "pdf"}},
      {asked_text("Hi", {"linkedin-1"}, std::vector<std::string>{"pdf"}),
       {"linkedin 3000 2998"},
       {a + "pdf"}},
      {asked_text("Hi", {"instagram-1", "tiktok-1", "youtube-1", "pinterest-1", "facebook-1"}),
       {"instagram: Instagram needs an image or a video", "tiktok: TikTok needs an image or a video",
        "youtube: YouTube needs an image or a video", "pinterest: Pinterest needs an image or a video",
        "instagram 2200 2198", "tiktok 2200 2198", "youtube 5000 4998", "pinterest 500 498",
        "facebook 63206 63204"},
       {}},
      {asked_text("Hi", {"instagram-1"}, std::vector<std::string>{"pdf"}),
       {"instagram: Instagram takes no documents", "instagram 2200 2198"},
       {a + "pdf"}},
      {asked_text("", {"threads-1"}, std::vector<std::string>{"img", "vid", "vid"}),
       {"threads: Write something to post",
        "threads: Threads takes images, a video or a document, one kind at a time",
        "threads: Threads takes 1 videos; this has 2", "threads 500 500"},
       {a + "img", a + "vid", a + "vid"}},
      {asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"img", "zip"}),
       {"kit.zip: can't go in a post: Publora takes images, videos and PDFs"},
       {a + "img", a + "zip"}},
      {asked_text("Hi", {"x-1"}, std::vector<std::string>{"txt"}),
       {"notes.txt: can't go in a post: Publora takes images, videos and PDFs"},
       {a + "txt"}},
      {asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"img", "gone"}),
       {"there is no such asset: list_assets gives the library's"},
       {a + "img", a + "gone"}},
      {asked_text("Hi", {"twitter-1"}, std::vector<std::string>{""}),
       {"there is no such asset: list_assets gives the library's"},
       {}},
      // A stored publication's parts, each given part standing for its own.
      {R"({"publicationId":"p1"})",
       {"linkedin: LinkedIn takes images, a video or a document, one kind at a time", "linkedin 3000 2989"},
       {p1}},
      {R"({"publicationId":"p1","assetIds":[]})", {"linkedin 3000 2989"}, {p1}},
      {R"({"publicationId":"p1","channels":[]})", {}, {p1}},
      {R"({"publicationId":"p1","content":"Hi","assetIds":["img"]})",
       {"linkedin 3000 2998"},
       {p1, a + "img"}},
      {R"({"publicationId":"p1","channels":["youtube-1"],"assetIds":["vid"],"content":null})",
       {"youtube 5000 4989"},
       {p1, a + "vid"}},
      {R"({"publicationId":"gone","content":"Hi","channels":["twitter-1"],"assetIds":["img"]})",
       {"there is no such publication: list_publications gives the org's"},
       {"*"}},  // the asset's read may be stopped before it goes out
  };
  // A read that fails answers at once and stops the others, which may not go
  // out at all, or may reach the server later, in this row or a later one.
  std::vector<std::string> may_come_late;
  for (const auto& row : rows) {
    // All rows share one server, so the count taken here marks where this row's requests begin.
    const std::size_t before = server.requests().size();
    EXPECT_EQ(shown(check(row.asked)), row.shown) << row.asked;
    if (row.requests == std::vector<std::string>{"*"}) continue;
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target);
    auto wanted = row.requests;
    // The read answered with 404 is the one that produced the sentence, so it must have reached
    // the server and stays in the expected list.
    const auto fails = [](const std::string& r) { return r.ends_with("/gone"); };
    // Only a row with a failing read is loosened; in the others each expected read must be seen.
    if (std::ranges::any_of(wanted, fails)) {
      for (auto it = wanted.begin(); it != wanted.end();) {
        if (fails(*it)) {
          ++it;
        } else {
          // Remembered for the rest of the loop, because a stopped read may land while a later row
          // is being counted.
          may_come_late.push_back(*it);
          it = wanted.erase(it);
        }
      }
    }
    // Takes out only the surplus of a late read. If this row wants img once and a straggler makes
    // it two, one is erased; if img is missing, the difference is negative, nothing is erased and
    // the comparison still fails.
    for (const auto& late : may_come_late)
      for (auto extra = std::ranges::count(sent, late) - std::ranges::count(wanted, late); extra > 0; --extra)
        sent.erase(std::ranges::find(sent, late));
    // The reads go out together and may arrive in any order, so both lists are sorted. Repeats
    // stay: five times the same image means five requests.
    std::ranges::sort(sent);
    std::ranges::sort(wanted);
    EXPECT_EQ(sent, wanted) << row.asked;
  }
  // A check only reads, so the window must have been told nothing after all the rows.
  EXPECT_TRUE(window().empty());
}

// Walks the eleven platforms over both limits, so a changed number or display name shows up under
// the platform's word.
TEST_F(Publications, EveryPlatformsMostCharactersAndImages) {
  struct Most {
    const char* word;
    const char* name;
    std::size_t characters;
    const char* written;
    std::size_t images;
  };
  // The limit appears twice because the sentence writes it with a thousands comma, "3,000", while
  // the measured length and the room are plain digits.
  const std::vector<Most> table = {
      {"linkedin", "LinkedIn", 3000, "3,000", 20},   {"twitter", "X", 280, "280", 4},
      {"threads", "Threads", 500, "500", 10},        {"bluesky", "Bluesky", 300, "300", 4},
      {"mastodon", "Mastodon", 500, "500", 4},       {"instagram", "Instagram", 2200, "2,200", 10},
      {"facebook", "Facebook", 63206, "63,206", 10}, {"tiktok", "TikTok", 2200, "2,200", 35},
      {"youtube", "YouTube", 5000, "5,000", 0},      {"pinterest", "Pinterest", 500, "500", 1},
      {"telegram", "Telegram", 4096, "4,096", 10},
  };
  for (const auto& most : table) {
    const std::string channel = std::string(most.word) + "-1";
    // One character too many must be the only problem, so the post carries a video: Instagram,
    // TikTok, YouTube and Pinterest would otherwise also ask for a medium, and YouTube refuses
    // images.
    EXPECT_EQ(
        shown(
            check(asked_text(repeat("x", most.characters + 1), {channel}, std::vector<std::string>{"vid"}))),
        (std::vector<std::string>{std::string(most.word) + ": " + most.name + " takes " + most.written +
                                      " characters; this is " + std::to_string(most.characters + 1),
                                  std::string(most.word) + " " + std::to_string(most.characters) + " -1"}))
        << most.word;
    // YouTube takes no images and says so in a different sentence, which the row-by-row test
    // covers.
    if (most.images == 0) continue;
    const std::vector<std::string> at_most(most.images, "img");
    // At the limit one line is expected, the room; a broken limit would put a problem line before
    // it.
    EXPECT_EQ(shown(check(asked_text("Hi", {channel}, at_most))).size(), 1u) << most.word;
    std::vector<std::string> one_more = at_most;
    one_more.push_back("caps");
    // The problem comes before the room, so front() is the sentence. For Pinterest, img and caps
    // make "takes 1 images; this has 2".
    EXPECT_EQ(shown(check(asked_text("Hi", {channel}, one_more))).front(),
              std::string(most.word) + ": " + most.name + " takes " + std::to_string(most.images) +
                  " images; this has " + std::to_string(most.images + 1))
        << most.word;
  }
}

// The slow asset is listed first and its answer is held until release_held, which runs only after
// the check has returned. A check that waited for all its reads, or took them in list order, would
// not get that far.
TEST_F(Publications, TheFirstReadToFailAnswersAndTheSlowOneIsLeft) {
  server.on("GET", std::string(pubs_org) + "/assets/slow",
            Reply{.status = 200, .body = library_file("slow", "s.png", "image/png"), .hold = true});
  EXPECT_EQ(shown(check(asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"slow", "gone"}))),
            std::vector<std::string>{"there is no such asset: list_assets gives the library's"});
  server.release_held();
}

// A token without a chosen org is enough for a question that reads nothing, and an empty list of
// assets counts as reading nothing.
TEST_F(Publications, ReadsNeedTheSessionAndNothingElseDoes) {
  keep_session(R"({"token":"tok"})");
  EXPECT_EQ(shown(check(R"({"publicationId":"p1"})")),
            std::vector<std::string>{"Choose the org you work in first."});
  EXPECT_EQ(shown(check(asked_text("Hi", {"twitter-1"}, std::vector<std::string>{"img"}))),
            std::vector<std::string>{"Choose the org you work in first."});
  EXPECT_EQ(shown(check(asked_text("Hi", {"twitter-1"}))), std::vector<std::string>{"twitter 280 278"});
  EXPECT_EQ(shown(check(asked_text("Hi", {"twitter-1"}, std::vector<std::string>{}))),
            std::vector<std::string>{"twitter 280 278"});
  // Covers the two refused questions as well: the session is looked at before a request goes out.
  EXPECT_TRUE(server.requests().empty());
}

// Tries each bound and the millisecond next to it, and expects a refused time to send nothing.
TEST_F(Publications, ScheduleWindowOnEachSideOfBothBounds) {
  // The id used is "p.1"; the dot must arrive escaped as %2E for this path to match.
  server.on("POST", std::string(pubs_org) + "/publications/p%2E1/schedule",
            Reply::json(200, stored_publication));
  // 365 days in milliseconds.
  constexpr std::int64_t year = 31'536'000'000;
  struct WindowRow {
    std::int64_t at;
    std::string answer;  // "sent", or the sentence
  };
  // Both bounds are inclusive: exactly 60'000 ahead and exactly a year ahead are sent, one
  // millisecond less or more is not. The present moment counts as passed. The two extremes guard
  // against overflow: the smallest value minus now does not fit in 64 bits, so a plain subtraction
  // could not be relied on to find it in the past.
  const std::vector<WindowRow> rows = {
      {now - 1, "That time has passed: pick one ahead"},
      {now, "That time has passed: pick one ahead"},
      {now + 1, "Pick a time at least a minute ahead"},
      {now + 59'999, "Pick a time at least a minute ahead"},
      {now + 60'000, "sent"},
      {now + year, "sent"},
      {now + year + 1, "Pick a time within a year"},
      {std::numeric_limits<std::int64_t>::max(), "Pick a time within a year"},
      {std::numeric_limits<std::int64_t>::min(), "That time has passed: pick one ahead"},
  };
  for (const auto& row : rows) {
    const std::size_t before = server.requests().size();
    auto scheduled = state::send_schedule(*state, "p.1", row.at, {});
    EXPECT_EQ(scheduled ? std::string("sent") : scheduled.error(), row.answer) << row.at;
    const auto sent = server.requests_since(before);
    // An assertion that stops the test, since the body of the first request is read just below.
    ASSERT_EQ(sent.size(), row.answer == "sent" ? 1u : 0u) << row.at;
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].body, R"({"at":)" + std::to_string(row.at) + "}");
    }
  }
  // A clock before 1970 counts as 0.
  now = -5'000;
  EXPECT_EQ(state::send_schedule(*state, "p.1", 30'000, {}).error(), "Pick a time at least a minute ahead");
  // The time is checked before the session.
  now = 1'800'000'000'000;
  keep_session("{}");
  state->clocks.system = [this] { return now; };
  EXPECT_EQ(state::send_schedule(*state, "p.1", now, {}).error(), "That time has passed: pick one ahead");
  // A time inside the window gets past the time check, so here the missing session is what
  // answers.
  EXPECT_EQ(state::send_schedule(*state, "p.1", now + 60'000, {}).error(), signed_out);
}

TEST_F(Publications, EditsOfOnePublicationWaitForEachOther) {
  // The first edit's read is held. A second edit of the same publication
  // waits for the first to have written, so it edits the first one's text;
  // had it read beside the first, its piece would not be there.
  std::string content = "one two";
  // Guards content, which the server's handlers and the test body both touch, possibly on
  // different threads.
  std::mutex guard;
  // Takes the lock itself, so it must not be called with guard already held: a std::mutex can't be
  // locked twice by one thread.
  auto body_of = [&] {
    std::lock_guard lock(guard);
    auto body = json::Json::parse(stored_publication);
    body["content"] = content;
    return body.dump();
  };
  // This body is made now, with "one two", and held; later reads fall to the handler below, which
  // builds its body from content as it stands when they arrive.
  server.once("GET", std::string(pubs_org) + "/publications/p2",
              Reply{.status = 200, .body = body_of(), .hold = true});
  server.on("GET", std::string(pubs_org) + "/publications/p2",
            [&](const Recorded&) { return Reply::json(200, body_of()); });
  // Keeps the text written, so that the next read returns it. The reply is the plain stored
  // publication, whose text plays no part in what is compared at the end.
  server.on("PUT", std::string(pubs_org) + "/publications/p2", [&](const Recorded& r) {
    std::lock_guard lock(guard);
    content = json::Json::parse(r.body)["content"];
    return Reply::json(200, stored_publication);
  });
  using plovern_core::edits::Edit;
  auto first = std::async(std::launch::async, [&] {
    return state::edit_publication_text(*state, "p2", state::publications::Part::content,
                                        {Edit{"one", "ONE", false}}, {});
  });
  // Makes sure the first edit is already inside the gate with its read sent. Were the second to
  // start before it, "ONE two" would not be found in "one two".
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = std::async(std::launch::async, [&] {
    return state::edit_publication_text(*state, "p2", state::publications::Part::content,
                                        {Edit{"ONE two", "three", false}}, {});
  });
  // The gate's key names the org and the publication. It is looked at before the held answer is
  // let go, while the first edit can't have finished.
  EXPECT_TRUE(state->edits.held("publication/o1/p2"));
  server.release_held();
  EXPECT_TRUE(first.get().has_value());
  // Waiting for both results comes before the lock below; taking it earlier would block the PUT
  // handler and the edits with it.
  auto edited = second.get();
  EXPECT_TRUE(edited.has_value()) << (edited ? "" : edited.error());
  std::lock_guard lock(guard);
  // The text goes from "one two" to "ONE two" by the first edit, then to "three" by the second,
  // which is possible only if the second read what the first wrote.
  EXPECT_EQ(content, "three");
}

}  // namespace
}  // namespace plovern_lib::testing
