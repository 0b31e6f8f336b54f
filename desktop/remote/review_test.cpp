#include "desktop/remote/review.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "desktop/remote/test_cards.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using namespace testing::cards;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// Keeps order and duplicates, so a single comparison of ids checks the order, the count and any
// repeats at once.
std::vector<std::string> card_ids(const std::vector<models::activities::ActivityCard>& cards) {
  std::vector<std::string> ids;
  for (const auto& c : cards) ids.push_back(c.activity.id);
  return ids;
}
// The ids run from a0 to a(n-1). With 101 of them the chunks start at a0 and a100, the two names
// the tests use to pick out a chunk.
std::vector<std::string> numbered(std::size_t n) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back("a" + std::to_string(i));
  return ids;
}
class Review : public DottedOrgTest {
 protected:
  // Each card request answers the cards of the ids it asked for, after
  // `delay` for a chunk starting with `slow`.
  void serve_cards(std::string slow = "", std::chrono::milliseconds delay = {}) {
    // The dot in the org's id is written %2E here because the route is compared with the target as
    // it was sent, not decoded.
    server.on("POST", "/v1/orgs/o%2E1/activities/cards", [slow, delay](const Recorded& r) {
      auto ids = asked(r);
      Reply reply = Reply::json(200, cards_json(ids));
      // The emptiness test has to come first: front() on an empty vector is undefined.
      if (!ids.empty() && ids.front() == slow) reply.delay = delay;
      return reply;
    });
  }
};

TEST_F(Review, CardsComeInChunksOfAHundredInChunkOrder) {
  // No route is registered yet; an empty list must give an empty result without sending anything.
  EXPECT_EQ(remote::fetch_activity_cards(session(), {}).value().size(), 0u);
  EXPECT_TRUE(server.requests().empty());

  // The first chunk answers last; the cards still follow the chunks.
  serve_cards("a0", std::chrono::milliseconds(300));
  // 101 is the smallest count that needs two chunks: a0 to a99, then a100 alone.
  auto cards = remote::fetch_activity_cards(session(), numbered(101));
  ASSERT_TRUE(cards) << cards.error();
  EXPECT_EQ(card_ids(*cards), numbered(101));
  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "/v1/orgs/o%2E1/activities/cards");
  // Chunks may arrive in either order, so the sizes are checked as a sum, 100 + 1, not one by one.
  EXPECT_EQ(asked(sent[0]).size() + asked(sent[1]).size(), 101u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");

  for (std::size_t n : {100u, 250u}) {
    auto before = server.requests().size();
    ASSERT_EQ(remote::fetch_activity_cards(session(), numbered(n)).value().size(), n);
    // Rounds up to whole chunks: 100 ids give 199 / 100 = 1 request, 250 give 349 / 100 = 3.
    EXPECT_EQ(server.requests().size() - before, (n + 99) / 100);
  }
}

TEST_F(Review, CardChunksAreInFlightTogether) {
  server.on("POST", "/v1/orgs/o%2E1/activities/cards", [](const Recorded& r) {
    Reply reply = Reply::json(200, cards_json(asked(r)));
    reply.hold = true;
    return reply;
  });
  // The fetch blocks this thread until its answers come, so the release needs a thread of its own.
  // Were the second chunk sent only after the first was answered, two requests would never be
  // seen, as the first answer is held.
  std::thread release([&] {
    // Both held at once: the second went out before the first was answered.
    if (server.wait_for_requests(2)) server.release_held();
  });
  auto cards = remote::fetch_activity_cards(session(), numbered(101));
  server.release_held();
  // The join comes before the ASSERT, which can return from the test: destroying a thread that is
  // still joinable ends the whole program.
  release.join();
  ASSERT_TRUE(cards) << cards.error();
  EXPECT_EQ(cards->size(), 101u);
}

TEST_F(Review, AFailingChunkFailsTheWholeCall) {
  // The chunk starting with `first` answers `reply`. The call answers its
  // first failure without waiting for the other chunk's request, which the
  // stand-in may still be answering as the next case begins, or once the
  // test has ended: what it reads is shared with it, and locked.
  struct Failing {
    std::mutex lock;
    std::string first;
    Reply reply;
  };
  const auto failing = std::make_shared<Failing>();
  server.on("POST", "/v1/orgs/o%2E1/activities/cards", [failing](const Recorded& r) {
    auto ids = asked(r);
    // The reply is copied into the return value before this lock is let go, so a change for the
    // next case cannot cut into the copy.
    std::lock_guard hold(failing->lock);
    if (ids.front() == failing->first) return failing->reply;
    return Reply::json(200, cards_json(ids));
  });
  // The failure is tried in the first and in the last chunk, as a status and as a 200 with a wrong
  // body. The 401 stands last because it drops the stored session, which is checked after the
  // loop.
  const std::vector<std::tuple<std::string, Reply, std::string>> cases = {
      {"a0", Reply::json(500, "{}"), "Plovern's server failed (500). Try again."},
      {"a100", Reply::json(500, "{}"), "Plovern's server failed (500). Try again."},
      {"a100", Reply::json(200, R"({"cards":[{"activity":null}]})"),
       "the server answered 200 OK in an unexpected shape"},
      {"a0", Reply::refusal(401, "Token expired."), "Token expired."},
  };
  for (const auto& [which, reply, sentence] : cases) {
    {
      // The lock ends with this block, before the fetch: held any longer, the handler would wait
      // for it while this thread waits for the handler's answer.
      std::lock_guard hold(failing->lock);
      failing->first = which;
      failing->reply = reply;
    }
    auto cards = remote::fetch_activity_cards(session(), numbered(101));
    ASSERT_FALSE(cards) << which;
    EXPECT_EQ(cards.error(), sentence);
  }
  // The 401 forgot the session.
  EXPECT_FALSE(session_text());
}

