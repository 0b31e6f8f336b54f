/*
 * Runs the review and engagement operations against a test server and checks three things: the
 * requests that went out, what the window was told, and the value or the exact error sentence that
 * came back. Routes set with `on` keep answering, while those set with `once` answer a single
 * request and go first, which lets a test change one answer in the middle. Requests and window
 * messages pile up during a test, so later checks compare against an earlier size or the running
 * total.
 */
#include "desktop/state/review.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "desktop/remote/engagements.h"
#include "desktop/remote/test_cards.h"
#include "desktop/schedule/local_time.h"
#include "desktop/state/engagements.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
namespace made = plovern_core::engagements::made;
using namespace testing::cards;
using plovern_core::activities::Importance;
using plovern_core::activities::Kind;
using plovern_core::engagements::ByHand;
using plovern_core::engagements::Source;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// The unknown "other" key must be ignored by the reader. The three counts add up to 8.
constexpr const char* counts = R"({"high":2,"medium":5,"low":1,"other":[1]})";

// "METHOD target body" of each request, in order.
std::vector<std::string> shapes(const std::vector<Recorded>& requests) {
  // A request without a body ends after its target, with no trailing space, so the GET rows below
  // are just method and target.
  std::vector<std::string> out;
  for (const auto& r : requests)
    out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
  return out;
}

// The ids here contain a dot, which must reach the server as %2E: "a.1" is sent as "a%2E1". The
// routes are registered in that encoded form, so an id sent without encoding would find no route.
class ReviewOps : public DottedOrgTest {
 protected:
  // Every route the operations reach, each answering a readable record.
  void serve_all() {
    const std::string o = dotted_org;
    server.on("GET", o + "/feed", Reply::json(200, R"({"activities":[],"next":null})"));
    server.on("GET", o + "/feed/counts", Reply::json(200, counts));
    // This page has no "next" key at all, and must still be read as a last page.
    server.on("GET", o + "/review/cards", Reply::json(200, R"({"cards":[)" + card_json("a.1") + "]}"));
    server.on("GET", o + "/review/counts", Reply::json(200, counts));
    for (const char* move : {"settle", "archive", "unarchive", "wake", "remove", "snooze"})
      server.on("POST", o + "/activities/a%2E1/" + move, Reply::json(200, acted_json("a.1")));
    server.on("GET", o + "/activities/a%2E1/engagements", Reply::json(200, R"({"engagements":[]})"));
    // The body of this answer does not matter to the operations; another test answers "[1]" and
    // succeeds as well.
    server.on("POST", o + "/activities/a%2E1/engagements", Reply::json(200, "{}"));
    server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
    server.on("DELETE", o + "/engagements/e%2E1", Reply::json(200, "{}"));
  }
  std::vector<Recorded> sent_since(std::size_t before) { return server.requests_since(before); }
  // Two hours ahead of UTC in June, which the snooze row relies on.
  schedule::Zone berlin = *schedule::Zone::named("Europe/Berlin");
};

// One operation with everything it may cause: `call` tells whether it succeeded, and the two lists
// must match exactly, so an extra request or message fails the row as much as a missing one.
struct ReviewRow {
  const char* name;
  std::function<bool(AppState&)> call;
  std::vector<std::string> requests;  // "METHOD target body"
  std::vector<std::string> told;      // what the window was told
};

