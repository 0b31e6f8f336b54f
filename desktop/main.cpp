// The executable's entry. For now it only starts and exits cleanly; the three
// modes (desktop, --mcp relay, Chrome host) arrive with the shell.
#include <csignal>

int main(int, char**) {
  // A relay's client hanging up must never end the process.
  std::signal(SIGPIPE, SIG_IGN);
  return 0;
}
