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
  ASSERT_TRUE(gate->submit([marker = std::move(marker)](std::stop_token) { ADD_FAILURE() << "a dropped call ran"; }));
  bool second_ran = false;
  ASSERT_TRUE(gate->submit([&](std::stop_token) { second_ran = true; }));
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

  // The gate's stop reaches a call the host still holds once it runs.
  bool third_stopped = false;
  ASSERT_TRUE(gate->submit([&](std::stop_token stop) { third_stopped = stop.stop_requested(); }));
  ASSERT_EQ(host->held.size(), 1u);
  gate->stop();
  EXPECT_EQ(gate->waiting(), 0u);
  auto turn = std::move(host->held.front());
  host->held.clear();
  turn({});
  turn = nullptr;
  EXPECT_TRUE(third_stopped);
  EXPECT_FALSE(second_ran);  // it waited, and went at the stop
  EXPECT_EQ(gate->running(), 0u);
}

}  // namespace
}  // namespace plovern_lib::mcp
