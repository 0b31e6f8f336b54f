// The working org changes while a writer of an item is under way (its read
// held by the cloud, the number of its issue being resolved, or its wait for
// the item's key): everything it sends from then on still goes to the org it
// began in, and the other org's item, which has the same name there, is
// left as it was. A tool call and the window's command alike.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/account.h"
#include "desktop/commands/test_calls.h"
#include "desktop/mcp/kept_item_test_support.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/remote/content_test_data.h"
#include "desktop/remote/test_work_items.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/test_board.h"
#include "testing/eventually.h"

namespace plovern_lib::testing::org_switch {
namespace {

constexpr std::string_view o1 = "/v1/orgs/o1", o2 = "/v1/orgs/o2";

// What the writer waits on when the org changes.
enum class During {
  its_read,       // the edit's own read of the item, held by the cloud
  the_resolving,  // the one read that finds the id of an issue's number
  the_key,        // another edit of the item holds its key, its save held
};

// An item as both orgs keep it.
struct Item {
  const char* path;   // after the org's
  const char* field;  // the text the writers change
  std::function<Json()> make;
  // The edit by its id that holds the item's key in the `the_key` rows.
  const char* holder_tool;
  std::string holder_args;
};

struct Writer {
  const char* name;
  Item item;
  bool window;
  const char* call;  // a tool, or the window's command
  std::string args;
  During during;
  // What the item holds in o1 once it is stored: a JSON text, at the item's
  // own field unless `field` names another.
  const char* stored;
  const char* field = nullptr;
  // A tool call made first (a number's id learnt), or none.
  const char* first_tool = nullptr;
  std::string first_args = {};
};
void PrintTo(const Writer& w, std::ostream* os) {
  *os << w.name;
}

Json issue_item() {
  return Json::parse(
      R"({"id":"i1","number":42,"title":"T","status":"todo","priority":"none","labels":[],"ideas":[],)"
      R"("subIssues":{"done":0,"total":0},"createdBy":"u1","createdAt":1,"updatedAt":2})");
}

std::string edits_of(const std::string& head) {
  return "{" + head + R"(,"edits":[{"old":"one","new":"ONE"}]})";
}

const Item idea{"/ideas/i1", "body", [] { return Json::parse(board::served_idea); }, "edit_idea",
                edits_of(R"("id":"i1")")};
const Item issue{"/issues/42", "description", issue_item, "edit_issue", edits_of(R"("issue":"i1")")};
const Item issue_by_id{"/issues/i1", "description", issue_item, "edit_issue", edits_of(R"("issue":"i1")")};
const Item project{"/projects/j1", "description", [] { return Json::parse(work_items::served_project); },
                   "edit_project", edits_of(R"("id":"j1")")};
const Item publication{"/publications/p1", "content",
                       [] { return Json::parse(content::publication_json("p1")); }, "edit_publication",
                       edits_of(R"("publicationId":"p1","part":"content")")};

const std::vector<Writer> writers = {
    {"EditIssueByNumberItsReadHeld", issue, false, "edit_issue", edits_of(R"("issue":"42")"),
     During::its_read, R"("ONE two of o1")", nullptr, "get_issue", R"({"issue":"42"})"},
    {"EditIssueByNumberWhileResolving", issue, false, "edit_issue", edits_of(R"("issue":"42")"),
     During::the_resolving, R"("ONE two of o1")"},
    {"UpdateIssueByNumberWhileResolving", issue, false, "update_issue",
     R"({"issue":"42","change":{"title":"new of o1"}})", During::the_resolving, R"("new of o1")", "title"},
    {"WindowUpdateIssueByNumberWhileResolving", issue, true, "update_issue",
     R"({"key":"42","change":{"description":"new of o1"}})", During::the_resolving, R"("new of o1")"},
    {"UpdateIssueWaitingForItsKey", issue_by_id, false, "update_issue",
     R"({"issue":"i1","change":{"title":"new of o1"}})", During::the_key, R"("new of o1")", "title"},
    {"WindowUpdateIssueWaitingForItsKey", issue_by_id, true, "update_issue",
     R"({"key":"i1","change":{"description":"new of o1"}})", During::the_key, R"("new of o1")"},
    {"EditIdeaItsReadHeld", idea, false, "edit_idea", edits_of(R"("id":"i1")"), During::its_read,
     R"("ONE two of o1")"},
    {"UpdateIdeaWaitingForItsKey", idea, false, "update_idea", R"({"id":"i1","tagIds":["t1"]})",
     During::the_key, R"(["t1"])", "tagIds"},
    {"WindowUpdateIdeaWaitingForItsKey", idea, true, "update_idea",
     R"({"id":"i1","change":{"body":"new of o1"}})", During::the_key, R"("new of o1")"},
    {"EditProjectItsReadHeld", project, false, "edit_project", edits_of(R"("id":"j1")"), During::its_read,
     R"("ONE two of o1")"},
    {"WindowUpdateProjectWaitingForItsKey", project, true, "update_project",
     R"({"id":"j1","change":{"description":"new of o1"}})", During::the_key, R"("new of o1")"},
    {"EditPublicationItsReadHeld", publication, false, "edit_publication",
     edits_of(R"("publicationId":"p1","part":"content")"), During::its_read, R"("ONE two of o1")"},
    {"WindowUpdatePublicationWaitingForItsKey", publication, true, "update_publication",
     R"({"id":"p1","change":{"content":"new of o1"}})", During::the_key, R"("new of o1")"},
};

class WriterAcrossASwitch : public ToolTest, public ::testing::WithParamInterface<Writer> {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    managed.manage(state);
  }
  std::string run(const Writer& w) {
    if (!w.window) return ask(w.call, w.args);
    return shown(call_command(managed, w.call, Json::parse(w.args), patient_wait));
  }
  // The item as each org keeps it: the same name in both, its text telling
  // them apart.
  KeptItem& keep(std::optional<KeptItem>& kept, const Writer& w, std::string_view org, const char* text,
                 const char* id) {
    Json item = w.item.make();
    item[w.item.field] = text;
    item["id"] = id;
    kept.emplace(std::move(item), merged);
    kept->serve(server, std::string(org) + w.item.path);
    return *kept;
  }

