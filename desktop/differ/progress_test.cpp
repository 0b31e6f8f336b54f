/*
 * Drives a tracker through a real sink with a recording emitter and checks both ends: the emitted
 * events as JSON text, in order, and the value left in the slot. Small builders write stream
 * events as raw JSON, so the tests run through parsing too. A second test looks only at which
 * patch keys a message's blocks give, and in what order.
 */
#include "desktop/differ/progress.h"

#include <gtest/gtest.h>

#include "desktop/differ/handle.h"
#include "json/record.h"

namespace plovern_lib::differ::progress {
namespace {

namespace json = plovern_core::json;

// Text that does not parse is reported with its content, and the test goes on with an empty value
// instead of dereferencing a missing result.
Json differ_event(std::string_view text) {
  auto value = json::from_text<Json>(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

// Doubled braces are how fmt writes single ones. The path goes in unescaped, so a backslash must
// already be doubled for JSON, as in the Windows path below.
std::string differ_read(std::string_view path) {
  return fmt::format(R"({{"type":"tool_use","id":"t","name":"Read","input":{{"file_path":"{}"}}}})", path);
}

std::string differ_assistant(std::initializer_list<std::string> blocks) {
  std::string content;
  for (const auto& block : blocks) content += (content.empty() ? "" : ",") + block;
  return R"({"type":"assistant","message":{"role":"assistant","content":[)" + content + "]}}";
}

TEST(DifferProgress, EventsAndTheSlot) {
  auto slot = std::make_shared<DiffProgressSlot>();
  std::vector<std::pair<std::string, std::string>> emitted;
  auto sink = progress_sink(
      [&](std::string_view name, Json payload) { emitted.emplace_back(std::string(name), json::dump(payload)); },
      slot);
  {
    ProgressTracker tracker("d1", 3, sink);
    EXPECT_TRUE(emitted.empty());
    tracker.set_step("Placing files 1 of 3");
    // None of these may publish: patches.rs has no slash after the folder's name, Grep and
    // lower-case read are other tools, a text block reads nothing, 7 is no path, backslashes don't
    // match "patches/", a string is no block list, a user message is not the assistant's, and the
    // last is no object.
    const std::vector<std::string> differ_quiet_events{
        differ_assistant({differ_read("/w/src/patches.rs")}),
        differ_assistant({R"({"type":"tool_use","id":"g","name":"Grep","input":{"file_path":"patches/0001.diff"}})"}),
        differ_assistant({R"({"type":"text","text":"patches/0001.diff"})"}),
        differ_assistant({R"({"type":"tool_use","id":"t","name":"Read","input":{"file_path":7}})"}),
        differ_assistant({R"({"type":"tool_use","id":"t","name":"read","input":{"file_path":"patches/0001.diff"}})"}),
        differ_assistant({differ_read(R"(C:\\w\\patches\\0001.diff)")}),
        R"({"type":"assistant","message":{"content":"patches/0001.diff"}})",
        R"({"type":"user","message":{"content":[)" + differ_read("patches/0001.diff") + "]}}",
        R"("patches/0001.diff")",
    };
    for (const auto& event : differ_quiet_events) tracker.note_patch_reads(differ_event(event));
    // Both paths give the key patches/0001.diff, so the count goes from 0 to 1 in one event. The
    // /tmp/w path after it gives that key again and publishes nothing.
    tracker.note_patch_reads(differ_event(differ_assistant({differ_read("patches/0001.diff"), differ_read("./patches/0001.diff")})));
    tracker.note_patch_reads(differ_event(differ_assistant({differ_read("/tmp/w/patches/0001.diff")})));
    tracker.set_step("Placing files 2 of 3");
    tracker.note_patch_reads(differ_event(differ_assistant({differ_read("/else/patches/0002.diff")})));
  }
  {
    // The block ends here so that the lock is released before the next sink call, which takes it
    // itself.
    std::lock_guard lock(slot->lock);
    EXPECT_EQ(slot->progress, (Progress{"d1", "Placing files 2 of 3", 2, 3}));
  }
  sink(std::nullopt);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"diff-progress", R"({"diff":"d1","step":"Placing files 1 of 3","read":0,"patches":3})"},
      {"diff-progress", R"({"diff":"d1","step":"Placing files 1 of 3","read":1,"patches":3})"},
      {"diff-progress", R"({"diff":"d1","step":"Placing files 2 of 3","read":1,"patches":3})"},
      {"diff-progress", R"({"diff":"d1","step":"Placing files 2 of 3","read":2,"patches":3})"},
      {"diff-progress", "null"},
  };
  EXPECT_EQ(emitted, expected);
  std::lock_guard lock(slot->lock);
  EXPECT_EQ(slot->progress, std::nullopt);
}

// Keys follow the blocks, not their numbers: 0009 stays before 0002. An object in place of an
// array gives none.
TEST(DifferProgress, PatchKeysInBlockOrder) {
  const Json content = differ_event(
      "[" + differ_read("a/patches/0009.diff") + "," + differ_read("x.rs") + "," + differ_read("patches/0002.diff") + "]");
  EXPECT_EQ(patch_reads(content), (std::vector<std::string>{"patches/0009.diff", "patches/0002.diff"}));
  EXPECT_TRUE(patch_reads(differ_event("{}")).empty());
}

}  // namespace
}  // namespace plovern_lib::differ::progress
