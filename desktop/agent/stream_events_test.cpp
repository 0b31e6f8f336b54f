/*
 * Checks how one line of a JSON stream becomes events. The tests feed text to parse_stream_line or
 * permission_refusal and compare the outcome with what is expected. A line gives either a list of
 * events, empty when it holds nothing of use, or an EngineError. Two tests are tables of input and
 * outcome, where an extra or reordered event fails as surely as a wrong field; the third reads a
 * recorded file and checks that a tool use, its result and the final answer fit together across
 * lines.
 */
#include "desktop/agent/stream_events.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/source_files.h"

namespace plovern_lib::agent {
namespace {

using plovern_core::messages::Compacted;
using Events = std::vector<StreamEvent>;

// Builds the text a refusal must turn into, with `what` as the file or tool refused. The rows
// compare it byte for byte with what the parser gives, so a change to the wording there has to be
// made here too.
const std::string refusal_sentence(std::string_view what) {
  return "Plovern can't read " + std::string(what) +
         ": it reads only your folders and the files you uploaded. To let it, add its folder under Settings "
         "→ "
         "Your folders, or upload the file there.";
}

// Rows are grouped by the kind of line. A block that can't be used is passed over on its own: of
// 7, a tool use with a numeric id and then t4, only t4 comes out. The server prefix is cut from
// our own tools alone, so mcp__plovern__list_leads becomes list_leads while mcp__other__go stays
// whole. Token counts must be written as integers that fit 32 bits: 4294967295 passes, while
// 5000000000, 150000.0, 15e4 and -1 leave the line without events.
TEST(StreamLine, Reading) {
  const struct {
    const char* name;
    // Owns its text, since some rows are put together at run time: one repeats a letter 2u << 20
    // (2,097,152) times to show the error cut to 1u << 20 (1,048,576), another nests 200 arrays to
    // go past the depth limit.
    std::string line;
    // Events{} means the line gave nothing, which is not a failure; std::unexpected holds the
    // error a result line ends in. A failure's reason is `result` if that has more than spaces,
    // then the texts of `errors` joined by "; " (["a",1,"b"] gives "a; b"), and at last a fixed
    // phrase.
    LineEvents read;
  } cases[] = {
      // Tool uses.
      {"a text block, then a tool use of ours",
       R"({"type":"assistant","message":{"content":[{"type":"text","text":"Let me look."},)"
       R"({"type":"tool_use","id":"t1","name":"mcp__plovern__list_leads","input":{"limit":5}}]}})",
       Events{ToolUse{"t1", "list_leads", Json{{"limit", 5}}}}},
      {"a built-in tool keeps its name",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t2","name":"Read","input":{}}]}})",
       Events{ToolUse{"t2", "Read", Json::object()}}},
      {"another server's tool keeps its whole name",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t3","name":"mcp__other__go"}]}})",
       Events{ToolUse{"t3", "mcp__other__go", nullptr}}},
      {"a tool use without an id",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read"}]}})", Events{}},
      {"a malformed block does not stop the next",
       R"({"type":"assistant","message":{"content":[7,{"type":"tool_use","id":1,"name":"x"},)"
       R"({"type":"tool_use","id":"t4","name":"Glob","input":[1]}]}})",
       Events{ToolUse{"t4", "Glob", Json::array({1})}}},
      {"content that is not an array", R"({"type":"assistant","message":{"content":"hello"}})", Events{}},
      // Tool results.
      {"a result's text content",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]}})",
       Events{ToolResult{"t1", "ok", false}}},
      {"an array content joins its texts",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","is_error":true,)"
       R"("content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}]}]}})",
       Events{ToolResult{"t1", "a\nb", true}}},
      {"an empty array, and is_error not a boolean",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":[],)"
       R"("is_error":"true"}]}})",
       Events{ToolResult{"t1", "", false}}},
      {"a refused permission to read",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t5","content":)"
       R"(" Claude requested permissions to read from /home/a/secret.txt, but you haven't granted it yet.\n"}]}})",
       Events{ToolResult{"t5", refusal_sentence("/home/a/secret.txt"), false}}},
      {"a refused permission to use a tool",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t6","content":)"
       R"("Claude requested permissions to use Bash, but you haven't granted it yet."}]}})",
       Events{ToolResult{"t6", refusal_sentence("Bash"), false}}},
      {"anything after the refusal's period keeps the text",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t7","content":)"
       R"("Claude requested permissions to use Bash, but you haven't granted it yet. Ask."}]}})",
       Events{ToolResult{
           "t7", "Claude requested permissions to use Bash, but you haven't granted it yet. Ask.", false}}},
      // Notes.
      {"a synthetic user message",
       R"({"type":"user","isSynthetic":true,"message":{"role":"user","content":"  Summary so far.\n"}})",
       Events{Note{"Summary so far."}}},
      {"a synthetic message of spaces", R"({"type":"user","isSynthetic":true,"message":{"content":"   "}})",
       Events{Note{""}}},
      {"a synthetic message with an array content",
       R"({"type":"user","isSynthetic":true,"message":{"content":[{"type":"tool_result","tool_use_id":"t1"}]}})",
       Events{}},
      {"isSynthetic not the boolean true reads as any user line",
       R"({"type":"user","isSynthetic":1,"message":{"content":[{"type":"tool_result","tool_use_id":"t1"}]}})",
       Events{ToolResult{"t1", "", false}}},
      // Compactions.
      {"a compaction",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":150000,"post_tokens":12000}})",
       Events{Compacted{150000, 12000}}},
      {"the most tokens there can be",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":4294967295,"post_tokens":0}})",
       Events{Compacted{4294967295u, 0}}},
      {"too many tokens",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":5000000000,"post_tokens":1}})",
       Events{}},
      {"tokens with a fraction",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":150000.0,"post_tokens":1}})",
       Events{}},
      {"tokens with an exponent",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":15e4,"post_tokens":1}})",
       Events{}},
      {"negative tokens",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":-1,"post_tokens":1}})",
       Events{}},
      {"a missing count",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":1}})", Events{}},
      {"another system line", R"({"type":"system","subtype":"init","cwd":"/tmp"})", Events{}},
      // Results.
      {"the answer, trimmed", R"({"type":"result","is_error":false,"result":"  Done.\n"})",
       Events{Answer{"Done."}}},
      {"an empty answer", R"({"type":"result","result":""})",
       std::unexpected(EngineError::unreadable("it answered nothing"))},
      {"an empty answer of a compaction", R"({"type":"result","result":"","local_command":"compact"})",
       Events{}},
      {"a failure's own reason wins",
       R"({"type":"result","is_error":true,"result":"Overloaded","errors":["x"]})",
       std::unexpected(EngineError::failed("Overloaded"))},
      {"a failure's errors", R"({"type":"result","is_error":true,"result":"  ","errors":["a",1,"b"]})",
       std::unexpected(EngineError::failed("a; b"))},
      {"a failure with no reason", R"({"type":"result","is_error":true})",
       std::unexpected(EngineError::failed("no reason given"))},
      {"errors that are not an array", R"({"type":"result","is_error":true,"errors":"a"})",
       std::unexpected(EngineError::failed("no reason given"))},
      {"errors without a text", R"({"type":"result","is_error":true,"errors":[" ",""]})",
       std::unexpected(EngineError::failed("no reason given"))},
      {"errors past the cap of standard error",
       R"({"type":"result","is_error":true,"errors":[")" + std::string(2u << 20, 'e') + R"("]})",
       std::unexpected(EngineError::failed(std::string(1u << 20, 'e')))},
      // Lines that are nothing.
      {"not JSON", "Loading...", Events{}},
      {"an empty line", "", Events{}},
      {"not an object", R"(["result"])", Events{}},
      {"a type that is not a text", R"({"type":1})", Events{}},
      {"an unknown type", R"({"type":"stream_event","event":{}})", Events{}},
      {"nested past the limit", std::string(200, '[') + std::string(200, ']'), Events{}},
  };
  // EXPECT, unlike ASSERT, lets the other rows run after one fails; the name tells which it was.
  for (const auto& c : cases) EXPECT_EQ(parse_stream_line(c.line), c.read) << c.name;
}

