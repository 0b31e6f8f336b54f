#include "desktop/mcp/call_gate.h"

namespace plovern_lib::mcp {

std::shared_ptr<tasks::Gate> make_call_gate(std::shared_ptr<Host> host, std::size_t most,
                                            std::size_t most_per_client) {
  return std::make_shared<tasks::Gate>(
      most, tasks::drop_waiting_calls,
      [host = std::move(host)](tasks::Task turn) {
        // The host's tasks are copyable; a turn is not, so it is shared.
        host->submit([turn = std::make_shared<tasks::Task>(std::move(turn))](std::stop_token stop) {
          (*turn)(std::move(stop));
        });
        return true;
      },
      most_per_client);
}

}  // namespace plovern_lib::mcp
