#pragma once

// The running desktop application: the shell, the fixed context, the
// start-up arguments and the managed state.

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/app/config.h"
#include "desktop/shell/managed_state.h"
#include "desktop/shell/shell.h"

namespace plovern_lib {

struct App {
  shell::Shell& shell;
  const AppContext& context;
  // The process's arguments, the program path first.
  std::vector<std::string> args;
  ManagedState managed;
  // The set-up steps as they ran, by name; start-up's own record of its order.
  std::vector<std::string> steps;
  // The background tasks in the order they were started.
  std::vector<std::string> tasks;
  // The long-lived threads (the change feed among them); stopped and joined
  // when the app goes, before the managed state.
  std::vector<std::jthread> threads;
};

}  // namespace plovern_lib
