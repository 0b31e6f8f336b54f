// The application's side of the MCP session: the one file that knows how the
// application state keeps the session's flags, its updater and its version.
// Tool calls run on the shared task pool.
#include "desktop/mcp/host.h"
#include "desktop/mcp/log_tools.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "desktop/state/application.h"
#include "desktop/state/session.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::mcp {

namespace {

class AppHost final : public Host {
 public:
  explicit AppHost(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
  AppState& state() override { return *state_; }
  bool signed_in() const override { return state::signed_in(*state_); }
  bool moving_to_cloud() const override { return state::moving_to_cloud(*state_); }
  void submit(std::function<void(std::stop_token)> task) override {
    tasks::submit([task = std::move(task)](std::stop_token stop) { task(std::move(stop)); });
  }
  std::string version() const override { return state_->version; }

 private:
  std::shared_ptr<AppState> state_;
};

}  // namespace

std::shared_ptr<Host> make_app_host(std::shared_ptr<AppState> state) {
  return std::make_shared<AppHost>(std::move(state));
}

bool update_check_at_once(AppState& state) {
  return !state.updates || !state.updates->component();
}

Result<UpdateCheck> check_for_update(AppState& state, std::stop_token stop) {
  return check_for_update([&state, stop] { return state::check_for_update(state, stop); });
}

}  // namespace plovern_lib::mcp
