#include "desktop/writer/kept_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace plovern_lib::writer {
namespace {

// A message whose compact text and comma take `bytes` bytes: "x..." is two
// quotes and its letters.
Json sized(char letter, std::size_t bytes) {
  return Json(std::string(bytes - 3, letter));
}

// The letter of each message, "|" for the note.
std::string letters(const std::vector<Json>& messages) {
  std::string out;
  for (const auto& m : messages) {
    const auto text = m.get<std::string>();
    out += text.find("left out") != std::string::npos ? "|" : text.substr(0, 1);
  }
  return out;
}

TEST(KeptMessages, EveryMessageWhileTheyFitThenTheFirstAndTheLast) {
  struct Row {
    const char* name;
    std::vector<std::size_t> sizes;  // each message's bytes, lettered a, b, c ... in order
    std::string kept;                // their letters, "|" for the note of those left out
    std::uint64_t left_out;
  };
  // Budget 100: a head of at most 50, the tail the rest.
  const std::vector<Row> rows = {
      {"all fit", {30, 30, 40}, "abc", 0},
      {"none", {}, "", 0},
      {"one past: the head gives up its last", {30, 30, 40, 30}, "a|cd", 1},
      {"a long run keeps its last", {25, 25, 25, 25, 25, 25, 25, 25}, "ab|gh", 4},
      {"a first message past half goes to the tail", {60, 30, 30}, "|bc", 1},
      {"a last message past the budget is left out too", {30, 30, 120}, "a|", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    KeptMessages kept(100);
    for (std::size_t i = 0; i < row.sizes.size(); ++i)
      kept.add(sized(static_cast<char>('a' + i), row.sizes[i]));
    const auto out = std::move(kept).take();
    EXPECT_EQ(letters(out), row.kept);
    const auto note = std::find(out.begin(), out.end(), left_out_note(row.left_out));
    EXPECT_EQ(note != out.end(), row.left_out > 0);
  }
}

}  // namespace
}  // namespace plovern_lib::writer
