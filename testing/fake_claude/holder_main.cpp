// A small parent for the tests of what happens to a child when its parent
// dies: it starts the program given through ChildProcess, writes the child's
// pid and a line feed on standard output, and waits until it is killed.
//   process_holder PROGRAM [ARGS...]

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/platform/process.h"

int main(int argc, char** argv) {
  using plovern_lib::platform::ChildProcess;
  if (argc < 2) return 2;
  std::vector<std::string> args(argv + 2, argv + argc);
  auto child = ChildProcess::start({argv[1], std::move(args), {}});
  if (!child) {
    std::fprintf(stderr, "%s\n", child.error().c_str());
    return 1;
  }
  child->write_input("", ChildProcess::Clock::now() + std::chrono::seconds(30), {});
  std::printf("%d\n", static_cast<int>(child->pid()));
  std::fflush(stdout);
  for (;;) ::pause();
}
