#include "desktop/platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "testing/fake_claude.h"

namespace plovern_lib::platform {
namespace {

using namespace std::chrono_literals;
using plovern_testing::FakeClaude;
namespace fake = plovern_testing::fake;
using Clock = ChildProcess::Clock;

ChildProcess start(const FakeClaude& claude, std::vector<std::string> args = {}) {
  auto child = ChildProcess::start({claude.program(), std::move(args), claude.folder()});
  if (!child) throw std::runtime_error(child.error());
  return std::move(*child);
}

auto soon() {
  return Clock::now() + 30s;
}

TEST(ChildProcess, InheritsOnlyItsStandardStreamsAndKeepsEveryArgument) {
  FakeClaude claude;
  // A descriptor opened without O_CLOEXEC, as a library might: it must not
  // reach the child any more than the close-on-exec ones.
  const int leaky = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 3);
  auto child = start(claude, {"--tools", "", "two words", "--setting-sources", ""});
  ASSERT_EQ(child.write_input("one line\n", soon(), {}).what, Waited::done);
  EXPECT_EQ(child.wait_exit(soon(), {}).what, Waited::done);
  ::close(leaky);

  const auto records = claude.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["argv"], nlohmann::ordered_json::array({claude.program().string(), "--tools", "",
                                                               "two words", "--setting-sources", ""}));
  EXPECT_EQ(records[0]["stdin"], "one line\n");
  EXPECT_EQ(records[0]["fds"], nlohmann::ordered_json::array({0, 1, 2}));
  EXPECT_EQ(records[0]["cwd"], claude.folder().string());
  EXPECT_EQ(child.exit_status(), 0);
}

TEST(ChildProcess, ReadsLinesOfAnyLengthAndEnding) {
  FakeClaude claude;
  const std::string long_line(1'000'000, 'x');
  { std::ofstream(claude.folder() / "long") << long_line << "\n"; }
  claude.script({fake::raw("a\r\nb\n\n"), fake::out_file(claude.folder() / "long"), fake::raw("last")});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  std::vector<std::string> lines;
  for (;;) {
    auto next = child.next_line(soon(), {});
    if (next.what == Waited::end) break;
    ASSERT_EQ(next.what, Waited::done) << next.text;
    lines.push_back(next.text);
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], long_line);
  EXPECT_EQ(lines[4], "last");
}

TEST(ChildProcess, DrainsStandardErrorWhileWaitingAndKeepsItsFirstMebibyte) {
  FakeClaude claude;
  // Far past a pipe's capacity: a child blocked on its standard error would
  // never reach the line after it.
  claude.script({fake::err("start:"), fake::err_fill(3u << 20), fake::out("done")});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  auto line = child.next_line(soon(), {});
  ASSERT_EQ(line.what, Waited::done);
  EXPECT_EQ(line.text, "done");
  EXPECT_EQ(child.wait_exit(soon(), {}).what, Waited::done);
  EXPECT_EQ(child.error_output().size(), ChildProcess::max_error_bytes);
  EXPECT_TRUE(child.error_output().starts_with("start:eee"));
}

TEST(ChildProcess, DeadlinesAndStopsEndWaitsAndKillingTakesTheWholeGroup) {
  FakeClaude claude;
  claude.script({fake::grandchild, fake::out("ready"), fake::hang});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  ASSERT_EQ(child.next_line(soon(), {}).text, "ready");
  EXPECT_EQ(child.next_line(Clock::now() + 50ms, {}).what, Waited::deadline);

  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
  });
  EXPECT_EQ(child.next_line(soon(), stop.get_token()).what, Waited::stopped);
  // A stop seen once is not taken for the next wait's.
  EXPECT_EQ(child.next_line(Clock::now() + 20ms, {}).what, Waited::deadline);

  const auto grandchild = claude.grandchild();
  ASSERT_TRUE(grandchild);
  const pid_t pid = child.pid();
  child.kill();
  EXPECT_TRUE(plovern_testing::process_ends(pid));
  EXPECT_TRUE(plovern_testing::process_ends(*grandchild));
  ASSERT_TRUE(child.exit_status());
  EXPECT_TRUE(WIFSIGNALED(*child.exit_status()));
}

