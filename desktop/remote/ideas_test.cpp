// The Ideas board's records as the window and the server send them: what
// reads, what is refused in whose words, and what is written back.
#include <gtest/gtest.h>

#include "desktop/cloud/paging.h"
#include "desktop/remote/ideas.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

namespace json = plovern_core::json;

// The written form of what reads, or "error: " and the reader's message.
template <class T>
std::string board_read(std::string_view text) {
  // Reading and writing back in one step shows both halves of a record's rules: which defaults
  // were filled in, and which members are written or left out.
  auto read = json::from_text<T>(text);
  // The prefix lets one column of the table hold both outcomes, since a written record starts with
  // a brace and cannot be mistaken for an error.
  if (!read) return "error: " + read.error();
  return json::to_text(*read);
}

TEST(BoardRecords, ReadAndWrittenAsTheBoardsCallsNeedThem) {
  // Each row carries a pointer to its own `board_read` instance, so records of different types can
  // share one table.
  struct Row {
    std::string (*read)(std::string_view);
    const char* text;
    const char* out;  // exactly, or a prefix ending before " at line"
  };
  // An array fills members in order, so `[]` reads as a filter, whose members all have defaults,
  // but not as a `NewIdea`, which needs `body`. A null `groupId` counts as the default while a
  // null `tagIds` is refused. In an `IdeaChange` null means not given and is dropped, whereas ""
  // and [] are real values and are kept, which is how clearing differs from leaving alone. Unknown
  // members are refused, except by the open `Tags`, which skips them.
  const Row rows[] = {
      {&board_read<cloud::IdeaFilter>, "{}", R"({"group":null,"tag":null,"search":null})"},
      {&board_read<cloud::IdeaFilter>, R"({"search":null,"group":"g1"})", R"({"group":"g1","tag":null,"search":null})"},
      {&board_read<cloud::IdeaFilter>, R"(["g1",null,"s"])", R"({"group":"g1","tag":null,"search":"s"})"},
      {&board_read<cloud::IdeaFilter>, "[]", R"({"group":null,"tag":null,"search":null})"},
      {&board_read<cloud::IdeaFilter>, R"(["g","t","s","x"])", "error: trailing characters"},
      {&board_read<cloud::IdeaFilter>, R"({"groupId":"g1"})", "error: unknown field `groupId`, expected one of `group`, `tag`, `search`"},
      {&board_read<cloud::IdeaFilter>, R"({"tag":"a","tag":"b"})", "error: duplicate field `tag`"},
      {&board_read<cloud::IdeaFilter>, "true", "error: invalid type: boolean `true`, expected struct IdeaFilter"},
      {&board_read<remote::ideas::NewIdea>, R"({"body":"B"})", R"({"body":"B","groupId":null,"tagIds":[],"refIds":[]})"},
      {&board_read<remote::ideas::NewIdea>, R"(["B",null,["t1"]])", R"({"body":"B","groupId":null,"tagIds":["t1"],"refIds":[]})"},
      {&board_read<remote::ideas::NewIdea>, R"({"body":"B","groupId":null})", R"({"body":"B","groupId":null,"tagIds":[],"refIds":[]})"},
      {&board_read<remote::ideas::NewIdea>, "[]", "error: invalid length 0, expected struct NewIdea with 4 elements"},
      {&board_read<remote::ideas::NewIdea>, R"(["B",null,[],[],1])", "error: trailing characters"},
      {&board_read<remote::ideas::NewIdea>, R"({"groupId":"g"})", "error: missing field `body`"},
      {&board_read<remote::ideas::NewIdea>, R"({"body":"B","tagIds":null})", "error: invalid type: null, expected a sequence"},
      {&board_read<remote::ideas::NewIdea>, R"({"body":"B","refIds":null})", "error: invalid type: null, expected a sequence"},
      {&board_read<remote::ideas::NewIdea>, "null", "error: invalid type: null, expected struct NewIdea"},
      {&board_read<remote::ideas::IdeaChange>, "{}", "{}"},
      {&board_read<remote::ideas::IdeaChange>, R"({"tagIds":[]})", R"({"tagIds":[]})"},
      {&board_read<remote::ideas::IdeaChange>, R"({"body":null,"tagIds":null,"refIds":["r1"]})", R"({"refIds":["r1"]})"},
      {&board_read<remote::ideas::IdeaChange>, R"(["B"])", R"({"body":"B"})"},
      {&board_read<remote::ideas::IdeaChange>, R"({"body":"","refIds":[]})", R"({"body":"","refIds":[]})"},
      {&board_read<remote::ideas::IdeaChange>, R"({"groupId":"g2"})", "error: unknown field `groupId`, expected one of `body`, `tagIds`, `refIds`"},
      {&board_read<remote::ideas::IdeaChange>, R"("x")", "error: invalid type: string \"x\", expected struct IdeaChange"},
      {&board_read<remote::ideas::Tags>, R"({"tags":[],"more":true})", R"({"tags":[]})"},
      {&board_read<remote::ideas::Tags>, "{}", "error: missing field `tags`"},
  };
  // The check is an EXPECT, so one failing row is reported with its input and the rest still run.
  for (const auto& row : rows) {
    const auto got = row.read(row.text);
    // Error messages are cut before their position. Where " at line" does not occur, `find` gives
    // `npos` and `substr` keeps the whole text, so written records are compared in full.
    EXPECT_EQ(got.substr(0, got.find(" at line")), row.out) << row.text;
  }
}

// Replies nest only as deep as the reader allows: a page of threads deeper
// than that fails to read, it does not run the stack out.
TEST(BoardRecords, CommentPagesReadToTheDepthLimit) {
  // Each level adds an object and its `replies` array, inside the page's own object and `comments`
  // array, so n levels make 2n + 2 nested containers: 62 for 30 levels and 202 for 100.
  const auto nested = [](int levels) {
    std::string text = R"({"comments":[)";
    for (int i = 0; i < levels; ++i)
      text += R"({"id":"c","ideaId":"i","body":"b","createdBy":"u","createdAt":1,"updatedAt":1,"replies":[)";
    // Closes each level's array and object. The innermost `replies` stays empty, so the text is
    // well formed and depth is the only reason left to refuse it.
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
  };
  auto shallow = json::from_text<plovern_core::ideas::IdeaCommentPage>(nested(30));
  // Must stop the test here, as the next line dereferences the page.
  ASSERT_TRUE(shallow) << shallow.error();
  // Looks two levels down to see that replies were really read into the tree, not merely skipped
  // over.
  EXPECT_EQ(shallow->comments.at(0).replies.at(0).replies.size(), 1u);
  auto deep = json::from_text<plovern_core::ideas::IdeaCommentPage>(nested(100));
  // `error()` may be called only on a failed read, so this has to be an ASSERT too.
  ASSERT_FALSE(deep);
  // Only the start of the message is compared, leaving the reader free to add the position after
  // it.
  EXPECT_TRUE(deep.error().starts_with("recursion limit exceeded")) << deep.error();
}

}  // namespace
}  // namespace plovern_lib::testing
