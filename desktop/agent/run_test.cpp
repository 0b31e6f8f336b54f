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
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ClaudeRun, EveryLineGoesToTheHandlerAndStandardErrorIsTheAnswer) {
  FakeClaude claude;
  claude.script({fake::out(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":)"
                           R"("mcp__plovern__list_leads","input":{}}]}})"),
                 fake::err("warming up\n"), fake::out("Loading"),
                 fake::out(R"({"type":"result","is_error":true,"errors":["rate limited"]})"), fake::exit(1)});
  std::vector<std::pair<std::string, LineEvents>> seen;
  const Invocation run{{"-p"}, build_user_message_line("hello", {}), claude.folder(), claude.program()};
  auto ran = run_claude(run, {10s, 10s, 20s}, [&](std::string_view line, const LineEvents& events) {
    seen.emplace_back(std::string(line), events);
  });
  ASSERT_TRUE(ran) << describe_engine_error(ran.error());
  EXPECT_EQ(*ran, "warming up\n");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, (std::vector<StreamEvent>{ToolUse{"t1", "list_leads", Json::object()}}));
  EXPECT_EQ(seen[1], (std::pair<std::string, LineEvents>{"Loading", std::vector<StreamEvent>{}}));
  EXPECT_EQ(seen[2].second, std::unexpected(EngineError::failed("rate limited")));
  EXPECT_EQ(claude.records()[0]["stdin"],
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hello"}]}})"
            "\n");
}

TEST(ClaudeRun, NotInstalledWhenNothingIsFound) {
  testing::TestFolder empty;
  ScopedVariable path("PATH", empty.path().string());
  ScopedVariable home("HOME", empty.path().string());
  const Invocation run{{}, "\n", empty.path(), std::nullopt};
  auto child = spawn_claude(run, {1s, 1s, 1s});
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error(), EngineError::not_installed());
}

TEST(ClaudeRun, FoundOnPathAtEveryRun) {
  FakeClaude claude;
  claude.script({fake::out(R"({"type":"result","result":"hi"})")});
  testing::TestFolder home;
  ScopedVariable path("PATH", "/nonexistent:" + claude.folder().string());
  ScopedVariable home_variable("HOME", home.path().string());
  const Invocation run{{}, "\n", home.path(), std::nullopt};
  EXPECT_TRUE(run_claude(run, {10s, 10s, 20s}, [](std::string_view, const LineEvents&) {}));
  EXPECT_EQ(claude.records().at(0)["argv"][0], claude.program().string());
}

}  // namespace
}  // namespace plovern_lib::agent