TEST_F(ReviewOps, RequestShapesAndNotifiedKinds) {
  // All routes are in place before the first row, so each row tests only what is sent and told,
  // not how failures are handled.
  serve_all();
  const std::string o = dotted_org;
  // Moves of an activity change only the activities. Recording or deleting an engagement changes
  // both kinds, told in one message and in this order.
  const std::string changed = R"(monitor-changed ["activities"])";
  const std::string engaged = R"(monitor-changed ["engagements","activities"])";
  // Recording an engagement reads the card before and after the POST, so this request stands on
  // both sides of it in the rows below.
  const std::string card_read = "POST " + o + R"(/activities/cards {"ids":["a.1"]})";
  const std::int64_t now = utc(2026, 6, 10, 21, 59);  // 23:59 in Berlin
  const std::vector<ReviewRow> rows = {
      {"feed, every filter",
       [](AppState& s) {
         // An empty `from` is still sent, as "from=", while an absent one is left out, as the next
         // row shows. The lead ids are joined with a comma and then encoded, so "l1" and "l/2"
         // become "l1%2Cl%2F2". The limit of 250 goes out as 100.
         return state::feed(s, {Kind::post, {"l1", "l/2"}, Importance::high, ""}, 250).has_value();
       },
       {"GET " + o + "/feed?kind=post&leads=l1%2Cl%2F2&importance=high&from=&limit=100"},
       {}},
      {"feed, no filter",
       [](AppState& s) { return state::feed(s, {}, 0).has_value(); },
       {"GET " + o + "/feed?limit=1"},
       {}},
      {"feed counts, no filter",
       [](AppState& s) { return state::count_feed(s, {}, {}).has_value(); },
       {"GET " + o + "/feed/counts"},
       {}},
      {"feed counts",
       [](AppState& s) {
         // Counting takes no importance and no limit, so the query holds only the kind and the
         // leads.
         return state::count_feed(s, Kind::comment, {"a", "b"}).has_value();
       },
       {"GET " + o + "/feed/counts?kind=comment&leads=a%2Cb"},
       {}},
      {"review page",
       [](AppState& s) { return state::review_cards(s, state::Shelf::waiting, {}, {}, 20).has_value(); },
       {"GET " + o + "/review/cards?shelf=waiting&limit=20"},
       {}},
      {"review page, every pair",
       [](AppState& s) {
         // The largest 32-bit limit also goes out as 100. The start is full of characters with a
         // meaning in a query: the plus sign must become %2B and the space %20, or the server
         // could read one as the other.
         return state::review_cards(s, state::Shelf::archived, Importance::low, "a/b&c=d+ e", 4294967295u)
             .has_value();
       },
       {"GET " + o + "/review/cards?shelf=archived&importance=low&from=a%2Fb%26c%3Dd%2B%20e&limit=100"},
       {}},
      {"to review",
       [](AppState& s) { return state::to_review(s).has_value(); },
       {"GET " + o + "/review/counts?shelf=waiting", "GET " + o + "/review/counts?shelf=snoozed",
        "GET " + o + "/review/counts?shelf=archived"},
       {}},
      {"settle",
       [](AppState& s) { return state::settle_activity(s, "a.1").has_value(); },
       {"POST " + o + "/activities/a%2E1/settle {}"},
       {changed}},
      {"archive",
       [](AppState& s) { return state::archive_activity(s, "a.1").has_value(); },
       {"POST " + o + "/activities/a%2E1/archive {}"},
       {changed}},
      {"unarchive",
       [](AppState& s) { return state::unarchive_activity(s, "a.1").has_value(); },
       {"POST " + o + "/activities/a%2E1/unarchive {}"},
       {changed}},
      {"wake",
       [](AppState& s) { return state::wake_activity(s, "a.1").has_value(); },
       {"POST " + o + "/activities/a%2E1/wake {}"},
       {changed}},
      {"delete",
       [](AppState& s) { return state::delete_activity(s, "a.1").has_value(); },
       {"POST " + o + "/activities/a%2E1/remove {}"},
       {changed}},
      {"snooze",
       [&](AppState& s) { return state::snooze_activity_at(s, "a.1", now, berlin).has_value(); },
       {"POST " + o + "/activities/a%2E1/snooze {\"until\":" + std::to_string(utc(2026, 6, 10, 22)) + "}"},
       {changed}},
      {"engagements",
       [](AppState& s) { return state::list_engagements(s, "a.1").has_value(); },
       {"GET " + o + "/activities/a%2E1/engagements"},
       {}},
      {"record a repost",
       [](AppState& s) {
         // A repost without an address still sends its "urn" key, as null.
         return state::record_engagement(s, "a.1", made::Repost{}, Source::manual).has_value();
       },
       {card_read,
        "POST " + o +
            R"(/activities/a%2E1/engagements {"made":{"part":"repost","urn":null},"source":"manual"})",
        card_read},
       {engaged}},
      {"record a comment, trimmed",
       [](AppState& s) {
         // Spaces and the line break around the text are gone in the request, while the urn and
         // the source pass through unchanged.
         return state::record_engagement(s, "a.1", made::Comment{"  Well said!\n", "urn:1"}, Source::claude)
             .has_value();
       },
       {card_read,
        "POST " + o +
            R"(/activities/a%2E1/engagements {"made":{"part":"comment","text":"Well said!","urn":"urn:1"},"source":"claude"})",
        card_read},
       {engaged}},
      {"record a reaction",
       [](AppState& s) {
         // The reaction travels as its word, under the key "reaction" beside the part.
         return state::record_engagement(
                    s, "a.1", made::Reaction{plovern_core::engagements::Reaction::celebrate}, Source::manual)
             .has_value();
       },
       {card_read,
        "POST " + o +
            R"(/activities/a%2E1/engagements {"made":{"part":"reaction","reaction":"celebrate"},"source":"manual"})",
        card_read},
       {engaged}},
      {"delete an engagement",
       [](AppState& s) { return state::delete_engagement(s, "e.1").has_value(); },
       {"DELETE " + o + "/engagements/e%2E1"},
       {engaged}},
  };
  for (const auto& row : rows) {
    // Both sizes are taken before the call, because the server and the window keep what earlier
    // rows left.
    const auto before = server.requests().size();
    const auto told_before = window().size();
    // A failing call ends the whole test here; the comparisons below only note the row and go on.
    ASSERT_TRUE(row.call(*state)) << row.name;
    auto sent = shapes(sent_since(before));
    auto expected = row.requests;
    // The three counts go out together, in no set order.
    if (std::string_view(row.name) == "to review") {
      // Both lists are sorted, so the check still catches a missing or a doubled request. All
      // other rows keep their order, which matters where a card is read before and after a POST.
      std::sort(sent.begin(), sent.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(sent, expected) << row.name;
    auto told = window();
    EXPECT_EQ(std::vector<std::string>(told.begin() + static_cast<std::ptrdiff_t>(told_before), told.end()),
              row.told)
        << row.name;
  }
}

// Each operation fails after its request was sent, and the window must stay silent. The sentences
// show three treatments: a refusal's own text is passed on, a plain 500 gets a general sentence,
// and engagements replace the server's text with their own.
TEST_F(ReviewOps, FailuresNotifyNothing) {
  const std::string o = dotted_org;
  server.on("POST", o + "/activities/a%2E1/archive", Reply::refusal(409, "It is archived already."));
  server.on("POST", o + "/activities/a%2E1/snooze", Reply::json(500, "{}"));
  server.on("DELETE", o + "/engagements/e%2E1", Reply::refusal(404, "No such engagement."));
  // The card must be readable here, or recording would fail before it reaches the refused POST.
  server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
  server.on("POST", o + "/activities/a%2E1/engagements", Reply::refusal(409, "Duplicate."));
  EXPECT_EQ(state::archive_activity(*state, "a.1").error(), "It is archived already.");
  EXPECT_EQ(state::snooze_activity_at(*state, "a.1", utc(2026, 6, 10, 12), berlin).error(),
            "Plovern's server failed (500). Try again.");
  EXPECT_EQ(state::delete_engagement(*state, "e.1").error(), "no such engagement");
  // The server gives the same "Duplicate." to all four, and the sentence is chosen by what was
  // being recorded.
  const std::vector<std::pair<ByHand, std::string>> repeats = {
      {made::Reaction{}, "this reaction is recorded already"},
      {made::Unreaction{}, "there is no reaction to take back"},
      {made::Repost{"urn:r"}, "this post is reposted already"},
      {made::Comment{"Hi", {}}, "this comment is recorded already"},
  };
  for (const auto& [what, sentence] : repeats)
    EXPECT_EQ(state::record_engagement(*state, "a.1", what, Source::manual).error(), sentence);
  // One check at the end covers every call above.
  EXPECT_TRUE(window().empty());
}

// Settling twice is not an error for the user: a refusal with a readable text leads to a read of
// the card, and that card is the answer.
TEST_F(ReviewOps, SettledAlreadyAnswersTheCardReadBack) {
  const std::string o = dotted_org;
  server.on("POST", o + "/activities/a%2E1/settle", Reply::refusal(409, "Settled already."));
  // Answers a single read, so the next settle needs its own answer below.
  server.once("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
  auto card = state::settle_activity(*state, "a.1");
  ASSERT_TRUE(card) << card.error();
  EXPECT_EQ(card->activity.id, "a.1");
  // The read-back counts as success, so the window is told although the server refused the move.
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["activities"])"});
  // Gone since: the read-back's sentence, nothing told.
  server.once("POST", o + "/activities/cards", Reply::json(200, R"({"cards":[]})"));
  // The settle route still refuses as before, but now the card is missing from the answer.
  EXPECT_EQ(state::settle_activity(*state, "a.1").error(), "no activity with id a.1");
  // A 409 without a readable text is the server failing, not a conflict.
  server.once("POST", o + "/activities/a%2E1/settle", Reply::json(409, "no"));
  EXPECT_EQ(state::settle_activity(*state, "a.1").error(), "Plovern's server failed (409). Try again.");
  // Still only the message of the first settle; neither failure added one.
  EXPECT_EQ(window().size(), 1u);
}

// Goes through zones and moments with a known next midnight, each with a fixed `now`, so the
// result depends neither on the day nor on the computer that runs the test.
TEST_F(ReviewOps, SnoozeAsksForTheNextLocalMidnight) {
  const std::string o = dotted_org;
  server.on("POST", o + "/activities/a%2E1/snooze", Reply::json(200, acted_json("a.1")));
  for (const auto& c : snooze_cases()) {
    auto zone = schedule::Zone::named(c.zone);
    ASSERT_TRUE(zone);
    ASSERT_TRUE(state::snooze_activity_at(*state, "a.1", c.now, *zone)) << c.zone;
    // Compares parsed JSON, so spacing does not matter, but any key besides "until" would fail.
    EXPECT_EQ(json::Json::parse(server.requests().back().body), (json::Json{{"until", c.until}})) << c.zone;
  }
}

// Checks first that each shelf's counts land in the right total, then that one failed shelf fails
// the whole answer.
TEST_F(ReviewOps, ToReviewSumsEachShelfAndAnswersAFailureWhole) {
  const std::string o = dotted_org;
  server.on("GET", o + "/review/counts", [](const Recorded& r) {
    // The answer is picked by the shelf in the target, since the three requests arrive in no set
    // order. The different sums, 8, 3 and 4, would show two shelves mixed up.
    if (r.target.ends_with("snoozed")) return Reply::json(200, R"({"high":1,"medium":1,"low":1})");
    if (r.target.ends_with("archived")) return Reply::json(200, R"({"high":0,"medium":4,"low":0})");
    return Reply::json(200, counts);
  });
  auto counts_now = state::to_review(*state);
  ASSERT_TRUE(counts_now) << counts_now.error();
  EXPECT_EQ(json::to_text(*counts_now),
            R"({"total":8,"byImportance":{"high":2,"medium":5,"low":1},"snoozed":3,"archived":4})");
  // One answer for each of the three requests: the snoozed one refused.
  for (int i = 0; i < 3; ++i)
    server.once("GET", o + "/review/counts", [](const Recorded& r) {
      // All three single answers use the same handler, because any of the requests may take any of
      // them.
      if (r.target.ends_with("snoozed")) return Reply::refusal(403, "Not yours.");
      return Reply::json(200, counts);
    });
  // The two counts that may have arrived are not returned in part; the caller gets only the
  // refusal.
  EXPECT_EQ(state::to_review(*state).error(), "Not yours.");
}

// Sets the limits of what reads as counts or as a page. Unknown keys and negative numbers are
// accepted. A missing count, a fraction, a number in quotes and 9223372036854775808, one more than
// a signed 64-bit integer holds, are refused.
TEST_F(ReviewOps, CountsAndPagesRead) {
  const std::string o = dotted_org;
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"({"high":1,"medium":-2,"low":3,"x":true})", R"({"high":1,"medium":-2,"low":3})"},
      {R"({"high":1,"medium":2})", std::nullopt},
      {R"({"high":1,"medium":2,"low":1.5})", std::nullopt},
      {R"({"high":9223372036854775808,"medium":2,"low":1})", std::nullopt},
      {R"({"high":"1","medium":2,"low":1})", std::nullopt},
  };
  // `read` is the text expected back, or none where the answer must be refused.
  for (const auto& [answer, read] : cases) {
    server.once("GET", o + "/feed/counts", Reply::json(200, answer));
    auto got = state::count_feed(*state, {}, {});
    if (read)
      EXPECT_EQ(json::to_text(got.value()), *read);
    else
      EXPECT_EQ(got.error(), "the server answered 200 OK in an unexpected shape") << answer;
  }
  // A page may lack "next" but not "cards".
  server.once("GET", o + "/review/cards", Reply::json(200, R"({"next":null})"));
  EXPECT_EQ(state::review_cards(*state, state::Shelf::snoozed, {}, {}, 5).error(),
            "the server answered 200 OK in an unexpected shape");
  server.once("GET", o + "/review/cards",
              Reply::json(200, R"({"cards":[)" + card_json("a1") + R"(],"next":"c2"})"));
  auto page = state::review_cards(*state, state::Shelf::archived, {}, {}, 5).value();
  // The server says "cards"; the page written for the window says "activities".
  EXPECT_EQ(json::to_json(page).at("activities").size(), 1u);
  EXPECT_EQ(page.next, "c2");
}

