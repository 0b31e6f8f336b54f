#pragma once

// The window commands the page calls by name: one row each, gathered from
// the area tables of all.cpp. A row answers its call at once, on the thread
// that delivered it, or runs as its own task on the pool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/shell/managed_state.h"
#include "desktop/shell/shell.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::commands {

using shell::Call;

enum class Kind : std::uint8_t {
  at_once,  // answered before the handler returns; reads or changes memory only
  task,     // runs as its own pool task and answers when its body is done
};

struct Command;
// Runs a row's frame: reads the arguments, runs the operation, answers the
// call. `state` is null when the app's state is not there (yet).
using Runner = void (*)(const Command& row, const std::shared_ptr<AppState>& state, Call& call,
                        std::stop_token stop);

inline constexpr std::size_t max_keys = 6;

struct Command {
  std::string_view name;
  Kind kind = Kind::task;
  Runner run = nullptr;
  // The argument keys in the order they are read.
  std::array<std::string_view, max_keys> keys{};
  std::size_t key_count = 0;
  // The body takes nothing from the call and needs no app state.
  bool stateless = false;
};

using Table = std::span<const Command>;

// Every area's rows, in the order of all.cpp.
std::span<const Table> area_tables();
// The row of that exact name; none for any other name.
const Command* find_command(std::string_view name);

// Hands the call to its row: answered at once, or its task queued. False for
// a name that is no row's (the call is left unanswered).
bool dispatch(const ManagedState& managed, Call& call);
// The same for one row, found or made by the caller.
void dispatch_row(const Command& row, const ManagedState& managed, Call& call);

// The shell's own refusals.
std::string missing_state_message(std::string_view command);
std::string missing_shell_message(std::string_view command);
std::string argument_message(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace plovern_lib::commands
