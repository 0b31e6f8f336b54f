/*
 * Runs spawn_claude and run_claude against a scripted fake program, then checks the returned
 * value, the lines the handler saw and the fake's own records of its arguments, standard input and
 * process id. A script is set before its run and the records are read after it. The tests that
 * leave the program to be searched for redirect PATH and HOME, and the others pass the fake's path
 * directly.
 */
#include "desktop/agent/run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/agent/launch.h"
#include "testing/test_folder.h"
#include "testing/fake_claude.h"

namespace plovern_lib::agent {
namespace {

using namespace std::chrono_literals;
using plovern_testing::FakeClaude;
namespace fake = plovern_testing::fake;

// Sets an environment variable for one test, and puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may overwrite or free the storage that getenv points into.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Held as a pointer and used again in the destructor, so the name must outlive this object;
  // string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ClaudeRun, EveryLineGoesToTheHandlerAndStandardErrorIsTheAnswer) {
  FakeClaude claude;
  // Three output lines cover a tool call, text that is not JSON and an error result, with standard
  // error written in between and a failing exit status at the end.
  claude.script({fake::out(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":)"
                           R"("mcp__plovern__list_leads","input":{}}]}})"),
                 fake::err("warming up\n"), fake::out("Loading"),
                 fake::out(R"({"type":"result","is_error":true,"errors":["rate limited"]})"), fake::exit(1)});
  std::vector<std::pair<std::string, LineEvents>> seen;
  const Invocation run{{"-p"}, build_user_message_line("hello", {}), claude.folder(), claude.program()};
  auto ran = run_claude(run, {10s, 10s, 20s}, [&](std::string_view line, const LineEvents& events) {
    // The line is copied because the view points into a string that run_claude drops after each
    // turn of its loop.
    seen.emplace_back(std::string(line), events);
  });
  // Neither the error result nor exit status 1 fails the run itself: the first reaches the handler
  // as a LineEvents failure, and the second is not looked at.
  ASSERT_TRUE(ran) << describe_engine_error(ran.error());
  EXPECT_EQ(*ran, "warming up\n");
  ASSERT_EQ(seen.size(), 3u);
  // The script names the tool with its "mcp__plovern__" prefix, and the event carries it without.
  EXPECT_EQ(seen[0].second, (std::vector<StreamEvent>{ToolUse{"t1", "list_leads", Json::object()}}));
  EXPECT_EQ(seen[1], (std::pair<std::string, LineEvents>{"Loading", std::vector<StreamEvent>{}}));
  EXPECT_EQ(seen[2].second, std::unexpected(EngineError::failed("rate limited")));
  EXPECT_EQ(claude.records()[0]["stdin"],
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hello"}]}})"
            "\n");
}

// Children that do not behave: each run ends with its failure or answer
// (the process staying small: the caps, not memory, end the floods), and no
// process of the run is left.
TEST(ClaudeRun, HostileChildren) {
  const std::string answer = fake::out(R"({"type":"result","result":"done"})");
  // With its newline such a line counts as 65,537 bytes, so 1,023 of them stay under the
  // 67,108,864 cap and the 1,024th passes it.
  const std::string wide(65536, 'w');
  const struct {
    const char* name;
    std::vector<std::string> script;
    std::expected<std::string, EngineError> outcome;
    bool grandchild = false;
    // Long defaults let the size caps end the floods before time does; the hanging cases shorten
    // the first two limits to 500ms and keep the total long, so the expected failure is
    // went_quiet.
    RunLimits limits = {60s, 60s, 120s};
  } cases[] = {
      {"one line without end",
       {fake::endless_raw("x")},
       std::unexpected(EngineError::could_not_start("a line of its output is longer than 16777216 bytes"))},
      {"lines without end",
       {fake::endless(wide)},
       std::unexpected(EngineError::could_not_start(
           "its output is longer than 67108864 bytes, the most one run may write"))},
      {"never exits",
       {fake::hang},
       std::unexpected(EngineError::timed_out(LimitKind::went_quiet, 500ms)),
       false,
       {500ms, 500ms, 120s}},
      {"ignores SIGTERM",
       {fake::ignore_term, fake::hang},
       std::unexpected(EngineError::timed_out(LimitKind::went_quiet, 500ms)),
       false,
       {500ms, 500ms, 120s}},
      {"a setsid grandchild keeps standard output", {fake::setsid_grandchild, answer}, "", true},
      {"a grandchild in its group keeps standard output", {fake::grandchild, answer}, "", true},
  };
  for (const auto& c : cases) {
    FakeClaude claude;
    claude.script(c.script);
    const Invocation run{{"-p"}, "\n", claude.folder(), claude.program()};
    std::size_t lines = 0;
    auto ran = run_claude(run, c.limits, [&](std::string_view, const LineEvents&) { ++lines; });
    // Compares value or error in one step; the grandchild cases expect success with an empty
    // standard error.
    EXPECT_EQ(ran, c.outcome) << c.name << ": " << (ran ? *ran : describe_engine_error(ran.error()));
    const auto records = claude.records();
    // Must hold before records[0] is read below; it also shows that the fake ran once.
    ASSERT_EQ(records.size(), 1u) << c.name;
    EXPECT_TRUE(plovern_testing::process_ends(records[0]["pid"].get<pid_t>())) << c.name;
    // The answer line must have arrived although another process still held standard output, and
    // that process must be gone as well, even the one that moved to its own session with setsid.
    if (c.grandchild) {
      EXPECT_EQ(lines, 1u) << c.name;
      ASSERT_TRUE(claude.grandchild()) << c.name;
      EXPECT_TRUE(plovern_testing::process_ends(*claude.grandchild())) << c.name;
    }
  }
}

TEST(ClaudeRun, NotInstalledWhenNothingIsFound) {
  testing::TestFolder empty;
  // Both variables point at an empty folder, so a copy installed on the test machine is not found
  // through them.
  ScopedVariable path("PATH", empty.path().string());
  ScopedVariable home("HOME", empty.path().string());
  const Invocation run{{}, "\n", empty.path(), std::nullopt};
  // spawn_claude is enough here, because it looks for the program before it does anything else.
  auto child = spawn_claude(run, {1s, 1s, 1s});
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error(), EngineError::not_installed());
}

TEST(ClaudeRun, FoundOnPathAtEveryRun) {
  FakeClaude claude;
  claude.script({fake::out(R"({"type":"result","result":"hi"})")});
  testing::TestFolder home;
  // The missing first entry makes the search go on to the second one.
  ScopedVariable path("PATH", "/nonexistent:" + claude.folder().string());
  ScopedVariable home_variable("HOME", home.path().string());
  const Invocation run{{}, "\n", home.path(), std::nullopt};
  EXPECT_TRUE(run_claude(run, {10s, 10s, 20s}, [](std::string_view, const LineEvents&) {}));
  EXPECT_EQ(claude.records().at(0)["argv"][0], claude.program().string());
}

}  // namespace
}  // namespace plovern_lib::agent
