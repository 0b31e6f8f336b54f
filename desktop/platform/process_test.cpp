#include "desktop/platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "testing/fake_claude.h"

namespace plovern_lib::platform {
namespace {

using namespace std::chrono_literals;
using plovern_testing::FakeClaude;
namespace fake = plovern_testing::fake;
using Clock = ChildProcess::Clock;

// Throws when the start fails, because GoogleTest's ASSERT macros need a function that returns
// void; the exception then fails the test that called it. Standard input stays piped here, so the
// caller has to end it with write_input.
ChildProcess start(const FakeClaude& claude, std::vector<std::string> args = {}) {
  auto child = ChildProcess::start({claude.program(), std::move(args), claude.folder()});
  if (!child) throw std::runtime_error(child.error());
  return std::move(*child);
}

// Taken anew at each call, so one slow wait does not use up the time of the next. A hang becomes a
// failed check after 30 seconds.
auto soon() {
  return Clock::now() + 30s;
}

TEST(ChildProcess, InheritsOnlyItsStandardStreamsAndKeepsEveryArgument) {
  FakeClaude claude;
  // A descriptor opened without O_CLOEXEC, as a library might: it must not
  // reach the child any more than the close-on-exec ones.
  const int leaky = ::open("/dev/null", O_RDONLY);
  // Were one of 0, 1 or 2 free in this process, open would return it, and the check of the child's
  // descriptors below would prove nothing about a leaked one.
  ASSERT_GE(leaky, 3);
  // Empty arguments and one with a space would be lost or split if the command passed through a
  // shell or a joined string.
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
  // Well past a pipe's default capacity on Linux, so the line arrives in pieces that have to be
  // joined, yet below max_line_bytes.
  const std::string long_line(1'000'000, 'x');
  { std::ofstream(claude.folder() / "long") << long_line << "\n"; }
  // The first piece gives "a" (its carriage return dropped), "b" and an empty line. The file gives
  // the long line, and "last", which has no line feed, is handed out once the output ends: five
  // lines in all.
  claude.script({fake::raw("a\r\nb\n\n"), fake::out_file(claude.folder() / "long"), fake::raw("last")});
  auto child = start(claude);
  // With no bytes to write this still closes standard input, so a child that reads its input to
  // the end can go on.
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
  // Of more than 3,145,728 bytes written, 1,048,576 are kept. The size is checked after wait_exit
  // because the buffer can still grow during any wait.
  EXPECT_EQ(child.error_output().size(), ChildProcess::max_error_bytes);
  // The marker written first is still in front, so the bytes dropped are the later ones.
  EXPECT_TRUE(child.error_output().starts_with("start:eee"));
}

TEST(ChildProcess, DeadlinesAndStopsEndWaitsAndKillingTakesTheWholeGroup) {
  FakeClaude claude;
  // The grandchild comes before "ready" in the script, so once that line is read there is a second
  // process for kill to take along.
  claude.script({fake::grandchild, fake::out("ready"), fake::hang});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  ASSERT_EQ(child.next_line(soon(), {}).text, "ready");
  EXPECT_EQ(child.next_line(Clock::now() + 50ms, {}).what, Waited::deadline);

  std::stop_source stop;
  // The delay lets next_line get into its wait first, so the stop has to wake it from another
  // thread. The thread is declared after the stop source and therefore joins before the source is
  // destroyed.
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
  // The script hangs and does not exit by itself, so a status that names a signal shows that kill
  // ended the child and also reaped it.
  EXPECT_TRUE(WIFSIGNALED(*child.exit_status()));
}

TEST(ChildProcess, AChildThatNeverStopsWritingStillMeetsTheDeadline) {
  FakeClaude claude;
  const auto chunk = claude.folder() / "chunk";
  std::ofstream(chunk) << std::string(1u << 20, 'x');  // no line feed
  // About 2 GiB on standard error, meant to outlast the 300 ms below: the stream stays readable,
  // so a wait that looked at the clock only when idle would overrun its deadline.
  claude.script(std::vector<std::string>(2000, fake::err_fill(1u << 20)));
  auto flooding = start(claude);
  ASSERT_EQ(flooding.write_input("", soon(), {}).what, Waited::done);
  EXPECT_EQ(flooding.next_line(Clock::now() + 300ms, {}).what, Waited::deadline);

  // One line without end fails once it passes the cap, whatever the deadline.
  claude.script(std::vector<std::string>(2000, fake::out_file(chunk)));
  // Both children may still be running when the test ends; their destructors kill and reap them.
  auto endless = start(claude);
  ASSERT_EQ(endless.write_input("", soon(), {}).what, Waited::done);
  const auto line = endless.next_line(soon(), {});
  // Sixteen chunks of 1 MiB make exactly 16,777,216 bytes, which is still allowed; the first byte
  // of the seventeenth passes the cap.
  EXPECT_EQ(line.what, Waited::failed);
  EXPECT_EQ(line.text, "a line of its output is longer than 16777216 bytes");
}

TEST(ChildProcess, ALineMayBeAsLongAsTheCapAndNoLonger) {
  FakeClaude claude;
  const auto at_cap = claude.folder() / "at-cap";
  // The cap counts the line without its line feed, so 16,777,216 bytes followed by one still pass.
  std::ofstream(at_cap) << std::string(ChildProcess::max_line_bytes, 'x') << "\n";
  const auto past_cap = claude.folder() / "past-cap";
  std::ofstream(past_cap) << std::string(ChildProcess::max_line_bytes + 1, 'y') << "\n";
  claude.script({fake::out_file(at_cap), fake::out_file(past_cap)});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  const auto first = child.next_line(soon(), {});
  ASSERT_EQ(first.what, Waited::done);
  EXPECT_EQ(first.text.size(), ChildProcess::max_line_bytes);
  EXPECT_EQ(child.next_line(soon(), {}).what, Waited::failed);

  // The whole output read at once has the same cap.
  claude.script({fake::out_file(past_cap)});
  // The last field turns the piped input off, so no write_input is needed before reading.
  auto whole = ChildProcess::start({claude.program(), {}, claude.folder(), false});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->read_output(soon(), {}).what, Waited::failed);
}

TEST(ChildProcess, AChildThatClosedItsOutputIsWaitedForOnlyUntilTheDeadline) {
  FakeClaude claude;
  claude.script({fake::out("bye"), fake::close_stdout, fake::hang});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  EXPECT_EQ(child.next_line(soon(), {}).text, "bye");
  EXPECT_EQ(child.next_line(soon(), {}).what, Waited::end);
  // The end of the output is not the end of the child: next_line has already answered `end`, but
  // the process still hangs, so this wait has to run to its deadline. That leaves the child
  // running, hence the kill below.
  EXPECT_EQ(child.wait_exit(Clock::now() + 100ms, {}).what, Waited::deadline);
  const pid_t pid = child.pid();
  child.kill();
  EXPECT_TRUE(plovern_testing::process_ends(pid));
}

TEST(ChildProcess, ItsEndReleasesTheOutputHeldByWhatItLeftBehind) {
  // A grandchild holds standard output open after the child exits. One in
  // its group or session, or one that carries its mark, is ended with it;
  // one that escaped all three only holds the output for the grace.
  const struct {
    const std::string& start;
    bool ended;
  } cases[] = {{fake::grandchild, true}, {fake::setsid_grandchild, true}, {fake::hidden_grandchild, false}};
  for (const auto& c : cases) {
    FakeClaude claude;
    claude.script({c.start, fake::out("only"), fake::exit(3)});
    auto child = start(claude);
    ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
    EXPECT_EQ(child.next_line(soon(), {}).text, "only") << c.start;
    // For the first two cases the output ends because its holder is killed. For the hidden one it
    // ends once output_grace, 2 seconds after the child's exit, is over, well inside the 30
    // allowed here.
    EXPECT_EQ(child.next_line(soon(), {}).what, Waited::end) << c.start;
    EXPECT_EQ(child.wait_exit(soon(), {}).what, Waited::done) << c.start;
    // A status unlike 0 or a signal shows that it is the child's own, not that of a descendant
    // killed and reaped along with it.
    EXPECT_EQ(WEXITSTATUS(*child.exit_status()), 3) << c.start;
    ASSERT_TRUE(claude.grandchild()) << c.start;
    if (c.ended) {
      EXPECT_TRUE(plovern_testing::process_ends(*claude.grandchild())) << c.start;
      // Reaped as well: no zombie of ours is left.
      EXPECT_NE(::waitpid(*claude.grandchild(), nullptr, WNOHANG), *claude.grandchild()) << c.start;
    } else {
      // Still alive, so the `end` above came from the grace and not from the pipe being closed.
      EXPECT_TRUE(plovern_testing::process_alive(*claude.grandchild())) << c.start;
    }
  }
}

TEST(ChildProcess, AChildKilledOrStoppedTakesItsEscapedDescendantsAlong) {
  FakeClaude claude;
  // A process that called setsid has left the child's group, so a signal to the group alone would
  // miss it. Ignoring SIGTERM is set before "ready", so the signal sent after that line cannot
  // arrive too early.
  claude.script({fake::setsid_grandchild, fake::ignore_term, fake::out("ready"), fake::hang});
  auto child = start(claude);
  ASSERT_EQ(child.write_input("", soon(), {}).what, Waited::done);
  ASSERT_EQ(child.next_line(soon(), {}).text, "ready");
  const pid_t pid = child.pid();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(child.next_line(Clock::now() + 200ms, {}).what, Waited::deadline);  // SIGTERM is ignored
  child.kill();
  EXPECT_TRUE(plovern_testing::process_ends(pid));
  EXPECT_TRUE(plovern_testing::process_ends(*claude.grandchild()));
}

TEST(ChildProcess, ItDiesWithTheProcessThatStartedIt) {
  // A small real tree: the holder starts the stand-in through ChildProcess
  // and is killed with SIGKILL, as a crash or kill -9 of the application
  // would end it; nothing of ours runs to clean up.
  FakeClaude claude;
  claude.script({fake::ignore_term, fake::hang});
  auto holder =
      ChildProcess::start({plovern_testing::process_holder(), {claude.program().string()}, claude.folder()});
  ASSERT_TRUE(holder) << holder.error();
  ASSERT_EQ(holder->write_input("", soon(), {}).what, Waited::done);
  const auto line = holder->next_line(soon(), {});
  ASSERT_EQ(line.what, Waited::done) << holder->error_output();
  const pid_t grandchild = std::stoi(line.text);
  ASSERT_TRUE(plovern_testing::process_alive(grandchild));
  ASSERT_EQ(::kill(holder->pid(), SIGKILL), 0);
  EXPECT_TRUE(plovern_testing::process_ends(grandchild));
}

TEST(ChildProcess, WritingToAChildThatIsGoneFailsWithoutSigpipe) {
  // This test process does not ignore SIGPIPE: a raised one would end it.
  struct sigaction previous {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, &previous);
  auto child = ChildProcess::start({"/bin/true", {}, {}});
  ASSERT_TRUE(child);
  // The program exits without reading, and 4 MiB do not fit in a pipe of default size, so the
  // write cannot finish before the read end closes.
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
  // With 0 and 1 closed, new pipes take those lowest free numbers, the very ones the child needs
  // for its streams; careless duplication would overwrite one end with another.
  const int saved_in = ::dup(0), saved_out = ::dup(1);
  ::close(0);
  ::close(1);
  auto child = ChildProcess::start({claude.program(), {}, claude.folder()});
  // Results are kept and checked after the streams are restored: a failed ASSERT returns at once
  // and would leave the test process without them, and GoogleTest reports on standard output.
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
  // Here the program exists and the folder does not, so the failure to enter the folder is
  // reported by start as well, not just a failed exec.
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
  // Unlike next_line, read_output keeps the line feed.
  EXPECT_EQ(output.text, "1.2.3 (Claude Code)\n");
  EXPECT_EQ(claude.records()[0]["stdin"], "");
}

// In a process of its own (the limits are the process's): starts with a low
// soft limit, raises it, and asks a child what it was given. 0 when all
// holds, else the first thing that did not, on standard error.
int child_gets_the_start_limit() {
  // The hard limit must exceed 256, or there is nothing to raise the soft limit to; status 2 means
  // the setup was not possible.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max <= 256) return 2;
  limit.rlim_cur = 256;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
  raise_descriptor_limit();
  rlimit raised{};
  ::getrlimit(RLIMIT_NOFILE, &raised);
  if (raised.rlim_cur <= 256) return std::fprintf(stderr, "not raised: %ju\n", uintmax_t{raised.rlim_cur}), 3;
  // An empty optional also compares unequal to 256, so a start limit that was not recorded fails
  // here too.
  if (descriptor_limit_at_start() != rlim_t{256}) return std::fprintf(stderr, "start limit not kept\n"), 4;
  auto child = ChildProcess::start({"/bin/sh", {"-c", "ulimit -n"}, {}, false});
  if (!child) return std::fprintf(stderr, "%s\n", child.error().c_str()), 5;
  const auto output = child->read_output(soon(), {});
  child->wait_exit(soon(), {});
  // By now this process has a higher limit, so a child that merely inherited it would print a
  // larger number. A failed read ends here too, as its text is not "256\n".
  if (output.text != "256\n") return std::fprintf(stderr, "the child saw %s\n", output.text.c_str()), 6;
  return 0;
}

TEST(ChildProcess, ChildrenGetTheDescriptorLimitThisProcessStartedWith) {
  // This style runs the test binary anew for the statement, so the lowered limit and the recorded
  // start limit do not touch the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(child_gets_the_start_limit()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plovern_lib::platform
