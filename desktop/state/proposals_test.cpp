/*
 * Runs the proposal operations against a scripted server. Each test registers replies by method
 * and path, calls an operation, then checks the result or error, the requests that reached the
 * server, the messages the window got and, where it matters, whether the writer was stopped or
 * woken. The list of window messages grows over a whole test, so later counts include earlier
 * calls. A one-use reply set with `once` is taken ahead of a standing one set with `on`.
 */
#include "desktop/state/proposals.h"

#include "desktop/remote/proposals.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using ProposalStatus = plovern_core::proposals::Status;
using plovern_testing::Reply;
using testing::activity_json;
using testing::SignedInTest;

// Both ids are pasted in without JSON escaping, so they must hold no quotes or backslashes.
std::string proposal_json(std::string_view id, std::string_view activity) {
  return R"({"id":")" + std::string(id) + R"(","activityId":")" + std::string(activity) +
         R"(","kind":"comment","status":"written","choices":[],"createdAt":1,"updatedAt":2})";
}

class Proposals : public SignedInTest {
 protected:
  // The writer as if it were writing `id`; the token tells whether it was stopped.
  std::stop_token writing(const std::string& id) { return state->workers.writer->start_writing(id); }
};

// "a" is asked for twice but counts once: "a" and "c" make done 2, and "b", which the server did
// not name, is the one skipped.
TEST_F(Proposals, CancellingCountsEachAskedIdOnce) {
  auto c = writing("c");
  server.on("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["a","c","z"]})"));
  auto many = state::send_cancel_proposals(*state, std::vector<std::string>{"a", "b", "a", "c"});
  ASSERT_TRUE(many) << many.error();
  // The request keeps the repeated "a": duplicates are dropped when counting, not when sending.
  EXPECT_EQ(server.requests().back().body, R"({"from":"ids","ids":["a","b","a","c"]})");
  EXPECT_EQ(
      json::to_text(*many),
      R"({"done":2,"skipped":[{"id":"b","reason":"It is not one of your proposals waiting to be written: )"
      R"(unknown, written, failed, or cancelled already."}]})");
  // The server's "z" was not asked for, yet stops a write of it as well.
  EXPECT_TRUE(c.stop_requested());
  auto z = writing("z");
  server.once("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["a","c","z"]})"));
  ASSERT_TRUE(state::send_cancel_proposals(*state, std::vector<std::string>{"a"}));
  EXPECT_TRUE(z.stop_requested());
  // The reverse case: "b" was asked for but is not in the server's answer, so its write goes on.
  // The answer decides which writes stop, not the request.
  auto b = writing("b");
  server.once("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["a","c","z"]})"));
  ASSERT_TRUE(state::send_cancel_proposals(*state, std::vector<std::string>{"a", "b", "a", "c"}));
  EXPECT_FALSE(b.stop_requested());
  state->workers.writer->done_writing();
  EXPECT_EQ(window(),
            (std::vector<std::string>{R"(monitor-changed ["proposals"])", R"(monitor-changed ["proposals"])",
                                      R"(monitor-changed ["proposals"])"}));

  // The standing reply would have named three ids; this one names none, which is a plain result of
  // 0 and not an error.
  server.once("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":[]})"));
  auto all = state::send_cancel_proposals(*state, std::nullopt);
  EXPECT_EQ(server.requests().back().body, R"({"from":"all"})");
  EXPECT_EQ(json::to_text(all.value()), R"({"done":0,"skipped":[]})");

  // An empty list is not the same as no list: it cancels nothing and sends no request. The window
  // is still told, which brings its messages to 5: three from above, one for "all" and one for
  // this.
  const auto before = server.requests().size();
  EXPECT_EQ(json::to_text(state::send_cancel_proposals(*state, std::vector<std::string>{}).value()),
            R"({"done":0,"skipped":[]})");
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(window().size(), 5u);
}

