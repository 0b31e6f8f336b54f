#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

#include "desktop/commands/table.h"
#include "desktop/log/log.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "desktop/tasks/gate.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::commands {

std::string missing_state_message(std::string_view command) {
  return fmt::format("The command `{}` needs the app's state (`state`), which is not ready.", command);
}

std::string missing_shell_message(std::string_view command) {
  return fmt::format("The command `{}` needs the window's dialogs, which are not there.", command);
}

std::string argument_message(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

const Command* find_command(std::string_view name) {
  // No name is shorter than 3 or longer than 27 characters.
  if (name.size() < 3 || name.size() > 27) return nullptr;
  for (const Table& table : area_tables())
    for (const Command& row : table)
      if (row.name == name) return &row;
  return nullptr;
}

namespace {

// The responder answers once; later answers are dropped.
struct Once {
  std::mutex lock;  // guards respond
  std::function<void(Result<Json>)> respond;
  bool answer(Result<Json> value) {
    std::function<void(Result<Json>)> taken;
    {
      std::lock_guard guard(lock);
      taken.swap(respond);
    }
    if (!taken) return false;
    taken(std::move(value));
    return true;
  }
};

// The barrier of every command: a fault answers its sentence and is logged;
// it never leaves the call unanswered or reaches the pool's thread.
void run_guarded(const Command& row, const std::shared_ptr<AppState>& state, Call& call,
                 std::stop_token stop) {
  auto once = std::make_shared<Once>();
  once->respond = std::move(call.respond);
  call.respond = [once](Result<Json> answer) { once->answer(std::move(answer)); };
  try {
    row.run(row, state, call, stop);
  } catch (...) {
    auto sentence = tasks::fault_sentence(tasks::current_fault_text());
    logs::error("task-failed", sentence, {{"command", std::string(row.name)}});
    once->answer(std::unexpected(std::move(sentence)));
  }
}

// The window's calls in flight: past the bound a call waits its turn in the
// gate's queue, holding no pool thread, so a burst of commands never leaves
// the pool without threads for the jobs they wait on.
inline constexpr std::size_t window_calls_at_once = 16;

tasks::Gate& window_calls() {
  // Never destroyed, as the pool it feeds.
  static tasks::Gate* const gate = new tasks::Gate(window_calls_at_once);
  return *gate;
}

}  // namespace

bool dispatch(const ManagedState& managed, Call& call) {
  const Command* row = find_command(call.command);
  if (!row) return false;
  dispatch_row(*row, managed, call);
  return true;
}

void dispatch_row(const Command& command, const ManagedState& managed, Call& call) {
  const Command* row = &command;
  // The look-up is the only lock on this road, held for the look-up alone.
  std::shared_ptr<AppState> state = row->stateless ? nullptr : managed.try_get<AppState>();
  if (row->kind == Kind::at_once) {
    run_guarded(*row, state, call, {});
    return;
  }
  auto owned = std::make_shared<Call>(std::move(call));
  auto queued = window_calls().submit([row, state = std::move(state), owned](std::stop_token stop) {
    run_guarded(*row, state, *owned, stop);
  });
  // Refused only at shutdown: the call still gets an answer.
  if (!queued && owned->respond) owned->respond(std::unexpected(std::string("Plovern is closing.")));
}

}  // namespace plovern_lib::commands