// Checks which answers to a move read as a card, by changing one good answer in one place at a
// time.
TEST_F(ReviewOps, ActedAnswers) {
  const std::string o = dotted_org;
  // The form cards have in a list. A move answers in another form, so this one must be refused.
  std::string nested = card_json("a.1");
  std::string bare = acted_json("a.1");
  std::string no_proposal = bare;
  // The number is the length of the text searched for, here 16 characters with the comma, so what
  // remains is valid JSON. If the test card no longer held that text, `find` would give npos and
  // `replace` would throw.
  no_proposal.replace(no_proposal.find(R"("proposal":null,)"), 16, "");
  std::string no_responses = bare;
  no_responses.replace(no_responses.find(R"(,"responses":[])"), 15, "");
  std::string twice = bare;
  // Put in right after the opening brace, so "id" appears twice. The edit is made on the text
  // because a JSON object in memory could not hold both.
  twice.insert(1, R"("id":"x",)");
  std::string bad_kind = bare;
  // Kinds are case-sensitive: "Post" is not "post".
  bad_kind.replace(bad_kind.find(R"("kind":"post")"), 13, R"("kind":"Post")");
  std::string extra = bare;
  extra.insert(1, R"("other":{"a":[1]},)");
  // Each row holds the answer, its status and whether it must read. White space after the object
  // is fine, other text is not, and an empty 204 is refused although its status means success.
  const std::vector<std::tuple<std::string, int, bool>> cases = {
      {bare, 200, true},         {no_proposal, 200, true},   {extra, 200, true},  {bare + " \n", 200, true},
      {nested, 200, false},      {no_responses, 200, false}, {twice, 200, false}, {bad_kind, 200, false},
      {bare + " x", 200, false}, {"[]", 200, false},         {"", 204, false},
  };
  for (const auto& [answer, status, reads] : cases) {
    server.once("POST", o + "/activities/a%2E1/wake", Reply::json(status, answer));
    auto card = state::wake_activity(*state, "a.1");
    if (reads) {
      ASSERT_TRUE(card) << answer << ": " << card.error();
      EXPECT_EQ(card->activity.id, "a.1");
      // Holds for a null proposal and for a missing one alike.
      EXPECT_FALSE(card->proposal);
    } else {
      EXPECT_EQ(card.error(), status == 204 ? "the server answered 204 No Content in an unexpected shape"
                                            : "the server answered 200 OK in an unexpected shape")
          << answer;
    }
  }
}