// 1500 ids do not fit in one request. The first gets the one-use reply with p1 and p2, the next
// gets the 503, so the error adds that 2 stay cancelled. The writer is stopped for p2, but a
// failed call sends the window nothing.
TEST_F(Proposals, ACancelFailingInALaterChunkStillStopsTheWriterForTheCancelled) {
  std::vector<std::string> ids;
  for (int i = 0; i < 1500; ++i) ids.push_back("p" + std::to_string(i));
  auto p2 = writing("p2");
  server.once("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["p1","p2"]})"));
  server.on("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(503, "{}"));
  auto many = state::send_cancel_proposals(*state, ids);
  EXPECT_EQ(many.error(),
            "Plovern's server failed (503). Try again. (2 cancelled before that stay cancelled.)");
  EXPECT_TRUE(p2.stop_requested());
  EXPECT_TRUE(window().empty());

  // Here the very first request fails, so nothing was cancelled: the error carries no count and
  // the write of p1 goes on.
  auto p1 = writing("p1");
  EXPECT_EQ(state::send_cancel_proposals(*state, std::nullopt).error(),
            "Plovern's server failed (503). Try again.");
  EXPECT_FALSE(p1.stop_requested());

  // With the session gone the call ends before its first chunk, so the request count does not
  // move.
  keep_session("");
  const auto before = server.requests().size();
  EXPECT_EQ(state::send_cancel_proposals(*state, ids).error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_TRUE(window().empty());
}

TEST_F(Proposals, RetryWakesTheWriterOnYesAndNo) {
  // The slash in the id "p/1" has to travel as %2F, or it would split the id into two path
  // segments.
  server.on("POST", "/v1/orgs/o1/proposals/p%2F1/retry", Reply::json(200, proposal_json("p/1", "a1")));
  server.on("POST", "/v1/orgs/o1/proposals/p2/retry", Reply::refusal(409, "Not failed."));
  server.on("POST", "/v1/orgs/o1/proposals/p3/retry", Reply::refusal(400, "No."));
  EXPECT_TRUE(state::send_retry_proposal(*state, "p/1").value());
  EXPECT_EQ(server.requests().back().body, "{}");
  EXPECT_TRUE(writer_woken());
  EXPECT_FALSE(state::send_retry_proposal(*state, "p2").value());
  EXPECT_TRUE(writer_woken());
  EXPECT_EQ(state::send_retry_proposal(*state, "p3").error(), "No.");
  // Asking `writer_woken` also resets it: it was true after p2 and is false now, so the 400 for p3
  // woke nobody. The window's 2 messages likewise come from p/1 and p2 alone.
  EXPECT_FALSE(writer_woken());
  EXPECT_EQ(window().size(), 2u);
  keep_session("");
  EXPECT_EQ(state::send_retry_proposal(*state, "p2").error(), testing::signed_out);
  EXPECT_FALSE(writer_woken());
}

TEST_F(Proposals, ReadingOne) {
  auto session = cloud::require_org_session(cloud).value();
  // The newline after the JSON checks that trailing whitespace in a body is accepted.
  server.on("GET", "/v1/orgs/o1/proposals/p1", Reply::json(200, proposal_json("p1", "a1") + "\n"));
  server.on("GET", "/v1/orgs/o1/proposals/p2", Reply::refusal(404, "No such proposal."));
  server.on("GET", "/v1/orgs/o1/proposals/p3", Reply::refusal(409, "Busy."));
  // This has the fields of `proposal_json` plus a suggestion, and the suggestion turns a 200 into
  // an error: the proposal is not returned without it.
  server.on(
      "GET", "/v1/orgs/o1/proposals/p4",
      Reply::json(200, R"({"id":"p4","activityId":"a","kind":"comment","status":"written","choices":[],)"
                       R"("suggestion":{"reaction":"like","action":"none","reason":"r","x":1},)"
                       R"("createdAt":1,"updatedAt":2})"));
  EXPECT_EQ(remote::fetch_proposal(session, "p1").value()->id, "p1");
  EXPECT_FALSE(remote::fetch_proposal(session, "p2").value());
  EXPECT_EQ(remote::fetch_proposal(session, "p3").error(), "Busy.");
  EXPECT_EQ(remote::fetch_proposal(session, "p4").error(),
            "the server answered 200 OK in an unexpected shape");
}

// p1 and p2 both answer a1 and get equal activities, while p3 names a9, which the page lacks, and
// gets none. The extra "more" key does not spoil the page.
TEST_F(Proposals, PagesPairEachProposalWithItsActivity) {
  server.on(
      "GET", "/v1/orgs/o1/proposals",
      Reply::json(200, R"({"proposals":[)" + proposal_json("p1", "a1") + "," + proposal_json("p2", "a1") +
                           "," + proposal_json("p3", "a9") + R"(],"activities":[)" + activity_json("a1") +
                           "," + activity_json("a1", "other") + R"(],"next":"p4","more":1})"));
  // The limit is brought into 1 to 100 before sending: 0 goes out as 1, 250 as 100, and 7
  // unchanged. The space in "p 1" is percent-encoded.
  struct Case {
    std::optional<std::string> from;
    std::uint32_t limit;
    std::string target;
  } cases[] = {{std::nullopt, 0, "/v1/orgs/o1/proposals?status=failed&limit=1"},
               {"p 1", 7, "/v1/orgs/o1/proposals?status=failed&from=p%201&limit=7"},
               {std::nullopt, 250, "/v1/orgs/o1/proposals?status=failed&limit=100"}};
  for (const auto& c : cases) {
    auto page = state::fetch_proposals_page(*state, ProposalStatus::failed, c.from, c.limit);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(server.requests().back().target, c.target);
    ASSERT_EQ(page->proposals.size(), 3u);
    EXPECT_EQ(page->proposals[0].activity, page->proposals[1].activity);
    // Two activities share the id a1, and only the second carries a proposal id. Finding none here
    // shows that the first was taken.
    EXPECT_FALSE(page->proposals[0].activity->proposal_id);
    EXPECT_FALSE(page->proposals[2].activity);
    EXPECT_EQ(page->next, "p4");
  }
  const auto text = json::to_text(*state::fetch_proposals_page(*state, ProposalStatus::failed, std::nullopt, 1));
  EXPECT_TRUE(text.starts_with(R"({"proposals":[{"proposal":{"id":"p1")")) << text;

  auto session = cloud::require_org_session(cloud).value();
  server.on("GET", "/v1/orgs/o1/proposals/count", Reply::json(200, R"({"count":4})"));
  EXPECT_EQ(remote::fetch_proposals_count(session, ProposalStatus::writing).value(), 4);
  EXPECT_EQ(server.requests().back().target, "/v1/orgs/o1/proposals/count?status=writing");
  EXPECT_TRUE(window().empty());
}

// A card takes two reads, the proposal and then its activity. A 404 for the activity leaves the
// card without one, but another failure, such as the 500 for a3, fails the whole call.
TEST_F(Proposals, AProposalWithItsActivity) {
  server.on("GET", "/v1/orgs/o1/proposals/p1", Reply::json(200, proposal_json("p1", "a1")));
  server.on("GET", "/v1/orgs/o1/proposals/p2", Reply::json(200, proposal_json("p2", "gone")));
  server.on("GET", "/v1/orgs/o1/proposals/p3", Reply::json(200, proposal_json("p3", "a3")));
  server.on("GET", "/v1/orgs/o1/proposals/p9", Reply::refusal(404, "No such proposal."));
  server.on("GET", "/v1/orgs/o1/activities/a1", Reply::json(200, activity_json("a1", "p1")));
  server.on("GET", "/v1/orgs/o1/activities/gone", Reply::refusal(404, "No such activity."));
  server.on("GET", "/v1/orgs/o1/activities/a3", Reply::json(500, ""));
  server.on("GET", "/v1/orgs/o1/activities/bare", Reply::json(200, activity_json("bare")));
  server.on("GET", "/v1/orgs/o1/activities/lost", Reply::json(200, activity_json("lost", "p9")));

  auto card = state::proposal(*state, "p1").value();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->activity->id, "a1");
  EXPECT_TRUE(json::to_text(*card).starts_with(R"({"proposal":{"id":"p1")"));
  auto orphan = state::proposal(*state, "p2").value();
  ASSERT_TRUE(orphan);
  EXPECT_FALSE(orphan->activity);
  // A missing activity is written as an explicit null, not left out.
  EXPECT_TRUE(json::to_text(*orphan).ends_with(R"("activity":null})"));
  EXPECT_EQ(state::proposal(*state, "p3").error(), "Plovern's server failed (500). Try again.");
  EXPECT_FALSE(state::proposal(*state, "p9").value());

  EXPECT_EQ(state::activity_proposal(*state, "a1").value()->id, "p1");
  // "bare" names no proposal, so the single request is the read of the activity. "lost" names p9,
  // whose own read gives 404, and that too ends as none and not as an error.
  const auto before = server.requests().size();
  EXPECT_FALSE(state::activity_proposal(*state, "bare").value());
  EXPECT_EQ(server.requests().size(), before + 1);
  EXPECT_FALSE(state::activity_proposal(*state, "gone").value());
  EXPECT_FALSE(state::activity_proposal(*state, "lost").value());
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib
