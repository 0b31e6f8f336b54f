// Runs a command as a child subreaper: the command becomes the program of
// this process, which orphans below it then come to instead of to init, so
// that every process the command starts stays among its descendants, even
// one that forked twice, left its session or dropped its environment.
// testing/run_reaped.sh runs itself through it to find what a test run left.
//   plovern_subreaper <command> [arguments...]

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plovern_subreaper <command> [arguments...]\n");
    return 2;
  }
  // The mark survives the exec: it belongs to the process, not the program.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::fprintf(stderr, "plovern_subreaper: orphans can't be kept: %s\n", std::strerror(errno));
    return 1;
  }
  ::execvp(argv[1], argv + 1);
  std::fprintf(stderr, "plovern_subreaper: %s can't be started: %s\n", argv[1], std::strerror(errno));
  return 127;
}
