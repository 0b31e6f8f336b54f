// What each tool of the feed, proposal, note and tag areas tells the window
// after its server answered: the kinds, once per call, and nothing for a
// read or a failure.
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;
using testing::cards::acted_json;

constexpr const char* tag =
    R"({"id":"t1","name":"Job post","description":"d","priority":null,"createdAt":1})";
constexpr const char* note_json = R"({"id":"n1","leadId":"l1","text":"x","createdAt":7})";

// Adds nothing to the shared fixture; the name only groups the test.
class ChangesTold : public testing::ToolTest {};

// Runs every row in turn through one fixture, so what the window was told and what the server
// received pile up from row to row. Each row therefore compares against counts taken just before
// its own call.
TEST_F(ChangesTold, KindsPerTool) {
  // The one tag as a list, which answers both set_priority_tags and list_tags.
  const std::string tags = std::string(R"({"tags":[)") + tag + "]}";
  // One call with the single request it should end in, the server's answer to that request, and
  // what the window should then hear.
  struct Case {
    const char* tool;
    std::string args;
    const char* method;
    const char* path;
    Reply reply;
    // The JSON list of kinds exactly as it follows the event's name, so spacing and order count.
    // It is read through the pointer below and must not be null.
    const char* told;  // empty: nothing
  };
  // A refusal can tell too, depending on tool and status: remove_tag answered 404 tells leads and
  // retry_proposal answered 409 tells proposals, while retry_proposal answered 500 and
  // suggest_proposal answered 409 tell nothing. The same tool stands in both groups to pin that
  // line.
  const Case cases[] = {
      {"add_tag", R"({"name":"n","description":"d"})", "POST", "/tags", Reply::json(201, tag), R"(["tags"])"},
      {"update_tag", R"({"tagId":"t1","name":"n","description":"d"})", "PUT", "/tags/t1",
       Reply::json(200, tag), R"(["tags"])"},
      {"remove_tag", R"({"tagId":"t1"})", "DELETE", "/tags/t1", Reply::json(204, ""), R"(["leads"])"},
      {"remove_tag", R"({"tagId":"t2"})", "DELETE", "/tags/t2", Reply::refusal(404, "No tag."),
       R"(["leads"])"},
      {"set_priority_tags", R"({"tagIds":[]})", "PUT", "/tags/priority", Reply::json(200, tags),
       R"(["leads"])"},
      {"set_activity_importance", R"({"activityId":"a1","importance":"low"})", "PUT",
       "/activities/a1/importance", Reply::json(200, acted_json("a1")), R"(["activities"])"},
      {"set_activity_tags", R"({"activityId":"a1","tags":[]})", "PUT", "/activities/a1/tags",
       Reply::json(200, acted_json("a1")), R"(["activities"])"},
      {"set_importance_levels", "{}", "PUT", "/settings", Reply::json(200, testing::org_settings_json),
       R"(["settings"])"},
      {"add_lead_note", R"({"leadId":"l1","text":"x"})", "POST", "/leads/l1/notes", Reply::json(201, note_json),
       R"(["leads"])"},
      {"update_lead_note", R"({"noteId":"n1","text":"x"})", "PUT", "/notes/n1", Reply::json(200, note_json),
       R"(["leads"])"},
      {"remove_lead_note", R"({"noteId":"n1"})", "DELETE", "/notes/n1", Reply::refusal(404, "Gone."),
       R"(["leads"])"},
      {"retry_proposal", R"({"proposalId":"p1"})", "POST", "/proposals/p1/retry", Reply::refusal(409, "No."),
       R"(["proposals"])"},
      {"revise_proposal",
       R"({"proposalId":"p1","choices":[{"text":"a","reason":""},{"text":"b","reason":""},{"text":"c","reason":""}],"pick":1})",
       "PUT", "/proposals/p1/choices", Reply::json(200, testing::proposal_json), R"(["proposals"])"},
      {"suggest_proposal",
       R"({"proposalId":"p1","suggestion":{"reaction":"like","action":"none","reason":"r"}})", "PUT",
       "/proposals/p1/suggestion", Reply::json(200, testing::proposal_json), R"(["proposals"])"},
      // Failures and reads tell nothing.
      {"add_tag", R"({"name":"n","description":"d"})", "POST", "/tags", Reply::refusal(409, "Taken."), ""},
      {"set_activity_importance", R"({"activityId":"a2","importance":"low"})", "PUT",
       "/activities/a2/importance", Reply::refusal(404, "No activity."), ""},
      {"suggest_proposal",
       R"({"proposalId":"p1","suggestion":{"reaction":"like","action":"none","reason":"r"}})", "PUT",
       "/proposals/p1/suggestion", Reply::refusal(409, "A reply."), ""},
      {"retry_proposal", R"({"proposalId":"p1"})", "POST", "/proposals/p1/retry",
       Reply::refusal(500, "Down."), ""},
      {"list_tags", "{}", "GET", "/tags", Reply::json(200, tags), ""},
      {"get_lead_notes", R"({"leadId":"l1"})", "GET", "/leads/l1/notes", Reply::json(200, R"({"notes":[]})"),
       ""},
      {"get_activity_item", R"({"activityId":"a1"})", "GET", "/activities/a1/raw", Reply::json(200, "{}"),
       ""},
      {"get_proposal_transcript", R"({"proposalId":"p1"})", "GET", "/proposals/p1/transcript",
       Reply::refusal(404, "None."), ""},
  };
  // A standing answer for the tag list, beside the single answer each row adds for its own
  // request.
  server.on("GET", "/v1/orgs/o1/tags", Reply::json(200, tags));
  for (const auto& c : cases) {
    server.once(c.method, std::string("/v1/orgs/o1") + c.path, c.reply);
    // Taken before the call: after the first row this is 1, and the second row must bring it to 2.
    const auto before = window().size();
    const auto sent_before = count_sent();
    ask(c.tool, c.args);
    // Without this, a call refused before it sent anything would pass the rows that expect
    // silence. It also ensures there is a last request to look at below.
    ASSERT_GT(count_sent(), sent_before) << c.tool;
    // Only the last request is compared, so a tool may read something else first.
    EXPECT_EQ(server.requests().back().target, std::string("/v1/orgs/o1") + c.path) << c.tool;
    const auto told = window();
    // Tests the first character: an empty string starts with its terminator, which is false.
    if (*c.told) {
      // Exactly one more event, so a tool that tells twice fails. The test stops here on a
      // mismatch, since the last event would then be missing or some other row's.
      ASSERT_EQ(told.size(), before + 1) << c.tool << " " << c.args;
      EXPECT_EQ(told.back(), std::string("monitor-changed ") + c.told) << c.tool;
    } else {
      EXPECT_EQ(told.size(), before) << c.tool << " " << c.args;
    }
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
