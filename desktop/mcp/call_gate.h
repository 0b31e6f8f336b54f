#pragma once

// The gate of MCP calls ahead of the task pool: at most `most` calls run at
// once; the others wait their turn in a queue that holds no thread, and each
// starts through the host when a running one ends. A task that waits for
// other tasks then always finds pool threads left for them.
//
//   auto gate = make_call_gate(host, 16);
//   gate->submit([](std::stop_token stop) { ... });
//
// Each client's session submits on a lane of its own, which runs at most
// `most_per_client` calls at once (all `most` when 0): a client whose calls
// stall leaves places for the others' calls, and a freed place goes to the
// client running the fewest.
//
// After stop() nothing more starts: the waiting calls are dropped unrun
// (what they captured goes at once) and later submits are refused. The gate
// lives on, past its last handle, while a call it admitted runs.

#include <cstddef>
#include <memory>

#include "desktop/mcp/host.h"
#include "desktop/tasks/gate.h"

namespace plovern_lib::mcp {

std::shared_ptr<tasks::Gate> make_call_gate(std::shared_ptr<Host> host, std::size_t most,
                                            std::size_t most_per_client = 0);

}  // namespace plovern_lib::mcp