// Follows recording through its checks in order: the text, the session, the card, the POST and the
// second read of the card.
TEST_F(ReviewOps, RecordingRefusalsAndTheReadBack) {
  const std::string o = dotted_org;
  // A blank comment is refused before the session is looked at.
  keep_session("");
  // There is no session at this point, yet the blank text is what gets reported. The repost below
  // has no text to check, so it reaches the session and fails there.
  EXPECT_EQ(state::record_engagement(*state, "a.1", made::Comment{" \t\n", {}}, Source::manual).error(),
            "the comment is empty");
  EXPECT_EQ(state::record_engagement(*state, "a.1", made::Repost{}, Source::manual).error(),
            "You're signed out. Sign in again.");
  keep_session(R"({"token":"tok","org":"o.1"})");
  // A recording is accepted whatever JSON the answer holds, as the comment recorded further down
  // shows.
  server.on("POST", o + "/activities/a%2E1/engagements", Reply::json(200, "[1]"));
  // A lead's comment only takes a reply.
  server.on("POST", o + "/activities/cards", [](const Recorded& r) {
    // Answers with the id that was asked for, as a card of kind "comment".
    return Reply::json(200, R"({"cards":[)" + card_json(asked(r).front(), "comment") + "]}");
  });
  for (ByHand what : {ByHand{made::Reaction{}}, ByHand{made::Unreaction{}}, ByHand{made::Repost{}}})
    EXPECT_EQ(state::record_engagement(*state, "a.1", what, Source::manual).error(),
              "a lead's comment only gets a reply: it cannot be reacted to or reposted");
  // The card read before the POST already rules these three out, so none of them reached the
  // server.
  EXPECT_EQ(server.count("POST", o + std::string("/activities/a%2E1/engagements")), 0u);
  EXPECT_TRUE(state::record_engagement(*state, "a.1", made::Comment{"Thanks!", {}}, Source::manual));
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["engagements","activities"])"});
  // Recorded, then the card cannot be read again: told all the same.
  server.once("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
  // The single answers are used in the order they were set: the good one before the POST, the
  // failing one after it.
  server.once("POST", o + "/activities/cards", Reply::json(500, "{}"));
  // The sentence has to say that the engagement stands, since the caller sees an error although
  // the POST went through.
  EXPECT_EQ(state::record_engagement(*state, "a.1", made::Comment{"Again", {}}, Source::manual).error(),
            "The engagement was recorded, but Plovern's server failed (500). Try again.");
  EXPECT_EQ(window().size(), 2u);
}

