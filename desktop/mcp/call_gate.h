#pragma once

// The gate of MCP calls ahead of the task pool: at most `most` calls run at
// once (a few more for clients that just came, below); the others wait
// their turn in a queue that holds no thread, and each starts through the
// host when a running one ends. A task that waits for other tasks then
// always finds pool threads left for them.
//
//   auto gate = make_call_gate(host, 16);
//   gate->submit([](std::stop_token stop) { ... });
//
// Each client's session submits on a lane of its own, and the clients share
// the places: a freed place goes to the client running the fewest, of those
// the one that has waited longest, the last free one is kept for a client
// with nothing running, and while fewer clients than places are at work such
// a client's call starts at once, past `most` if busy clients took every
// place (a client whose calls its budget holds back, none running, is not
// at work). A client whose calls stall so never keeps another's from starting,
// nor do clients that keep coming. A client that hangs up has its lane
// dropped (its waiting calls go unrun); one whose answers wait unsent past
// its budget has its lane's rule keep its calls waiting until it takes them.
//
// After stop() nothing more starts: the waiting calls are dropped unrun
// (what they captured goes at once) and later submits are refused. The gate
// lives on, past its last handle, while a call it admitted runs.

#include <cstddef>
#include <memory>

#include "desktop/mcp/host.h"
#include "desktop/tasks/gate.h"

namespace plovern_lib::mcp {

// `shared` false: one session's own gate, all of whose places are its own.
std::shared_ptr<tasks::Gate> make_call_gate(std::shared_ptr<Host> host, std::size_t most, bool shared = true);

}  // namespace plovern_lib::mcp
