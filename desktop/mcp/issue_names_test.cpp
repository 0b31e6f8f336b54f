// An issue named by its number in one call and by its id in another is one
// issue to its writers: two changes of it, the tools' and the window's, wait
// for each other however each names it, and both stand. Against a cloud that
// keeps the issue at both names and can hold a save of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/commands/test_calls.h"
#include "desktop/mcp/kept_item_test_support.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/shell/managed_state.h"
#include "testing/eventually.h"

namespace plovern_lib::testing::issue_names {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Reply;

constexpr const char* by_number = "/v1/orgs/o1/issues/42";
constexpr const char* by_id = "/v1/orgs/o1/issues/i1";

Json kept_issue() {
  return Json::parse(
      R"({"id":"i1","number":42,"title":"T","description":"one two","status":"todo","priority":"none",)"
      R"("labels":[],"ideas":[],"subIssues":{"done":0,"total":0},"createdBy":"u1","createdAt":1,"updatedAt":2})");
}

// One change of the issue: a tool's arguments, or the window's update_issue.
struct Change {
  bool window = false;
  const char* tool = "";
  std::string args;
};
Change edit(const char* issue, const char* old_text, const char* new_text) {
  return {false, "edit_issue",
          std::string(R"({"issue":")") + issue + R"(","edits":[{"old":")" + old_text + R"(","new":")" +
              new_text + R"("}]})"};
}
Change title(const char* issue, const char* to) {
  return {false, "update_issue",
          std::string(R"({"issue":")") + issue + R"(","change":{"title":")" + to + R"("}})"};
}
Change window_description(const char* key, const char* to) {
  return {true, "update_issue", Json{{"key", key}, {"change", {{"description", to}}}}.dump()};
}

struct Pair {
  const char* name;
  Change first, second;
  // What the issue holds once the first is stored and then the second, and
  // once the second and then the first (both sent at once, either goes first).
  std::string first_then_second, second_then_first;
};

const Pair pairs[] = {
    {"EditByNumberEditById", edit("42", "one", "ONE"), edit("i1", "two", "TWO"), R"("description":"ONE TWO")",
     R"("description":"ONE TWO")"},
    {"EditByIdEditByNumber", edit("i1", "one", "ONE"), edit("42", "two", "TWO"), R"("description":"ONE TWO")",
     R"("description":"ONE TWO")"},
    {"TitleByNumberTitleById", title("42", "A"), title("i1", "B"), R"("title":"B")", R"("title":"A")"},
    {"TitleByIdTitleByNumber", title("i1", "A"), title("42", "B"), R"("title":"B")", R"("title":"A")"},
    {"WindowByIdEditByNumber", window_description("i1", "one two three"), edit("42", "two", "TWO"),
     R"("description":"one TWO three")", R"("description":"one two three")"},
    {"WindowByNumberEditById", window_description("42", "one two three"), edit("i1", "two", "TWO"),
     R"("description":"one TWO three")", R"("description":"one two three")"},
    {"EditByNumberWindowById", edit("42", "two", "TWO"), window_description("i1", "one two three"),
     R"("description":"one two three")", R"("description":"one TWO three")"},
    {"EditByIdWindowByNumber", edit("i1", "two", "TWO"), window_description("42", "one two three"),
     R"("description":"one two three")", R"("description":"one TWO three")"},
};

enum class Timing { together, first_save_held, first_cancelled_while_its_save_is_held };

struct Case {
  Pair pair;
  Timing timing;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.pair.name;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const auto& pair : pairs)
    for (auto timing :
         {Timing::together, Timing::first_save_held, Timing::first_cancelled_while_its_save_is_held})
      // The window's commands have no cancel.
      if (!(pair.first.window && timing == Timing::first_cancelled_while_its_save_is_held))
        out.push_back({pair, timing});
  return out;
}

class IssueNames : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    managed.manage(state);
    kept.serve(server, by_number);
    kept.serve(server, by_id);
  }
  std::string run(const Change& change, std::stop_token stop = {}) {
    if (!change.window) return ask(change.tool, change.args, stop);
    return shown(call_command(managed, change.tool, Json::parse(change.args), patient_wait));
  }
  std::size_t saves_seen() {
    std::size_t n = 0;
    for (const auto& what : kept.seen()) n += what.starts_with("PUT ");
    return n;
  }
  std::size_t sent(const char* method, const char* path) const { return server.count(method, path); }

  ManagedState managed;
  KeptItem kept{kept_issue(), merged};
};

class TwoChangesOfOneIssue : public IssueNames, public ::testing::WithParamInterface<Case> {};