// Fixes the exact JSON of each thing done by hand, in both directions.
TEST_F(ReviewOps, ByHandForms) {
  const std::vector<std::pair<ByHand, const char*>> cases = {
      {made::Reaction{plovern_core::engagements::Reaction::funny},
       R"({"part":"reaction","reaction":"funny"})"},
      {made::Unreaction{}, R"({"part":"unreaction"})"},
      {made::Repost{}, R"({"part":"repost","urn":null})"},
      {made::Comment{"Hi", {}}, R"({"part":"comment","text":"Hi","urn":null})"},
  };
  for (const auto& [what, text] : cases) {
    EXPECT_EQ(remote::write_by_hand(what).dump(), text);
    // Reading back the written text must give an equal value, so nothing is lost on the way.
    EXPECT_EQ(json::from_text<ByHand>(text).value(), what);
  }
  // An unreaction puts up with unknown keys and finds "part" in any place, while a repost refuses
  // an unknown key.
  EXPECT_TRUE(json::from_text<ByHand>(R"({"urn":null,"extra":1,"part":"unreaction"})"));
  EXPECT_FALSE(json::from_text<ByHand>(R"({"part":"repost","urn":null,"extra":1})"));
  // A missing "urn" reads like a null one, though writing always includes the key in these cases.
  EXPECT_TRUE(json::from_text<ByHand>(R"({"text":"x","part":"comment"})"));
  json::Json object = json::Json::object();
  // Adds its key to the object it is given instead of making a new one.
  remote::write_reaction(object, plovern_core::engagements::Reaction::love);
  EXPECT_EQ(object.dump(), R"({"reaction":"love"})");
}

