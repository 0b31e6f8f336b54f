// The window's uploads: every way one can end, the registry of their cancels
// (an upload never removes or cancels another's entry), the cancel while a
// part is out (nothing more is sent), and the throttled progress.
#include "desktop/state/asset_uploads.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "desktop/state/app_state.h"
#include "desktop/state/asset_upload_fixture.h"
#include "desktop/state/at_once.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;
using state::UploadFailure;
namespace ra = remote::assets;
using Reason = UploadFailure::Reason;
using Clock = std::chrono::steady_clock;

// Name, type, purpose and source are fixed, so two calls with equal bodies describe equal uploads;
// TwoLikeUploadsMakeTwoStarts rests on that.
ra::AssetToAdd upload_of(ra::UploadBody body) {
  return ra::AssetToAdd{"a.txt", "text/plain", ra::Purpose::content, ra::Source::upload, std::nullopt,
                        std::move(body), {}};
}

// Outcomes are compared as the JSON text written for them, so a member too many or too few fails a
// row as surely as a wrong reason.
std::string outcome_text(const state::UploadOutcome& outcome) {
  return state::write_upload_outcome(outcome).dump();
}

class WindowUploads : public AssetUploadTest {
 protected:
  // The registration lives exactly as long as this call: the id is in the registry before anything
  // is sent, and the destructor has run by the time the caller sees the outcome. That is why tests
  // can expect registered() to be 0 right after it.
  state::UploadOutcome upload(const std::string& id, ra::UploadBody body, state::ProgressEmitter emit = {}) {
    state::UploadRegistration registration(state->uploads, id);
    return state::upload_asset_file(*state, registration, upload_of(std::move(body)), std::move(emit));
  }
  // Takes the registry's own lock, since uploads on other threads may be adding or removing
  // entries.
  std::size_t registered() {
    std::lock_guard lock(state->uploads.lock);
    return state->uploads.signals.size();
  }
};

