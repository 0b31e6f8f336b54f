#include "desktop/mcp/call_gate.h"

namespace plovern_lib::mcp {

std::shared_ptr<tasks::Gate> make_call_gate(std::shared_ptr<Host> host, std::size_t most, bool shared) {
  // The clients share the places: one's backlog never holds them all.
  const tasks::GatePolicy policy = shared ? tasks::shared_calls : tasks::drop_waiting_calls;
  return std::make_shared<tasks::Gate>(most, policy, [host = std::move(host)](tasks::Task turn) {
    // The host's tasks are copyable; a turn is not, so it is shared.
    host->submit([turn = std::make_shared<tasks::Task>(std::move(turn))](std::stop_token stop) {
      (*turn)(std::move(stop));
    });
    return true;
  });
}

}  // namespace plovern_lib::mcp