// Each case pairs a raw answer with the ids it should yield, or nullopt where it must be refused.
// Records may also come as arrays of their values in order, but then with none left out: c1 is
// read with five values and refused with four.
TEST_F(Review, CardReadings) {
  const std::string a = card_json("a1");
  const std::string b = card_json("b1");
  std::string no_schedules = a;
  // 15 is the length of the text searched for, its comma included. Should card_json stop writing
  // it, find gives npos and replace throws, so the case cannot pass unnoticed.
  no_schedules.replace(no_schedules.find(R"("schedules":[],)"), 15, "");
  const std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> cases = {
      {R"({"cards":[],"next":"x"})", std::vector<std::string>{}},
      {R"({"cards":[],"cards":[]})", std::nullopt},
      {"{\"cards\":[" + a + "," + a + "]}", std::vector<std::string>{"a1", "a1"}},
      {"{\"cards\":[" + no_schedules + "]}", std::nullopt},
      {"[[" + a + "]]", std::vector<std::string>{"a1"}},
      {"{\"cards\":[[" + card_activity_json("c1") + ",null,[],[],[]]]}", std::vector<std::string>{"c1"}},
      {"{\"cards\":[[" + card_activity_json("c1") + ",null,[],[]]]}", std::nullopt},
      {"{\"cards\":[" + b + "]} x", std::nullopt},
      {R"({"cards":[{"activity":)" + card_activity_json("r1") +
           R"(,"schedules":[],"engagements":[],"responses":[{"id":"r","engagementId":"e","part":"reaction",)"
           R"("by":{"name":"Dana","extra":1},"byLead":true,"madeAt":1,"createdAt":2}]}]})",
       std::nullopt},
  };
  for (const auto& [answer, ids] : cases) {
    server.once("POST", "/v1/orgs/o%2E1/activities/cards", Reply::json(200, answer));
    // The same id is asked for in each case, yet c1 is accepted as an answer: returned ids are not
    // matched against those requested.
    auto cards = remote::fetch_activity_cards(session(), {"a1"});
    if (ids) {
      ASSERT_TRUE(cards) << answer << ": " << cards.error();
      EXPECT_EQ(card_ids(*cards), *ids) << answer;
    } else {
      EXPECT_EQ(cards.error(), "the server answered 200 OK in an unexpected shape") << answer;
    }
  }
}

TEST_F(Review, OneCardAndTheCardsOfActivities) {
  server.once("POST", "/v1/orgs/o%2E1/activities/cards", Reply::json(200, cards_json({"a1", "a2"})));
  // With two cards answered for one id the last is taken. The id travels in the body, so its slash
  // arrives as it is.
  EXPECT_EQ(remote::fetch_activity_card(session(), "a/1").value().activity.id, "a2");
  EXPECT_EQ(asked(server.requests().back()), std::vector<std::string>{"a/1"});
  server.once("POST", "/v1/orgs/o%2E1/activities/cards", Reply::json(200, R"({"cards":[]})"));
  EXPECT_EQ(remote::fetch_activity_card(session(), "a9").error(), "no activity with id a9");

  serve_cards();
  auto answer = json::Json::parse(R"({"activities":[)" + card_activity_json("b") + "," +
                                  card_activity_json("a") + "]}");
  EXPECT_EQ(card_ids(remote::read_activities(answer, session()).value()),
            (std::vector<std::string>{"b", "a"}));
  const auto before = server.requests().size();
  EXPECT_EQ(remote::read_activities(json::Json::parse(R"({"activities":[]})"), session()).value().size(), 0u);
  // Neither an empty list nor a missing key may lead to a request for cards, which the count below
  // confirms.
  EXPECT_EQ(remote::read_activities(json::Json::parse(R"({"other":[]})"), session()).error(),
            "the server answered in an unexpected shape (missing field `activities`)");
  EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace plovern_lib