// A text is rewritten when it has both the fixed opening and the fixed ending. What stands between
// them, less a leading "read from " or "write ", goes into the sentence: "write /tmp/x" gives
// /tmp/x, and Bash, with no such words before it, is taken as it is. A text that doesn't fit comes
// back unchanged, spaces included.
TEST(StreamLine, PermissionRefusalNeedsTheWholeForm) {
  const struct {
    std::string content, becomes;
  } cases[] = {
      {"Claude requested permissions to read from a, but you haven't granted it yet.", refusal_sentence("a")},
      {"Claude requested permissions to write /tmp/x, but you haven't granted it yet.",
       refusal_sentence("/tmp/x")},
      {"Claude requested permissions to Bash, but you haven't granted it yet.", refusal_sentence("Bash")},
      // The two ends overlapping leave no middle.
      {"Claude requested permissions to , but you haven't granted it yet.", refusal_sentence("")},
      {"  untouched  ", "  untouched  "},
      {"Claude requested permissions to read from a", "Claude requested permissions to read from a"},
  };
  // The input serves as the label, as these rows have no name.
  for (const auto& c : cases) EXPECT_EQ(permission_refusal(c.content), c.becomes) << c.content;
}

// Lines recorded from a real run keep reading as they did.
TEST(StreamLine, RecordedRun) {
  std::ifstream in(plovern_testing::desktop_source_file("agent/testdata/question_run.jsonl"));
  // Stops here if the recording can't be opened; otherwise the loop would read nothing and only
  // the count below would hint at it.
  ASSERT_TRUE(in);
  std::vector<LineEvents> read;
  // Each line is parsed alone, and its place in `read` is its place in the file. getline takes off
  // the line break, and one at the end of the file adds no empty entry.
  for (std::string line; std::getline(in, line);) read.push_back(parse_stream_line(line));
  // Has to stop the test on a mismatch, because the checks below index up to read[5]. The second
  // and fifth lines are only counted.
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[0], Events{});
  // A LineEvents that holds an error has no list to dereference, so this comes before read[2]-> is
  // used.
  ASSERT_TRUE(read[2]);
  // front() needs an event to be there, and a count of one shows that nothing else came from the
  // line.
  ASSERT_EQ(read[2]->size(), 1u);
  // std::get throws when the event is of another kind, which fails the test as well.
  EXPECT_EQ(std::get<ToolUse>(read[2]->front()).name, "Read");
  ASSERT_TRUE(read[3]);
  // The result carries the id of the tool use it answers, which is how the two are paired across
  // lines.
  EXPECT_EQ(std::get<ToolResult>(read[3]->front()).tool_use_id, std::get<ToolUse>(read[2]->front()).id);
  ASSERT_TRUE(read[5]);
  EXPECT_EQ(std::get<Answer>(read[5]->front()).text, "Placed 2 files in 2 layers.");
}

}  // namespace
}  // namespace plovern_lib::agent