// The rows share one session and run in order. The 401 row has to stay last: it signs the client
// out, which would spoil any row after it and is what the checks below the loop start from.
TEST_F(WindowUploads, EveryWayAnUploadEnds) {
  // An unclosed prefix: each failing row adds its reason, a message where there is one, and the
  // closing braces.
  const std::string failed = R"({"outcome":"failed","failure":{"reason":)";
  struct Row {
    const char* what;
    std::optional<Reply> answer;  // none: the server is not asked
    std::string outcome;
    bool signed_in_after = true;
  };
  // The server's sentence is passed on for 404, 409 and 413, but a 503 loses its text, and a 200
  // whose body is no asset counts as the same server failure.
  const std::vector<Row> end_rows = {
      {"added", Reply::json(200, asset_answer()),
       R"({"outcome":"added","asset":{"id":"a.1","kind":"file","name":"f","mime":"text/plain","bytes":3,)"
       R"("purpose":"content","shippedAt":null,"note":null,"alt":null,"source":"upload","sourceUrl":null,)"
       R"("tags":[],"inUse":null,"createdBy":"u1","createdAt":1,"updatedAt":2}})"},
      {"not found", Reply::refusal(404, "no such org"), failed + R"("refused","message":"no such org"}})"},
      {"conflict", Reply::refusal(409, "the library is full"), failed + R"("refused","message":"the library is full"}})"},
      {"refused", Reply::refusal(413, "too big for the plan"), failed + R"("refused","message":"too big for the plan"}})"},
      {"server failed", Reply::refusal(503, "down"), failed + R"("server-failed"}})"},
      {"no asset in the answer", Reply::json(200, "[]"), failed + R"("server-failed"}})"},
      {"signed out by the server", Reply::refusal(401, "expired"), failed + R"("signed-out"}})", false},
  };
  for (const auto& row : end_rows) {
    server.once("POST", org_assets, *row.answer);
    // The count of notices runs on through the whole test, so each row looks at the difference.
    const auto told = assets_told();
    EXPECT_EQ(outcome_text(upload("u1", std::string("abc"))), row.outcome) << row.what;
    // The word "added" stands in the successful outcome and in none of the failure texts, so it
    // tells which row owes the window one notice.
    EXPECT_EQ(assets_told() - told, row.outcome.find("added") != std::string::npos ? 1u : 0u) << row.what;
    EXPECT_EQ(cloud->session().has_value(), row.signed_in_after) << row.what;
    EXPECT_EQ(registered(), 0u) << row.what;
  }
  // Signed out now: the session check answers before any request.
  const auto before = server.requests().size();
  EXPECT_EQ(outcome_text(upload("u1", std::string("abc"))),
            failed + R"("refused","message":"You're signed out. Sign in again."}})");
  // Signed in but with no organisation chosen: a different sentence from being signed out, and
  // again given without a request.
  keep_session(R"({"token":"tok","org":null})");
  EXPECT_EQ(outcome_text(upload("u1", std::string("abc"))),
            failed + R"("refused","message":"Choose the org you work in first."}})");
  EXPECT_EQ(server.requests().size(), before);
  // A file gone from disk.
  keep_session(R"({"token":"tok","org":"o1"})");
  // The session is put back first, so that the missing file and not the session is what ends this
  // upload.
  EXPECT_EQ(outcome_text(upload("u1", ra::FileOnDisk{files.path() / "gone", 3})), failed + R"("unreadable"}})");
}

// The fixture's cloud and state are replaced by ones aimed at a port nobody listens on. The state
// is built after the cloud because it takes the new client.
TEST_F(WindowUploads, AnUnreachableServerIsSaidSo) {
  auto conn = std::make_shared<cloud::CloudConnection>(
      "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()), log.hook());
  // The session comes from the session file, so the upload is signed in and gets as far as trying
  // to connect.
  cloud = std::make_shared<CloudClient>(conn, "Plovern on box",
                                        std::make_unique<account::FileSessionStore>(session_path()));
  state = make_test_state(cloud, make_change_notifier([](std::string_view, Json) {}));
  EXPECT_EQ(outcome_text(upload("u1", std::string("abc"))), R"({"outcome":"failed","failure":{"reason":"unreachable"}})");
}

// A cancel can overtake the start of its upload. It then answers false, yet is remembered under
// the id, and the next registration of that id begins as cancelled.
TEST_F(WindowUploads, ACancelBeforeTheUploadRegistersEndsItUnsent) {
  auto cancelled = state::cancel_upload(*state, "u1");
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(*cancelled);  // nothing of that id yet
  EXPECT_EQ(outcome_text(upload("u1", std::string("abc"))), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  EXPECT_TRUE(server.requests().empty());
  // The early cancel was used up: the next upload of the id goes.
  server.on("POST", org_assets, Reply::json(200, asset_answer()));
  EXPECT_TRUE(upload("u1", std::string("abc")));
}

TEST_F(WindowUploads, RegistrationsOfOneIdNeverRemoveEachOther) {
  // Held by pointer so that the older registration can be ended while the newer one is still in
  // scope.
  auto first = std::make_unique<state::UploadRegistration>(state->uploads, "u1");
  state::UploadRegistration second(state->uploads, "u1");
  EXPECT_TRUE(first->cancelled());  // replaced
  EXPECT_FALSE(second.cancelled());
  first.reset();  // its end must leave the second's entry
  EXPECT_EQ(registered(), 1u);
  auto answered = state::cancel_upload(*state, "u1");
  ASSERT_TRUE(answered);
  EXPECT_TRUE(*answered);
  EXPECT_TRUE(second.cancelled());
  // The cancel takes the entry out itself: second is still alive here, and its own end will find
  // no entry left.
  EXPECT_EQ(registered(), 0u);
}

TEST_F(WindowUploads, ACancelWhilePartTwoIsOutSendsNothingMore) {
  const std::string upload_path = std::string(org_assets) + "/uploads/a%2E1";
  server.on("POST", std::string(org_assets) + "/uploads", Reply::json(200, R"({"asset":"a.1","upload":"up1"})"));
  server.on("PUT", upload_path + "/1", Reply::json(200, R"({"part":1,"etag":"e1"})"));
  Reply held = Reply::json(200, R"({"part":2,"etag":"e2"})");
  // Part 2's answer is kept back until release_held, which pins the upload in the middle of a part
  // while the cancel comes.
  held.hold = true;
  server.on("PUT", upload_path + "/2", held);
  server.on("DELETE", upload_path, Reply::json(200, "{}"));
  // Sparse, so 120 × 1,048,576 bytes take little room on disk. The size is above the 100 MiB at
  // which the next test already sees uploads go in parts.
  const auto file = sparse_file(files.path() / "clip.mp4", 125'829'120);  // 120 MiB
  auto outcome = std::async(std::launch::async, [&] { return upload("u1", ra::FileOnDisk{file, 125'829'120}); });
  // Three requests are the start, part 1 and part 2; once they are counted, the upload is waiting
  // on the held answer.
  ASSERT_TRUE(server.wait_for_requests(3, std::chrono::seconds(60)));
  auto answered = state::cancel_upload(*state, "u1");
  ASSERT_TRUE(answered);
  EXPECT_TRUE(*answered);
  // This wait must come before release_held: the upload has to end through the cancel alone, not
  // because its answer arrived.
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(outcome_text(outcome.get()), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  server.release_held();
  // The DELETE handler was set up so that such a request would be answered and counted; the cancel
  // sends none.
  EXPECT_EQ(server.count("DELETE", upload_path), 0u);
  EXPECT_EQ(server.count("PUT", upload_path + "/3"), 0u);
  EXPECT_EQ(registered(), 0u);
  EXPECT_EQ(assets_told(), 0u);
}

TEST_F(WindowUploads, TwoLikeUploadsMakeTwoStarts) {
  Reply held = Reply::json(200, asset_answer());
  held.hold = true;
  // Holding both answers keeps the two uploads under way together. Had the second joined the
  // first, the wait for two requests would run out.
  server.on("POST", org_assets, held);
  auto one = std::async(std::launch::async, [&] { return upload("u1", std::string("same")); });
  auto two = std::async(std::launch::async, [&] { return upload("u2", std::string("same")); });
  ASSERT_TRUE(server.wait_for_requests(2, std::chrono::seconds(30)));
  server.release_held();
  EXPECT_TRUE(one.get());
  EXPECT_TRUE(two.get());
  EXPECT_EQ(server.count("POST", org_assets), 2u);
  EXPECT_EQ(assets_told(), 2u);
  // And in parts: each start is its own.
  server.on("POST", std::string(org_assets) + "/uploads", Reply::refusal(409, "busy"));
  // 104,857,601 bytes is 100 MiB and one byte, and goes to the uploads path instead of the single
  // POST. The 409 ends both uploads at their start, which is enough to count the starts.
  const auto file = sparse_file(files.path() / "big", 104'857'601);
  auto three = std::async(std::launch::async, [&] { return upload("u3", ra::FileOnDisk{file, 104'857'601}); });
  auto four = std::async(std::launch::async, [&] { return upload("u4", ra::FileOnDisk{file, 104'857'601}); });
  EXPECT_FALSE(three.get());
  EXPECT_FALSE(four.get());
  EXPECT_EQ(server.count("POST", std::string(org_assets) + "/uploads"), 2u);
}

TEST_F(WindowUploads, ProgressGoesToTheWindowThrottled) {
  // The clock is shared with the state and never moves in this test, so no report can pass because
  // time went by.
  auto now = std::make_shared<Clock::time_point>(Clock::time_point{} + std::chrono::hours(1));
  state->clocks.steady = [now] { return *now; };
  server.on("POST", org_assets, Reply::json(200, asset_answer()));
  std::vector<state::UploadProgress> seen;
  auto record = [&seen](const state::UploadProgress& p) { seen.push_back(p); };
  ASSERT_TRUE(upload("u1", std::string(300'000, 'x'), record));
  // 300,000 bytes are counted as 262,144 and then the remaining 37,856. The first report passes
  // for being first, the second, at the same instant, for reaching the total.
  EXPECT_EQ(seen, (std::vector<state::UploadProgress>{{"u1", 262'144, 300'000}, {"u1", 300'000, 300'000}}));
  seen.clear();
  ASSERT_TRUE(upload("u1", std::string(), record));
  EXPECT_TRUE(seen.empty());  // no piece to count
}

TEST(UploadProgressThrottle, FirstReportThenOneEachTenthOfASecondAndAlwaysTheTotal) {
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  std::vector<std::uint64_t> passed;
  // The throttle reads now by reference, so setting it in the loop moves the throttle's clock.
  state::ProgressThrottle throttle("u", 100, [&now] { return now; },
                                   [&passed](const state::UploadProgress& p) { passed.push_back(p.sent); });
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  struct Step {
    // Measured from the start and not from the step before, which lets the clock run backwards
    // from 150 ms to 120 ms.
    nanoseconds after_start;
    std::uint64_t sent;
  };
  const Step throttle_steps[] = {
      {milliseconds(0), 0},        // the first: passed
      {milliseconds(10), 10},      // within 100 ms: dropped
      {milliseconds(50), 20},      // dropped
      {nanoseconds(99'999'999), 30},  // dropped
      {milliseconds(100), 40},     // 100 ms after the first: passed
      {milliseconds(150), 100},    // the total: passed though early
      {milliseconds(120), 60},     // the clock went back: dropped
      {milliseconds(110), 100},    // the total: passed whatever the clock
  };
  const auto start = now;
  for (const auto& step : throttle_steps) {
    now = start + step.after_start;
    throttle(step.sent);
  }
  // Of eight steps four pass. The total shows twice, as a repeated total is not dropped.
  EXPECT_EQ(passed, (std::vector<std::uint64_t>{0, 40, 100, 100}));
}

}  // namespace
}  // namespace plovern_lib::testing
