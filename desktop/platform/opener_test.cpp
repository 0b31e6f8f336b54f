/*
 * Checks the opener in two halves: the argument lists open_commands builds or refuses, compared
 * without running anything, and the system's opener run for real against a script put first on
 * PATH. The second test changes PATH for the whole process and puts it back before its first
 * assertion, so a failure can't leave it changed.
 */
#include "desktop/platform/opener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "desktop/platform/paths.h"
#include "testing/test_folder.h"

namespace plovern_lib::platform {
namespace {

using Commands = std::vector<std::vector<std::string>>;

TEST(Opener, CommandsWithoutAShell) {
  EXPECT_EQ(open_commands({OpenKind::file, "/k/chats/c1/m1/a b;rm.txt"}).value(),
            (Commands{{"xdg-open", "/k/chats/c1/m1/a b;rm.txt"}}));
  EXPECT_EQ(open_commands({OpenKind::folder, "/k"}).value(), (Commands{{"xdg-open", "/k"}}));
  for (const char* link : {"https://x.test/a?b=1", "HTTP://x.test", "mailto:a@x.test"})
    EXPECT_EQ(open_commands({OpenKind::link, link}).value(), (Commands{{"xdg-open", link}})) << link;
  const auto reveal = open_commands({OpenKind::reveal, "/k/a,b é.txt"}).value();
  ASSERT_EQ(reveal.size(), 2u);
  // Item 6 is the argument with the file's address; the comma has to arrive as %2C, or dbus-send
  // would read two items.
  EXPECT_EQ(reveal[0][6], "array:string:file:///k/a%2Cb%20%C3%A9.txt");
  EXPECT_EQ(reveal[1], (std::vector<std::string>{"xdg-open", "/k"}));
  // The explicit length of 4 keeps the NUL inside the string; from the bare literal it would be
  // just "/a".
  const OpenRequest refused[] = {{OpenKind::link, "file:///etc/passwd"}, {OpenKind::link, "javascript:x"},
                                 {OpenKind::link, "-x"},                 {OpenKind::file, "relative.txt"},
                                 {OpenKind::file, "--help"},             {OpenKind::file, std::string("/a\0b", 4)},
                                 {OpenKind::folder, ""}};
  for (const auto& r : refused) EXPECT_FALSE(open_commands(r)) << r.target;
}

// A stand-in xdg-open on PATH that records its arguments and leaves a program
// running, as a desktop's opener does.
TEST(Opener, TheSystemsOpenerLeavesWhatItOpenedRunning) {
  plovern_lib::testing::TestFolder folder;
  const auto bin = folder.path();
  const auto script = bin / "xdg-open";
  // A target ending in "/refuse" prints its reason and exits with 4 before the sleep starts;
  // others leave a sleep behind and write down its pid.
  std::ofstream(script) << "#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > \"" << (bin / "args").string() << "\"\n"
                           "case \"$1\" in */refuse) echo 'no application knows it' >&2; exit 4;; esac\n"
                           "sleep 30 </dev/null >/dev/null 2>&1 &\n"
                           "echo $! > \"" << (bin / "pid").string() << "\"\n";
  ::chmod(script.c_str(), 0755);
  // The old PATH stays behind the new folder, as env, setsid and sleep must still be found.
  const std::string old_path = environment("PATH");
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  const auto opener = system_opener();
  const auto opened = opener({OpenKind::file, "/k/a b.txt"});
  const auto refused = opener({OpenKind::file, "/k/refuse"});
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_TRUE(opened) << opened.error();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no application knows it");
  std::ifstream args(bin / "args");
  // Each run overwrites this file, so it holds the arguments of the second call alone: one path
  // and no options.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), "/k/refuse\n");
  // The refused call ended before writing a pid, so this one is from the first call.
  std::ifstream pid_file(bin / "pid");
  pid_t pid = 0;
  pid_file >> pid;
  ASSERT_GT(pid, 0);
  // Signal 0 sends nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0);  // still running once the opener answered
  ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace plovern_lib::platform