  ManagedState managed;
};

TEST_P(WriterAcrossASwitch, SendsNothingToTheOrgSwitchedTo) {
  const Writer& w = GetParam();
  std::optional<KeptItem> first, second;
  // The by-id rows keep the id the path names; the numbered issue has an id
  // of its own in each org.
  const bool numbered = std::string_view(w.item.path) == "/issues/42";
  const std::string own_id = std::string(w.item.path).substr(std::string(w.item.path).rfind('/') + 1);
  KeptItem& in_o1 = keep(first, w, o1, "one two of o1", numbered ? "i1" : own_id.c_str());
  KeptItem& in_o2 = keep(second, w, o2, "one two of o2", numbered ? "i2" : own_id.c_str());
  const Json before_o2 = in_o2.now();
  if (w.first_tool) {
    ASSERT_FALSE(ask(w.first_tool, w.first_args).starts_with("error"));
  }

  std::optional<Running<std::string>> holder;
  if (w.during == During::the_key) {
    in_o1.hold_next_save();
    holder.emplace([&] { return ask(w.item.holder_tool, w.item.holder_args); });
    ASSERT_TRUE(eventually([&] { return server.count("PUT", std::string(o1) + w.item.path) == 1; }));
  } else {
    in_o1.hold_next_read();
  }
  const auto reads_before = server.count("GET", std::string(o1) + w.item.path);
  Running writer([&] { return run(w); });
  if (w.during == During::the_key)
    ASSERT_TRUE(eventually([&] { return state->edits.waiting() == 1 || writer.ended(); }));
  else
    ASSERT_TRUE(
        eventually([&] { return server.count("GET", std::string(o1) + w.item.path) > reads_before; }));
  ASSERT_TRUE(cloud::set_working_org(*cloud, "o2"));
  in_o1.release_all();

  const std::string answer = writer.answer();
  EXPECT_FALSE(answer.starts_with("error")) << answer;
  EXPECT_EQ(answer.find("of o2"), std::string::npos) << answer;
  if (holder) {
    EXPECT_FALSE(holder->answer().starts_with("error")) << holder->answer();
  }
  const char* field = w.field ? w.field : w.item.field;
  EXPECT_EQ(in_o1.now()[field], Json::parse(w.stored));
  EXPECT_EQ(in_o2.now(), before_o2);
  for (const auto& r : server.requests())
    EXPECT_FALSE(r.target.starts_with(o2)) << r.method << " " << r.target;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterAcrossASwitch, ::testing::ValuesIn(writers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plovern_lib::testing::org_switch
