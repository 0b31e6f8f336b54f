#pragma once

// One request as a window command and as a tool send it, checked side by
// side against the stand-in cloud: the request, the answer each side gives,
// and what the window is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/commands/test_calls.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/shell/managed_state.h"

namespace plovern_lib::testing {

// A side left empty is not asked.
struct TwoSidedRow {
  const char* command;
  Json command_args;
  std::string window;  // what the page sees
  const char* tool;
  std::string tool_args;
  std::string agent;  // the structured answer
  const char* method;
  std::string target;
  std::string body;    // exactly as sent
  std::string served;  // the answer's body
  std::vector<std::string> told;
  int status = 200;
};

class TwoSidedTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    managed.manage(state);
  }
  std::string run(const char* command, const Json& args) {
    return shown(call_command(managed, command, args.is_null() ? Json::object() : args));
  }
  // Each side of each row sends its one request and answers as written.
  void check(const std::vector<TwoSidedRow>& rows) {
    for (const auto& row : rows) {
      for (const bool window_side : {true, false}) {
        const char* name = window_side ? row.command : row.tool;
        if (!name || !*name) continue;
        SCOPED_TRACE(std::string(name) + " " + (window_side ? row.command_args.dump() : row.tool_args));
        const std::string path = row.target.substr(0, row.target.find('?'));
        server.once(row.method, path, plovern_testing::Reply::json(row.status, row.served));
        const auto before = count_sent();
        told.clear();
        EXPECT_EQ(window_side ? run(name, row.command_args) : ask(name, row.tool_args),
                  window_side ? row.window : row.agent);
        ASSERT_EQ(count_sent(), before + 1);
        const auto r = server.requests().back();
        EXPECT_EQ(r.method, row.method);
        EXPECT_EQ(r.target, row.target);
        EXPECT_EQ(r.body, row.body);
        EXPECT_EQ(window(), row.told);
      }
    }
  }
  ManagedState managed;
};

}  // namespace plovern_lib::testing