// Both answer success and both stand, one on top of the other: the saves
// never overlap, and a change that reads the issue reads it once the save
// before it has ended (a number's one read to find its id aside).
TEST_P(TwoChangesOfOneIssue, BothStand) {
  const Case& c = GetParam();
  const Pair& p = c.pair;
  std::stop_source stop;
  std::string first_answer, second_answer;
  if (c.timing == Timing::together) {
    // Each read and save takes a while, so two changes that do not wait for
    // each other overlap.
    kept.take_each(50ms);
    Running first([&] { return run(p.first); });
    Running second([&] { return run(p.second); });
    first_answer = first.answer();
    second_answer = second.answer();
  } else {
    kept.hold_next_save();
    Running first([&] { return run(p.first, stop.get_token()); });
    ASSERT_TRUE(eventually([&] { return saves_seen() == 1; }));
    if (c.timing == Timing::first_cancelled_while_its_save_is_held) stop.request_stop();
    Running second([&] { return run(p.second); });
    EXPECT_TRUE(eventually([&] { return state->edits.waiting() == 1 || second.ended(); }));
    kept.release_save();
    second_answer = second.answer();
    first_answer = first.answer();
  }
  if (c.timing != Timing::first_cancelled_while_its_save_is_held) {
    EXPECT_FALSE(first_answer.starts_with("error")) << first_answer;
  }
  EXPECT_FALSE(second_answer.starts_with("error")) << second_answer;

  ASSERT_TRUE(eventually([&] { return saves_seen() == 2 && kept.seen().back() == "saved"; }));
  const auto seen = kept.seen();
  std::vector<std::string> saves;
  for (const auto& what : seen)
    if (!what.starts_with("GET ")) saves.push_back(what.starts_with("PUT ") ? "PUT" : what);
  EXPECT_EQ(saves, (std::vector<std::string>{"PUT", "saved", "PUT", "saved"}))
      << ::testing::PrintToString(seen);
  const std::string now = kept.now().dump();
  if (c.timing == Timing::together) {
    EXPECT_TRUE(now.find(p.first_then_second) != std::string::npos ||
                now.find(p.second_then_first) != std::string::npos)
        << now;
  } else {
    EXPECT_NE(now.find(p.first_then_second), std::string::npos) << now;
    if (!p.second.window && std::string_view(p.second.tool) == "edit_issue") {
      // The second's read, the last before its save, came after the first save.
      const auto first_saved = std::find(seen.begin(), seen.end(), "saved");
      const auto second_save =
          std::find_if(first_saved, seen.end(), [](const std::string& s) { return s.starts_with("PUT "); });
      const auto read = std::find_if(std::make_reverse_iterator(second_save), seen.rend(),
                                     [](const std::string& s) { return s.starts_with("GET "); });
      EXPECT_TRUE(read != seen.rend() && read.base() > first_saved) << ::testing::PrintToString(seen);
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  const char* timing[] = {"Together", "FirstSaveHeld", "FirstCancelledWhileItsSaveIsHeld"};
  return std::string(info.param.pair.name) + "_" + timing[static_cast<int>(info.param.timing)];
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoChangesOfOneIssue, ::testing::ValuesIn(cases()), case_name);

// A number costs one read to find its issue's id, the first time it is
// named; an id none. The paths name the issue as the call did.
TEST_F(IssueNames, ANumberIsResolvedOnceAndTheIssueSentAsNamed) {
  Json seventh = kept_issue();
  seventh["id"] = "i7";
  seventh["number"] = 7;
  KeptItem other(seventh, merged);
  other.serve(server, "/v1/orgs/o1/issues/7");
  const std::string n = std::string("GET ") + by_number, put_n = std::string("PUT ") + by_number;
  const std::string i = std::string("GET ") + by_id, put_i = std::string("PUT ") + by_id;
  const std::string seven = "GET /v1/orgs/o1/issues/7", put_seven = "PUT /v1/orgs/o1/issues/7";
  const std::pair<Change, std::vector<std::string>> rows[] = {
      {title("42", "A"), {n, put_n}},
      {title("42", "B"), {put_n}},
      {edit("42", "one", "ONE"), {n, put_n}},
      {window_description("42", "d"), {put_n}},
      {edit("7", "one", "ONE"), {seven, seven, put_seven}},
      {edit("7", "two", "TWO"), {seven, put_seven}},
      {title("i1", "C"), {put_i}},
      {edit("i1", "d", "D"), {i, put_i}},
      {window_description("i1", "e"), {put_i}},
  };
  for (const auto& [change, requests] : rows) {
    SCOPED_TRACE(change.args);
    const auto before = server.requests().size();
    const std::string answer = run(change);
    EXPECT_FALSE(answer.starts_with("error")) << answer;
    std::vector<std::string> got;
    for (const auto& r : server.requests_since(before)) got.push_back(r.method + " " + r.target);
    EXPECT_EQ(got, requests);
  }
}

// A number that names no issue answers the not-found sentence and saves
// nothing.
TEST_F(IssueNames, ANumberOfNoIssueSavesNothing) {
  server.on("GET", "/v1/orgs/o1/issues/9", Reply::refusal(404, "none"));
  server.on("PUT", "/v1/orgs/o1/issues/9", Reply::refusal(404, "none"));
  for (const auto& change : {title("9", "A"), edit("9", "one", "ONE"), window_description("9", "d")}) {
    SCOPED_TRACE(change.args);
    EXPECT_EQ(run(change), "error: no such issue");
  }
  EXPECT_EQ(sent("PUT", "/v1/orgs/o1/issues/9"), 0u);
  EXPECT_EQ(sent("GET", "/v1/orgs/o1/issues/9"), 3u);
}

// A stop while the number is being resolved answers that nothing was
// changed, as a stop while waiting for the issue does.
TEST_F(IssueNames, AStopWhileResolvingANumberSavesNothing) {
  struct Row {
    Change change;
    const char* path;
    const char* answer;
  };
  const Row rows[] = {
      {title("43", "A"), "/v1/orgs/o1/issues/43", "error: The change was stopped before it was saved."},
      {edit("44", "one", "ONE"), "/v1/orgs/o1/issues/44", "error: Stopped before the edit could start."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change.args);
    KeptItem issue(kept_issue(), merged);
    issue.serve(server, row.path);
    issue.hold_next_read();
    std::stop_source stop;
    Running call([&] { return run(row.change, stop.get_token()); });
    ASSERT_TRUE(eventually([&] { return sent("GET", row.path) == 1; }));
    stop.request_stop();
    EXPECT_EQ(call.answer(), row.answer);
    issue.release_read();
    EXPECT_EQ(sent("PUT", row.path), 0u);
  }
}

}  // namespace
}  // namespace plovern_lib::testing::issue_names
