// The lead tools against the stand-in cloud: their published schemas against
// hand-written goldens, a call of each family with what it sends and tells,
// and the refusals that send nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "desktop/mcp/tools.h"
#include "desktop/remote/test_cards.h"
#include "desktop/state/signed_in_fixture.h"
#include "testing/source_files.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;
using testing::cards::card_json;
using testing::cards::cards_json;

// Both the stubbed routes and the expected targets are built on this prefix, so the two sides of
// each comparison stay in step.
constexpr const char* org = "/v1/orgs/o1";
constexpr const char* lead_a =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1})";

// Reads the whole file into a string before parsing. A file that cannot be opened gives an empty
// string, which is not valid JSON, so a missing golden cannot pass as an empty one.
Json golden(const std::string& name) {
  std::ifstream in(plovern_testing::desktop_source_file("mcp/testdata/" + name + ".json"));
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Fixture that stubs the lead routes on the signed-in test server and offers ask(), which folds
// the three outcomes of a tool call into one string that a table row can compare.
class LeadTools : public testing::SignedInTest {
 protected:
  // The base set-up has to come first, since the routes are added to the server it leaves ready.
  // Tests may still override a route for one request, as the add_leads test does.
  void SetUp() override {
    SignedInTest::SetUp();
    const std::string o = org;
    // Two leads, a and b, make up the whole list: list_leads with limit 1 must answer a first, and
    // count_leads must report 2 in all.
    server.on("GET", o + "/leads/all",
              Reply::json(200, std::string(R"({"leads":[)") + lead_a + R"(,{"id":"b","ownerId":"u1",)" +
                                   R"("linkedinUrl":"https://www.linkedin.com/in/b","createdAt":2}]})"));
    server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
    // A successful reply without a lead in it: find_lead is expected to answer {"lead":null}
    // rather than an error.
    server.on("GET", o + "/leads/find", Reply::json(200, R"({"other":1})"));
    server.on("GET", o + "/leads", Reply::json(200, R"({"leads":[],"total":0,"next":null})"));
    // Listing activities takes two requests: this one gives the id a.1, which the tool then posts
    // to /activities/cards to get the full card.
    server.on("GET", o + "/leads/a/activities",
              Reply::json(200, R"({"activities":[)" + testing::cards::card_activity_json("a.1") + R"(],"next":null})"));
    server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
    server.on("GET", o + "/blacklist",
              Reply::json(200, R"({"blacklisted":[{"id":"k","linkedinUrl":"https://www.linkedin.com/in/k","createdAt":4}]})"));
    server.on("POST", o + "/blacklist",
              Reply::json(200, R"({"blacklisted":[],"rejected":["x"],"removedLeads":2})"));
    // The refusal is deliberate: unblock_profile must turn this 404 into {"removed":false}, not
    // into a tool error.
    server.on("DELETE", o + "/blacklist", Reply::refusal(404, "Not there."));
    // The count differs from the single lead the assign row sends, so an answer of 3 proves that
    // it is taken from the reply and not from the arguments.
    server.on("PUT", o + "/leads/owner", Reply::json(200, R"({"assigned":3})"));
    // One reply serves all three actions. The archive row sends two ids, "a" and " a", and still
    // expects 1, the reply's n.
    for (const char* action : {"archive", "unarchive", "remove"})
      server.on("POST", o + "/leads/" + action, Reply::json(200, R"({"n":1})"));
  }
  // The structured content, "error: " and the sentence, or "rpc " and the
  // protocol error.
  std::string ask(std::string_view name, std::string_view args) {
    // The lookup goes through the full tool set, so a tool missing from the assembled tables shows
    // up as "no tool" instead of a crash.
    const Tool* tool = full_tool_set().find(name);
    if (!tool) return "no tool";
    auto out = tool->call(*state, CallArgs{Json::parse(args), ""}, {});
    // A call without a value is a protocol error, such as arguments that do not decode; a tool
    // that ran and failed comes back as a value with isError set, handled next.
    if (!out) return "rpc " + std::to_string(out.error().code) + " " + out.error().message;
    if ((*out)["isError"] == true) return "error: " + (*out)["content"][0]["text"].get<std::string>();
    return (*out)["structuredContent"].dump();
  }
};

// Each golden key is a tool name, a space and a kind. "find_lead input" is looked up as find_lead
// and compared with its input schema; a key with another ending is compared with the output
// schema.
TEST_F(LeadTools, PublishTheirSchemas) {
  const auto schemas = golden("lead_tool_schemas");
  for (const auto& [name, expected] : schemas.items()) {
    const Tool* tool = full_tool_set().find(name.substr(0, name.find(' ')));
    // Stops at a missing tool, because the comparison below dereferences it.
    ASSERT_NE(tool, nullptr) << name;
    const bool input = name.ends_with(" input");
    EXPECT_EQ(*(input ? tool->input_schema() : tool->output_schema()), expected) << name;
  }
  // The count reads the very schema the list reads.
  EXPECT_EQ(*full_tool_set().find("count_leads")->input_schema(), *full_tool_set().find("list_leads")->input_schema());
  // Blocking is undone by the same single profile argument that finds a lead, so the two schemas
  // must not drift apart.
  EXPECT_EQ(*full_tool_set().find("unblock_profile")->input_schema(),
            *full_tool_set().find("find_lead")->input_schema());
}

// The rows share one fixture and run in order. The first row loads the snapshot, so moving or
// removing it shifts those reads to a later row.
TEST_F(LeadTools, EachFamilySendsWhatItsOperationSends) {
  const std::string o = org;
  struct Row {
    const char* tool;
    const char* args;
    // The three parts are joined by spaces even when the body is empty, which is why the expected
    // GET and DELETE strings end in a space.
    std::vector<std::string> sent;  // "METHOD target body"
    std::string answer;             // a prefix of the structured content
    std::vector<std::string> told;
  };
  // Limits are clamped, not refused: 500 activities are asked for as 100, and 0 archived leads as
  // 1. "a,b" is split, so two given profiles are sent as three lines. An empty remove_leads sends
  // nothing, answers 0 and still tells the window.
  const std::vector<Row> rows = {
      {"list_leads", R"({"limit":1})", {}, R"({"leads":[{"id":"a",)", {}},
      {"count_leads", R"({"tiers":["fresh"],"importance":["high"],"limit":5})", {},
       R"({"all":2,"fresh":0,"active":{"all":0,"high":0,"medium":0,"other":0},)"
       R"("quiet":{"all":0,"high":0,"medium":0,"other":0},"dormant":0})", {}},
      {"find_lead", R"({"profile":"uk.linkedin.com/in/a b/"})",
       {"GET " + o + "/leads/find?profile=uk%2Elinkedin%2Ecom%2Fin%2Fa%20b%2F "}, R"({"lead":null})", {}},
      {"list_lead_activities", R"({"leadId":"a","limit":500})",
       {"GET " + o + "/leads/a/activities?limit=100 ", "POST " + o + "/activities/cards {\"ids\":[\"a.1\"]}"},
       R"({"activities":[{"activity":{"id":"a.1")", {}},
      {"list_archived_leads", R"({"search":"","limit":0})", {"GET " + o + "/leads?archived=true&search=&limit=1 "},
       R"({"leads":[],"total":0,"next":null})", {}},
      {"list_blocklist", "{}", {"GET " + o + "/blacklist "}, R"({"blocked":[{"id":"k",)", {}},
      {"block_profiles", R"({"profiles":["a,b","c"]})", {"POST " + o + "/blacklist {\"text\":\"a\\nb\\nc\"}"},
       R"({"blocked":[],"rejected":["x"],"removedLeads":2})", {"monitor-changed [\"leads\"]"}},
      {"unblock_profile", R"({"profile":"p"})", {"DELETE " + o + "/blacklist?profile=p "}, R"({"removed":false})",
       {"monitor-changed [\"activities\"]"}},
      {"remove_lead", R"({"lead":"a"})", {"POST " + o + "/leads/remove {\"leads\":[\"a\"]}"}, R"({"removed":true})",
       {"monitor-changed [\"leads\",\"activities\"]"}},
      {"remove_leads", R"({"leads":[]})", {}, R"({"removed":0})", {"monitor-changed [\"leads\",\"activities\"]"}},
      {"archive_leads", R"({"leads":["a"," a"]})", {"POST " + o + "/leads/archive {\"leads\":[\"a\",\" a\"]}"},
       R"({"archived":1})", {"monitor-changed [\"leads\",\"activities\"]"}},
      {"unarchive_leads", R"({"leads":["a"]})", {"POST " + o + "/leads/unarchive {\"leads\":[\"a\"]}"},
       R"({"unarchived":1})", {"monitor-changed [\"leads\",\"activities\"]"}},
      {"assign_leads", R"({"leads":["a"],"owner":"u2"})",
       {"PUT " + o + "/leads/owner {\"leads\":[\"a\"],\"owner\":\"u2\"}"}, R"({"assigned":3})",
       {"monitor-changed [\"leads\"]"}},
  };
  for (const auto& row : rows) {
    // Marks where this row's requests begin, as the server keeps those of earlier rows too.
    const auto before = server.requests().size();
    {
      // Drops what earlier rows told the window, under the lock, so the comparison below sees this
      // row's events alone.
      std::lock_guard lock(mutex);
      told.clear();
    }
    // The snapshot is read once, by the first row.
    const std::string got = ask(row.tool, row.args);
    // Only the start is compared, which lets a row name the telling part of a long answer.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.tool << ": " << got;
    std::vector<std::string> sent;
    // Leaves out the three snapshot reads, so they are not mistaken for requests of the tool
    // itself.
    for (const auto& rec : server.requests_since(before))
      if (!rec.target.ends_with("/leads/all") && !rec.target.ends_with("/candidates") && !rec.target.ends_with("/tags"))
        sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    EXPECT_EQ(sent, row.sent) << row.tool;
    EXPECT_EQ(window(), row.told) << row.tool;
  }
}

// Three replies mark the border: no leads with blocked profiles is an error, no leads with only
// rejected ones is a normal answer, and one added lead makes the call succeed although p1 was
// blocked.
TEST_F(LeadTools, AddingFailsOnlyWhenNothingCameBackAndSomethingWasBlocked) {
  const std::string o = org;
  const std::string lead = std::string(R"({"leads":[)") + lead_a + "],";
  struct Row {
    std::string answer;
    std::string got;
  };
  const std::vector<Row> rows = {
      {R"({"leads":[],"rejected":["x"],"blacklisted":["p1","p2"]})",
       "error: p1, p2 is on your blocklist, so it was not added: remove it from the blocklist first (the Chrome "
       "extension's settings)"},
      {R"({"leads":[],"rejected":["x"],"blacklisted":[]})", R"({"leads":[],"rejected":["x"],"blocked":[]})"},
      {lead + R"("rejected":[],"blacklisted":["p1"]})", R"({"leads":[{"id":"a",)"},
  };
  for (const auto& row : rows) {
    // Set anew for each row, so the same call meets a different reply every time.
    server.once("POST", o + "/leads", Reply::json(200, row.answer));
    const std::string got = ask("add_leads", R"({"profiles":["p1","p2 x"],"details":[{"profile":"p1","name":"M"}]})");
    EXPECT_TRUE(got.starts_with(row.got)) << got;
    // "p2 x" is split at the space, so two profiles become the lines p1, p2 and x. Details left
    // out are sent as null. The POST must be the last request, or this reads the wrong body.
    EXPECT_EQ(server.requests().back().body,
              R"({"text":"p1\np2\nx","details":[{"profile":"p1","name":"M","headline":null,"location":null,)"
              R"("pictureUrl":null}]})");
  }
}

// The rows cover unknown keys, null or mistyped values, missing required ones and faults inside
// details. A limit of -1 is refused here, while 0 and 500 are brought into range in the test
// above.
TEST_F(LeadTools, ArgumentsAreReadBeforeAnythingIsSent) {
  for (const auto& [tool, args] : std::vector<std::pair<const char*, const char*>>{
           {"list_leads", R"({"tier":[]})"},
           {"count_leads", R"({"owners":null})"},
           {"get_lead_profile", R"({"id":"a"})"},
           {"list_lead_activities", R"({"leadId":"a","limit":-1})"},
           {"find_lead", "{}"},
           {"add_leads", R"({"profiles":["a"],"details":[{"name":"M"}]})"},
           {"add_leads", R"({"profiles":["a"],"details":[{"profile":"a","age":3}]})"},
           {"block_profiles", R"({"profiles":"a"})"},
           {"remove_lead", R"({"leads":["a"]})"},
           {"archive_leads", R"({"leads":[1]})"},
           {"assign_leads", R"({"leads":["a"]})"},
           {"list_archived_leads", R"({"from":"x"})"},
       }) {
    const std::string got = ask(tool, args);
    EXPECT_TRUE(got.starts_with("rpc -32602 failed to deserialize parameters: ")) << tool << ": " << got;
  }
  // Checked once after all rows, so it also requires that set-up itself sends no request.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::mcp
