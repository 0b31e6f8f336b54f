// Tool calls through a session, its call gate and the task pool: memory that
// runs out while a call reads its arguments, runs or writes its answer is the
// call's fault, answered with its failure sentence and logged, and the
// session goes on; a large value is freed without memory; a large cloud
// answer comes whole and byte for byte.
#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/test_host.h"
#include "desktop/remote/tags.h"
#include "desktop/remote/test_cards.h"
#include "testing/failing_allocations.h"

namespace plovern_lib::mcp {

// A value whose reading and writing run out of memory.
struct Exhausting {};
struct ExhaustingArgs {
  Exhausting greedy;
};
struct ExhaustingAnswer {
  Exhausting greedy;
};
// Memory that runs out once much of an answer is written: what was written
// can then be freed only without asking for more.
struct RunsShort {};
struct LongThenShort {
  std::vector<std::string> items;
  RunsShort greedy;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
struct Codec<plovern_lib::mcp::Exhausting> {
  template <class Src>
  static void read(Src&, plovern_lib::mcp::Exhausting&, const FieldOptions&) {
    throw std::bad_alloc();
  }
  static Json write(const plovern_lib::mcp::Exhausting&, const FieldOptions&) { throw std::bad_alloc(); }
  static Json schema(SchemaGen&, const FieldOptions&) { return true; }
};
template <>
struct Codec<plovern_lib::mcp::RunsShort> {
  template <class Src>
  static void read(Src&, plovern_lib::mcp::RunsShort&, const FieldOptions&) {}
  static Json write(const plovern_lib::mcp::RunsShort&, const FieldOptions&) {
    plovern_testing::fail_allocations_from(4096);
    throw std::bad_alloc();
  }
  static Json schema(SchemaGen&, const FieldOptions&) { return true; }
};
template <>
inline constexpr auto description<plovern_lib::mcp::LongThenShort> = [] {
  using T = plovern_lib::mcp::LongThenShort;
  return record<T>("testing::LongThenShort", open, "", field("items", &T::items, required),
                   field("greedy", &T::greedy, required));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::ExhaustingArgs> = [] {
  using T = plovern_lib::mcp::ExhaustingArgs;
  return record<T>("testing::ExhaustingArgs", open, "", field("greedy", &T::greedy, required));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::ExhaustingAnswer> = [] {
  using T = plovern_lib::mcp::ExhaustingAnswer;
  return record<T>("testing::ExhaustingAnswer", open, "", field("greedy", &T::greedy, required));
}();
}  // namespace plovern_core::json

namespace plovern_lib::mcp {
namespace {

Result<Done> runs_out(AppState&, std::stop_token) {
  throw std::bad_alloc();
}
Result<Done> reads(AppState&, const ExhaustingArgs&, std::stop_token) {
  return Done{"read"};
}
Result<ExhaustingAnswer> answers(AppState&, std::stop_token) {
  return ExhaustingAnswer{};
}
Result<LongThenShort> answers_long(AppState&, std::stop_token) {
  return LongThenShort{std::vector<std::string>(20'000, "an item"), {}};
}

const Tool exhausting_rows[] = {
    runs_signed_out(tool<Done, &runs_out>("runs_out", "")),
    runs_signed_out(tool<ExhaustingArgs, Done, &reads>("reads_greedy_args", "")),
    runs_signed_out(tool<ExhaustingAnswer, &answers>("answers_greedy", "")),
    runs_signed_out(tool<LongThenShort, &answers_long>("answers_long_then_runs_short", "")),
};

using testing::PoolHost;

// The lines a session wrote, parsed.
struct Written {
  std::mutex mutex;  // guards lines
  std::vector<Json> lines;
};

// Each line answered by a session of `host`, in the order written.
std::vector<Json> answered(const std::shared_ptr<Host>& host, const std::vector<std::string>& lines) {
  auto written = std::make_shared<Written>();
  auto session = Session::make(host, [written](std::string line) {
    std::lock_guard hold(written->mutex);
    written->lines.push_back(Json::parse(line));
  });
  for (const auto& line : lines) session->handle_line(line);
  session->wait_idle();
  std::lock_guard hold(written->mutex);
  return written->lines;
}

std::string call_line(int id, std::string_view tool, std::string_view arguments = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(tool) + R"(","arguments":)" + std::string(arguments) + "}}";
}

TEST(ToolFaults, MemoryRunningOutIsTheCallsFailureSentenceAndTheSessionGoesOn) {
  ToolSet tools;
  tools.merge(exhausting_rows);
  auto host = std::make_shared<PoolHost>(plovern_lib::testing::make_test_state(nullptr), &tools);
  const auto lines =
      answered(host, {call_line(1, "runs_out"), call_line(2, "reads_greedy_args", R"({"greedy":1})"),
                      call_line(3, "answers_greedy"), call_line(4, "runs_out")});
  ASSERT_EQ(lines.size(), 4u);
  const std::string sentence = "Plovern failed unexpectedly: std::bad_alloc";
  for (const Json& line : lines) {
    const int id = line["id"];
    SCOPED_TRACE(id);
    ASSERT_TRUE(line.contains("result")) << line.dump();
    const Json& result = line["result"];
    EXPECT_EQ(result["isError"], true);
    EXPECT_EQ(result["content"][0]["text"], sentence);
    EXPECT_FALSE(result.contains("structuredContent"));
  }
  const auto errors = host->errors();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& e) { return e.starts_with("task-failed"); }),
            4)
      << ::testing::PrintToString(errors);
}

// A tree as large answers are: arrays of records of texts and numbers.
Json large_tree() {
  Json items = Json::array();
  for (int i = 0; i < 20'000; ++i)
    items.push_back(Json{{"id", "t" + std::to_string(i)}, {"tags", Json::array({"a", "b"})}, {"n", i}});
  return Json{{"items", std::move(items)}, {"total", 20'000}};
}

TEST(JsonRelease, ALargeTreeIsFreedWithNoMemoryToSpare) {
  Json tree = large_tree();
  {
    // Not a byte more: the library's own destructor would need 320 kB here.
    plovern_testing::FailingAllocations none_left(1);
    plovern_core::json::release(tree);
  }
  EXPECT_EQ(tree, Json::object());
}

TEST(JsonReleaseDeathTest, WithoutItTheLibrarysDestructorEndsTheProcessOutOfMemory) {
  // What the release spares a large answer from.
  EXPECT_DEATH(
      {
        auto tree = std::make_unique<Json>(large_tree());
        plovern_testing::fail_allocations_from(4096);
        tree.reset();
      },
      "");
}

TEST(ToolFaults, MemoryRunningOutWhileALongAnswerIsWrittenIsTheCallsFailureSentence) {
  ToolSet tools;
  tools.merge(exhausting_rows);
  auto host = std::make_shared<PoolHost>(plovern_lib::testing::make_test_state(nullptr), &tools);
  std::vector<Json> lines;
  {
    // Memory stays short (4 kB and up failing) from the moment the answer's
    // writing runs out until the call is answered.
    struct Restore {
      ~Restore() { plovern_testing::stop_failing_allocations(); }
    } restore;
    lines = answered(host, {call_line(5, "answers_long_then_runs_short")});
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["result"]["isError"], true) << lines[0].dump();
  EXPECT_EQ(lines[0]["result"]["content"][0]["text"], "Plovern failed unexpectedly: std::bad_alloc");
  // The session goes on.
  EXPECT_EQ(answered(host, {call_line(6, "runs_out")}).size(), 1u);
}

class LargeAnswer : public plovern_lib::testing::cards::DottedOrgTest {};

TEST_F(LargeAnswer, ManyTagsComeWholeAndAsTheRecordsWrite) {
  constexpr std::size_t count = 40'000;
  std::vector<models::tags::Tag> tags;
  std::string body = R"({"tags":[)";
  for (std::size_t i = 0; i < count; ++i) {
    models::tags::Tag tag{"t" + std::to_string(i), "tag \"" + std::to_string(i) + "\"",
                          "d\n" + std::to_string(i),
                          i % 3 ? std::optional<std::uint32_t>() : static_cast<std::uint32_t>(i), 1};
    body += (i ? "," : "") + remote::tags::tag_to_json(tag);
    tags.push_back(std::move(tag));
  }
  body += "]}";
  server.on("GET", std::string(plovern_lib::testing::cards::dotted_org) + "/tags",
            plovern_testing::Reply::json(200, body));
  auto host = std::make_shared<PoolHost>(state);
  const auto lines = answered(host, {call_line(7, "list_tags"), call_line(8, "list_tags")});
  ASSERT_EQ(lines.size(), 2u);
  const Json expected = Json::parse(body);
  for (const Json& line : lines) {
    const Json& result = line["result"];
    ASSERT_EQ(result["isError"], false) << line.dump().substr(0, 300);
    EXPECT_EQ(result["structuredContent"], expected);
    EXPECT_EQ(result["content"][0]["text"], plovern_core::json::dump(expected));
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
