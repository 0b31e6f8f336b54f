// The MCP's gate hands each call to the host as a task of its own, which the
// host may copy, hold, or drop unrun when it shuts down.
#include "desktop/mcp/call_gate.h"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/state/test_state.h"

namespace plovern_lib::mcp {
namespace {

// A host whose tasks wait until the test runs or drops them.
class HoldingHost final : public Host {
 public:
  AppState& state() override { return *app_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override { held.push_back(std::move(task)); }
  std::string version() const override { return "9.9.9"; }
  std::vector<std::function<void(std::stop_token)>> held;

 private:
  std::shared_ptr<AppState> app_ = testing::make_test_state(nullptr);
};

TEST(HostCallGate, EachCallIsAHostTaskAndOneItDropsGivesItsPlaceBack) {
  auto host = std::make_shared<HoldingHost>();
  auto gate = make_call_gate(host, 1);
  auto marker = std::make_shared<int>(0);
  std::weak_ptr<int> captured = marker;
  ASSERT_TRUE(
      gate->submit([marker = std::move(marker)](std::stop_token) { ADD_FAILURE() << "a dropped call ran"; }));
  bool second_stopped = false;
  ASSERT_TRUE(gate->submit([&](std::stop_token stop) { second_stopped = stop.stop_requested(); }));
  ASSERT_EQ(host->held.size(), 1u);
  EXPECT_EQ(gate->waiting(), 1u);

  // Copied first, as a host may: only the last copy's going ends the turn.
  auto copy = host->held.front();
  host->held.clear();
  EXPECT_EQ(gate->running(), 1u);
  EXPECT_FALSE(captured.expired());
  copy = nullptr;  // dropped unrun, as by a host that shut down
  EXPECT_TRUE(captured.expired());
  EXPECT_EQ(gate->running(), 0u);
  EXPECT_EQ(gate->waiting(), 1u);  // nothing more is started for a dropped turn

  // The next submit starts the one left waiting first, its lane's order
  // kept; the gate's stop reaches it while the host still holds it.
  auto later = std::make_shared<int>(0);
  std::weak_ptr<int> later_held = later;
  ASSERT_TRUE(
      gate->submit([later = std::move(later)](std::stop_token) { ADD_FAILURE() << "a dropped call ran"; }));
  ASSERT_EQ(host->held.size(), 1u);
  EXPECT_EQ(gate->waiting(), 1u);
  gate->stop();
  EXPECT_EQ(gate->waiting(), 0u);
  EXPECT_TRUE(later_held.expired());  // it waited, and went at the stop
  auto turn = std::move(host->held.front());
  host->held.clear();
  turn({});
  turn = nullptr;
  EXPECT_TRUE(second_stopped);
  EXPECT_EQ(gate->running(), 0u);
}

// Busy clients with forty stalled calls each, arriving one after another:
// the first takes all but the place kept, the second that one, the others
// one each past the 16, and a fifth client's call still starts at once.
TEST(HostCallGate, BusyClientsArrivingOneAfterAnotherLeaveAnotherClientsCallStartingAtOnce) {
  auto host = std::make_shared<HoldingHost>();
  auto gate = make_call_gate(host, 16);
  std::vector<std::shared_ptr<tasks::Gate::Lane>> busy;
  for (int b = 0; b < 4; ++b) {
    busy.push_back(gate->lane());
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(gate->submit(*busy.back(), [](std::stop_token) {}));
  }
  EXPECT_EQ(gate->running(*busy[0]), 15u);
  for (int b = 1; b < 4; ++b) EXPECT_EQ(gate->running(*busy[b]), 1u) << b;
  auto other = gate->lane();
  ASSERT_TRUE(gate->submit(*other, [](std::stop_token) {}));
  EXPECT_EQ(gate->running(*other), 1u);
  EXPECT_EQ(host->held.size(), 19u);
  gate->stop();
  host->held.clear();  // as a host that shuts down does
}

}  // namespace
}  // namespace plovern_lib::mcp
