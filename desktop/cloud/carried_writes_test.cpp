// Saves sent under an edit key are carried to their end by the HTTP
// client's own thread: a caller that gives up answers at once and leaves,
// while the key stays held until the save has ended; a stop before the save
// is sent sends nothing; the connection's end aborts what is still carried.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/tasks/keyed_gate.h"
#include "testing/eventually.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_lib::testing::eventually;
using plovern_testing::Reply;
using namespace std::chrono_literals;

enum class Kind { json, upload };

// One save of `kind` to `path`, sent holding the edit key `key`.
Outcome save_holding(tasks::KeyedGate& gate, CloudConnection& conn, Kind kind, const std::string& path,
                     const std::string& key, std::stop_token stop,
                     std::function<void(std::uint64_t)> progress = {}) {
  auto held = gate.enter(key, {});
  if (kind == Kind::json) {
    CloudRequest request{Json{{"v", 1}}, 20s, Method::put, path, test_token};
    return send_cloud_request(conn, request, stop);
  }
  return send_cloud_upload(conn, Method::post, path, test_token, "application/zip", std::string(600'000, 'z'),
                           std::move(progress), stop);
}

class CarriedWrites : public CloudTest, public ::testing::WithParamInterface<Kind> {
 protected:
  CarriedWrites() {
    Reply held = Reply::json(200, "{}");
    held.hold = true;
    server.on(GetParam() == Kind::json ? "PUT" : "POST", "/held", held);
  }
  ~CarriedWrites() override { server.release_held(); }
  const char* method() const { return GetParam() == Kind::json ? "PUT" : "POST"; }
  tasks::KeyedGate gate;
};

TEST_P(CarriedWrites, ACallerThatGivesUpLeavesAtOnceAndTheKeyWaitsForTheSave) {
  std::stop_source stop;
  std::atomic<std::size_t> progress_after_leaving{0};
  std::atomic<bool> left{false};
  auto caller = std::async(std::launch::async, [&] {
    return save_holding(gate, *conn, GetParam(), "/held", "idea/i1", stop.get_token(), [&](std::uint64_t) {
      if (left) ++progress_after_leaving;
    });
  });
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  // The save is held by the cloud for as long as the test likes: the caller
  // does not wait for it.
  ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
  left = true;
  EXPECT_EQ(caller.get().error(), stopped_error());
  EXPECT_TRUE(gate.held("idea/i1")) << "the key went before the save ended";
  EXPECT_EQ(conn->http().carried(), 1u);

  // The next holder waits for the save's end, then goes on.
  auto next = std::async(std::launch::async, [&] { return gate.enter("idea/i1", {}).has_value(); });
  EXPECT_TRUE(eventually([&] { return gate.waiting() == 1; }));
  server.release_held();
  ASSERT_EQ(next.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(next.get());
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }));
  EXPECT_EQ(server.count(method(), "/held"), 1u);
  EXPECT_EQ(progress_after_leaving.load(), 0u);
}

TEST_P(CarriedWrites, ACallerThatWaitsGetsTheAnswer) {
  server.release_held();
  auto outcome = save_holding(gate, *conn, GetParam(), "/held", "idea/i1", {});
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_FALSE(gate.held("idea/i1"));
  EXPECT_EQ(conn->http().carried(), 0u);
}

TEST_P(CarriedWrites, AStopBeforeTheSaveIsSentSendsNothingAndHoldsNoKey) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(save_holding(gate, *conn, GetParam(), "/held", "idea/i1", stop.get_token()).error(),
            stopped_error());
  EXPECT_FALSE(gate.held("idea/i1"));
  EXPECT_EQ(server.count(method(), "/held"), 0u);
}

// The connection's end (the process's quit) aborts what is carried: it does
// not wait for the cloud, and the key goes.
TEST_P(CarriedWrites, TheConnectionsEndAbortsACarriedSave) {
  std::stop_source stop;
  auto caller = std::async(std::launch::async, [&] {
    return save_holding(gate, *conn, GetParam(), "/held", "idea/i1", stop.get_token());
  });
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
  ASSERT_TRUE(gate.held("idea/i1"));
  client.reset();
  auto ended = std::async(std::launch::async, [c = std::move(conn)]() mutable { c.reset(); });
  // Far short of the held answer, which the test lets go only at its end.
  ASSERT_EQ(ended.wait_for(30s), std::future_status::ready);
  EXPECT_FALSE(gate.held("idea/i1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarriedWrites, ::testing::Values(Kind::json, Kind::upload),
                         [](const auto& info) { return info.param == Kind::json ? "Json" : "Upload"; });

// Past what the carrier sends at once, the saves whose callers left before
// they were sent are dropped unsent, their keys free; the ones sent go on,
// their callers gone, each holding its key until its own save ends.
TEST(CarriedWritesAtOnce, ManySavesWhoseCallersLeftHoldOneThreadAndTheirKeysOnly) {
  const std::size_t sent = HttpClient::carried_at_once, extra = 8;
  // A thread for each held answer, and for the connections kept alive.
  plovern_testing::CloudServer cloud{3 * (sent + extra)};
  Reply held = Reply::json(200, "{}");
  held.hold = true;
  for (std::size_t i = 0; i < sent + extra; ++i) cloud.on("PUT", "/held/" + std::to_string(i), held);
  auto conn = std::make_shared<CloudConnection>(cloud.url());
  tasks::KeyedGate gate;
  std::vector<std::stop_source> stops(sent + extra);
  std::vector<std::future<Outcome>> callers;
  for (std::size_t i = 0; i < sent + extra; ++i)
    callers.push_back(std::async(std::launch::async, [&, i] {
      return save_holding(gate, *conn, Kind::json, "/held/" + std::to_string(i), "idea/" + std::to_string(i),
                          stops[i].get_token());
    }));
  ASSERT_TRUE(cloud.wait_for_requests(sent, 60s));
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == sent + extra; }));
  for (auto& s : stops) s.request_stop();
  for (auto& c : callers) ASSERT_EQ(c.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == sent; }));
  std::size_t keys_held = 0;
  for (std::size_t i = 0; i < sent + extra; ++i) keys_held += gate.held("idea/" + std::to_string(i));
  EXPECT_EQ(keys_held, sent);
  EXPECT_EQ(cloud.requests().size(), sent);

  cloud.release_held();
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }, 60s));
  for (std::size_t i = 0; i < sent + extra; ++i) EXPECT_FALSE(gate.held("idea/" + std::to_string(i))) << i;
  EXPECT_EQ(cloud.requests().size(), sent);
}

}  // namespace
}  // namespace plovern_lib::cloud