TEST(ChildProcess, AChildThatNeverStopsWritingStillMeetsTheDeadline) {
  FakeClaude claude;
  const auto chunk = claude.folder() / "chunk";
  std::ofstream(chunk) << std::string(1u << 20, 'x');  // no line feed
  std::vector<std::string> flood_error(2000, fake::err_fill(1u << 20));
  std::vector<std::string> endless_line(2000, fake::out_file(chunk));
  for (const auto& script : {flood_error, endless_line}) {
    claude.script(script);
    auto child = start(claude);
    ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
    EXPECT_EQ(child.next_line(Clock::now() + 300ms, {}).what, Waited::deadline);
  }
}

TEST(ChildProcess, AChildThatClosedItsOutputIsWaitedForOnlyUntilTheDeadline) {
  FakeClaude claude;
  claude.script({fake::out("bye"), fake::close_stdout, fake::hang});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  EXPECT_EQ(child.next_line(soon(), {}).text, "bye");
  EXPECT_EQ(child.next_line(soon(), {}).what, Waited::end);
  EXPECT_EQ(child.wait_exit(Clock::now() + 100ms, {}).what, Waited::deadline);
  const pid_t pid = child.pid();
  child.kill();
  EXPECT_TRUE(plovern_testing::process_ends(pid));
}

TEST(ChildProcess, ItsEndReleasesTheOutputHeldByWhatItLeftBehind) {
  FakeClaude claude;
  // The grandchild holds standard output open after the child exits: the
  // rest of the group is killed, so the output ends.
  claude.script({fake::grandchild, fake::out("only"), fake::exit(3)});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  EXPECT_EQ(child.next_line(soon(), {}).text, "only");
  EXPECT_EQ(child.next_line(soon(), {}).what, Waited::end);
  EXPECT_EQ(child.wait_exit(soon(), {}).what, Waited::done);
  EXPECT_EQ(WEXITSTATUS(*child.exit_status()), 3);
  EXPECT_TRUE(plovern_testing::process_ends(*claude.grandchild()));
}

TEST(ChildProcess, WritingToAChildThatIsGoneFailsWithoutSigpipe) {
  // This test process does not ignore SIGPIPE: a raised one would end it.
  struct sigaction previous {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, &previous);
  auto child = ChildProcess::start({"/bin/true", {}, {}});
  ASSERT_TRUE(child);
  const auto written = child->write_input(std::string(4u << 20, 'x'), soon(), {});
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(written.what, Waited::failed);
  EXPECT_EQ(written.text, "Broken pipe");
}

TEST(ChildProcess, WorksWhenOurOwnStandardStreamsAreClosed) {
  // A relay may start us without them; the child's streams must still be
  // its own pipes.
  FakeClaude claude;
  claude.script({fake::out("to stdout"), fake::err("to stderr")});
  const int saved_in = ::dup(0), saved_out = ::dup(1);
  ::close(0);
  ::close(1);
  auto child = ChildProcess::start({claude.program(), {}, claude.folder()});
  std::optional<ChildProcess::Outcome> written, line;
  if (child) {
    written = child->write_input("in\n", soon(), {});
    line = child->next_line(soon(), {});
    child->wait_exit(soon(), {});
  }
  ::dup2(saved_in, 0);
  ::dup2(saved_out, 1);
  ::close(saved_in);
  ::close(saved_out);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(written->what, Waited::done);
  EXPECT_EQ(line->text, "to stdout");
  EXPECT_EQ(child->error_output(), "to stderr");
  EXPECT_EQ(claude.records()[0]["stdin"], "in\n");
}

TEST(ChildProcess, StartingFailuresAreTheSystemsText) {
  auto missing = ChildProcess::start({"/nonexistent/claude", {}, {}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  auto no_folder = ChildProcess::start({"/bin/true", {}, "/nonexistent/folder"});
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "No such file or directory");
}

TEST(ChildProcess, WithoutPipedInputItReadsNothingAndAnswersItsWholeOutput) {
  FakeClaude claude;
  claude.script({fake::raw("1.2.3 (Claude Code)\n")});
  auto child = ChildProcess::start({claude.program(), {"--version"}, claude.folder(), false});
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->has_input());
  auto output = child->read_output(soon(), {});
  EXPECT_EQ(output.what, Waited::done);
  EXPECT_EQ(output.text, "1.2.3 (Claude Code)\n");
  EXPECT_EQ(claude.records()[0]["stdin"], "");
}

}  // namespace
}  // namespace plovern_lib::platform
