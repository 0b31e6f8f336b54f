/*
 * Feeds a Watchdog made-up stream lines with made-up times, so an hour's run is checked without
 * waiting. One test walks a table of short runs and compares the whole deadline: kind, limit and
 * offset. The other starts more calls than the set may hold.
 */
#include "desktop/agent/watchdog.h"

#include <gtest/gtest.h>

namespace plovern_lib::agent {
namespace {

using namespace std::chrono_literals;
using Deadline = Watchdog::Deadline;

const std::string use_t1 =
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Read","input":{}}]}})";
const std::string use_t2 =
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t2","name":"Read","input":{}}]}})";
const std::string result_t1 =
    R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]}})";
// Answers a call that none of the lines here start.
const std::string result_t9 =
    R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t9","content":"ok"}]}})";

TEST(Watchdog, Deadlines) {
  const RunLimits chat = chat_limits;  // the chat turn's own
  // Quiet, tool and total, in that order. Tool and total are equal, so a pending call always runs
  // into the total.
  const RunLimits question{300s, 900s, 900s};
  const struct {
    const char* name;
    RunLimits limits;
    std::vector<std::pair<std::string, std::chrono::seconds>> lines;
    // Limit and offset differ once a line has come: a line at 100 s with a quiet limit of 300 s
    // gives 400 s.
    Deadline next;
  } cases[] = {
      {"nothing yet: quiet from the start", chat, {}, {LimitKind::went_quiet, 300s, 300s}},
      {"any line starts the count again", chat, {{"not json", 100s}}, {LimitKind::went_quiet, 300s, 400s}},
      {"a pending tool call", chat, {{use_t1, 10s}}, {LimitKind::tool_hung, 900s, 910s}},
      {"a result ends it", chat, {{use_t1, 10s}, {result_t1, 20s}}, {LimitKind::went_quiet, 300s, 320s}},
      {"two uses, one result",
       chat,
       {{use_t1, 10s}, {use_t2, 20s}, {result_t1, 30s}},
       {LimitKind::tool_hung, 900s, 930s}},
      {"a result of no pending call",
       chat,
       {{use_t1, 10s}, {result_t9, 20s}},
       {LimitKind::tool_hung, 900s, 920s}},
      {"never past the total", chat, {{"{}", 3400s}}, {LimitKind::too_long, 3600s, 3600s}},
      {"a tool limit reaching the total is the total's",
       question,
       {{use_t1, 0s}},
       {LimitKind::too_long, 900s, 900s}},
      {"eleven minutes in with a call pending",
       question,
       {{use_t1, 660s}},
       {LimitKind::too_long, 900s, 900s}},
      {"a failing line counts as output",
       chat,
       {{R"({"type":"result","is_error":true})", 50s}},
       {LimitKind::went_quiet, 300s, 350s}},
  };
  // A new Watchdog for each row, so no pending call carries over.
  for (const auto& c : cases) {
    Watchdog watchdog(c.limits);
    for (const auto& [line, at] : c.lines) watchdog.saw_line(line, at);
    EXPECT_EQ(watchdog.next_deadline(), c.next) << c.name;
  }
}

TEST(Watchdog, CallsWithoutEndKeepABoundedSet) {
  Watchdog watchdog({300s, 900s, 3600s});
  // The `)"` after the c closes the raw string, not the JSON: n = 7 gives the id "c7".
  auto use = [](std::size_t n) {
    return R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"c)" + std::to_string(n) +
           R"(","name":"Read","input":{}}]}})";
  };
  // 4196 calls: c0 to c4095 are kept, and the last 100 only set the mark that some call went
  // untracked.
  for (std::size_t n = 0; n < Watchdog::max_pending + 100; ++n) watchdog.saw_line(use(n), 1s);
  EXPECT_EQ(watchdog.pending().size(), Watchdog::max_pending);
  // Every kept call answered: the ones not kept still hold the tool limit.
  for (std::size_t n = 0; n < Watchdog::max_pending; ++n)
    watchdog.saw_line(R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"c)" +
                          std::to_string(n) + R"(","content":"ok"}]}})",
                      2s);
  EXPECT_TRUE(watchdog.pending().empty());
  // 2 s + 900 s. Judged by the empty set alone, it would be went_quiet at 302 s.
  EXPECT_EQ(watchdog.next_deadline(), (Deadline{LimitKind::tool_hung, 900s, 902s}));
}

}  // namespace
}  // namespace plovern_lib::agent