// Covers answers without a readable refusal, and what is left of the session afterwards.
TEST_F(ReviewOps, BareRefusalsAndSessions) {
  const std::string o = dotted_org;
  // A bare 404 on a GET is the server failing, sent once more.
  server.on("GET", o + "/feed", Reply::text(404, "<html>nope</html>"));
  EXPECT_EQ(state::feed(*state, {}, 5).error(), "Plovern's server failed (404). Try again.");
  // The failed GET was tried twice in all before the error came back.
  EXPECT_EQ(server.count("GET", o + std::string("/feed")), 2u);
  // A readable 404 of one activity is none.
  server.on("GET", o + "/activities/a%2E9", Reply::refusal(404, "No such activity."));
  // Here a 404 is a result, not an error: the call succeeds and holds nothing.
  EXPECT_EQ(remote::fetch_activity(session(), "a.9").value(), std::nullopt);
  // A bare 401 signs out whatever the body.
  server.on("POST", o + "/activities/a%2E1/archive", Reply::text(401, "<html>gone</html>"));
  EXPECT_EQ(state::archive_activity(*state, "a.1").error(), "You're signed out. Sign in again.");
  // The stored session is gone, which is why the calls below fail without asking the server.
  EXPECT_FALSE(session_text());
  const auto before = server.requests().size();
  EXPECT_EQ(state::to_review(*state).error(), "You're signed out. Sign in again.");
  // A next midnight exists for this moment, so the snooze gets past that step and stops at the
  // missing session.
  EXPECT_EQ(state::snooze_activity_at(*state, "a.1", utc(2026, 6, 10, 12), berlin).error(),
            "You're signed out. Sign in again.");
  // Neither of the last two calls sent anything.
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib
