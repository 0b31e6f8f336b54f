#include "desktop/mcp/call_gate.h"

namespace plovern_lib::mcp {

namespace {

// The clients share the places fairly: one's backlog never holds them all.
constexpr tasks::GatePolicy client_calls = [] {
  tasks::GatePolicy policy = tasks::drop_waiting_calls;
  policy.lanes = tasks::GatePolicy::Lanes::fair_shares;
  return policy;
}();

}  // namespace

std::shared_ptr<tasks::Gate> make_call_gate(std::shared_ptr<Host> host, std::size_t most, bool shared) {
  const tasks::GatePolicy policy = shared ? client_calls : tasks::drop_waiting_calls;
  return std::make_shared<tasks::Gate>(most, policy, [host = std::move(host)](tasks::Task turn) {
    // The host's tasks are copyable; a turn is not, so it is shared.
    host->submit([turn = std::make_shared<tasks::Task>(std::move(turn))](std::stop_token stop) {
      (*turn)(std::move(stop));
    });
    return true;
  });
}

}  // namespace plovern_lib::mcp
