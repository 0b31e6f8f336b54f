// The stage and tag tools against the stand-in cloud: their published
// schemas against hand-checked goldens, a call of each with what it sends and
// tells, the refusals that send nothing, and tag names resolved.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "desktop/mcp/tools.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/cases.h"
#include "testing/source_files.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

constexpr const char* tools_org = "/v1/orgs/o1";
// Has no stageRule, so get_stage_rule must fall back on its defaults.
constexpr const char* tools_settings_json =
    R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"importance":{},"mockPublora":false,"secrets":{}})";
// Differs from the default rule only in windowDays, 0 against 30, so an answer shows which of the
// two was used. It also shows that 0 days is accepted, where -1 is refused.
constexpr const char* tools_rule_json =
    R"({"warm":{"windowDays":0,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";
constexpr const char* tools_default_rule =
    R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";
// Serves as the cloud's reply and as the expected answer. Answers are compared as text, so the
// order of keys matters.
constexpr const char* tools_tag_json = R"({"id":"t1","name":"Decision maker","description":"d","createdBy":"u1","createdAt":1,"updatedAt":2})";
constexpr const char* tools_reading = R"({"leadUrl":"linkedin.com/in/a","state":"connected","source":"claude","seenAt":5})";

// Names must match the keys of the descriptions golden one for one; a new tool goes into both.
const char* const stage_tool_names[] = {"get_lead_stage",     "record_connections", "set_lead_marks",    "clear_lead_marks",
                                  "list_leads_to_connect", "get_stage_rule",  "preview_stage_rule", "set_stage_rule",
                                  "list_subject_tags",  "add_subject_tag",    "update_subject_tag", "remove_subject_tag",
                                  "tag_leads",          "tag_companies"};

// Takes the bare name: "stage_tool_schemas" reads mcp/testdata/stage_tool_schemas.json.
Json stage_golden(const std::string& name) {
  std::ifstream in(plovern_testing::desktop_source_file("mcp/testdata/" + name + ".json"));
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// A signed-in fixture whose cloud has a fixed reply for each route the tools call. A test notes
// how many requests were made, runs a tool through ask(), then compares sent_since() and the
// events told to the window.
class StageTools : public testing::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    const std::string o = tools_org;
    server.on("GET", "/v1/me", Reply::json(200, testing::ann_json));
    // The one lead is warm, which is why list_leads_to_connect answers with it and a total of 1.
    server.on("GET", o + "/leads/all",
              Reply::json(200, R"({"leads":[{"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a",)"
                               R"("createdAt":1,"stage":"warm"}]})"));
    // Empty, like the tags below: these reads of the monitor's data need a reply but are left out
    // of sent_since().
    server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
    server.on("GET", o + "/settings", Reply::json(200, tools_settings_json));
    server.on("PUT", o + "/settings", Reply::json(200, tools_settings_json));
    server.on("POST", o + "/stages/preview", Reply::json(200, R"({"counts":[{"stage":"cold","saved":3,"proposed":0}]})"));
    server.on("PUT", o + "/leads/a/marks/messaged", Reply::json(200, "{}"));
    // A 204 with no body still gives the tool an answer, as the sentence "Taken back." is its own
    // and not the cloud's.
    server.on("DELETE", o + "/leads/a/marks/converted", Reply::json(204, ""));
    server.on("GET", o + "/leads/a/stage",
              Reply::json(200, R"({"stage":"invited","reason":{"rule":"invitation-pending","since":9},"line":"l",)"
                               R"("since":1,"computedAt":2,"connections":[],"marks":[],"history":[]})"));
    server.on("POST", o + "/leads/connections", Reply::json(200, R"({"recorded":1})"));
    // The tags that names are resolved against: "Decision maker" is t1 and "Buyer" is t2. Their
    // order here is the order in which a refusal lists them.
    server.on("GET", o + "/lead-tags",
              Reply::json(200, std::string(R"({"tags":[)") + tools_tag_json +
                                   R"(,{"id":"t2","name":"Buyer","description":"d","createdBy":"u1","createdAt":1,"updatedAt":2}]})"));
    // No company tags at all, which brings out the separate wording for an org that has none.
    server.on("GET", o + "/company-tags", Reply::json(200, R"({"tags":[]})"));
    server.on("POST", o + "/company-tags", Reply::json(201, tools_tag_json));
    server.on("PUT", o + "/lead-tags/t1", Reply::json(200, tools_tag_json));
    server.on("DELETE", o + "/lead-tags/t1", Reply::json(204, ""));
    // The reply is fixed whatever ids are sent, so a call for "a" alone is also told that "zz" is
    // missing.
    server.on("POST", o + "/leads/tags", Reply::json(200, R"({"tagged":1,"missing":["zz"]})"));
    server.on("POST", o + "/companies/tags", Reply::json(200, R"({"tagged":0,"missing":[]})"));
  }
  // The structured content, "error: " and the sentence, or "rpc " and the
  // protocol error.
  std::string ask(std::string_view name, std::string_view args, const ToolSet& set = full_tool_set()) {
    const Tool* tool = set.find(name);
    if (!tool) return "no tool";
    // Calls the tool's own entry point, so reading the arguments, refusing unknown keys and
    // shaping the answer are all under test, not the handler alone.
    auto out = tool->call(*state, CallArgs{Json::parse(args), ""}, {});
    // A protocol error, such as arguments that can't be read, is the error of the call itself. A
    // refusal by the tool is a successful call whose result has isError set, so the two get
    // different prefixes.
    if (!out) return "rpc " + std::to_string(out.error().code) + " " + out.error().message;
    if ((*out)["isError"] == true) return "error: " + (*out)["content"][0]["text"].get<std::string>();
    return (*out)["structuredContent"].dump();
  }
  // Lists the requests after the first `before` as "METHOD target body". A request without a body
  // keeps the space after its target, hence expected lines such as "GET /v1/me " with a trailing
  // space.
  std::vector<std::string> sent_since(std::size_t before) const {
    std::vector<std::string> sent;
    // The org's /tags is compared whole, since ends_with("/tags") would also drop the posts to
    // /leads/tags and /companies/tags that the tests look for.
    for (const auto& rec : server.requests_since(before))
      if (!rec.target.ends_with("/leads/all") && !rec.target.ends_with("/candidates") && rec.target != std::string(tools_org) + "/tags")
        sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    return sent;
  }
};

// Each key of the golden is a tool's name, a space and the side it describes: "get_lead_stage
// input" is cut at the space to find the tool, and any other ending than " input" is compared with
// the output schema.
TEST_F(StageTools, PublishTheirSchemasInBothToolSets) {
  const auto schemas = stage_golden("stage_tool_schemas");
  std::size_t checked = 0;
  for (const auto& [name, expected] : schemas.items()) {
    const std::string tool_name = name.substr(0, name.find(' '));
    for (const ToolSet* set : {&full_tool_set(), &extension_tool_set()}) {
      const Tool* tool = set->find(tool_name);
      // Stops the test here, as the next check reads through the pointer.
      ASSERT_NE(tool, nullptr) << name;
      const bool input = name.ends_with(" input");
      EXPECT_TRUE(plovern_core::json::cases::same_schema(*(input ? tool->input_schema() : tool->output_schema()),
                                                         expected.dump()))
          << name;
    }
    // Counts golden entries, once for both tool sets together.
    ++checked;
  }
  // Keeps the loop from passing on a golden that has lost entries; adding or removing a schema
  // means changing this number.
  EXPECT_EQ(checked, 27u);
  // Goes by the list of names as well, so a tool with no schema in the golden must still be in
  // both sets.
  for (const char* name : stage_tool_names)
    for (const ToolSet* set : {&full_tool_set(), &extension_tool_set()}) EXPECT_NE(set->find(name), nullptr) << name;
}

// Runs each tool once or more and compares three things exactly: the requests, the answer and the
// window events, each in order.
TEST_F(StageTools, EachSendsWhatItsOperationSends) {
  const std::string o = tools_org;
  struct Row {
    const char* tool;
    std::string args;
    std::vector<std::string> sent;  // "METHOD target body"
    std::string answer;
    std::vector<std::string> told;
  };
  // An empty `sent` means the refusal came before any request. In the first tag_leads row "
  // DECISION MAKER " and "buyer" match without regard to case or outer spaces, so the tags are
  // read first and the post carries t1 and t2. add_subject_tag, in contrast, sends " Decision
  // maker " with its spaces. An empty `set` is a valid request and is sent as [].
  const std::vector<Row> rows = {
      {"get_lead_stage", R"({"leadId":"a"})", {"GET " + o + "/leads/a/stage "},
       R"({"stage":"invited","reason":{"rule":"invitation-pending","since":9},"line":"l","since":1,"computedAt":2,)"
       R"("connections":[],"marks":[],"history":[]})", {}},
      {"record_connections", std::string(R"({"readings":[)") + tools_reading + "]}",
       {"POST " + o + "/leads/connections {\"readings\":[" + tools_reading + "]}"}, R"({"recorded":1})",
       {R"(monitor-changed ["leads"])"}},
      {"set_lead_marks", R"({"leadIds":["a"],"mark":"messaged"})", {"PUT " + o + "/leads/a/marks/messaged {}"},
       R"({"message":"Marked."})", {R"(monitor-changed ["leads"])"}},
      {"clear_lead_marks", R"({"leadIds":["a"],"mark":"converted"})", {"DELETE " + o + "/leads/a/marks/converted {}"},
       R"({"message":"Taken back."})", {R"(monitor-changed ["leads"])"}},
      {"clear_lead_marks", R"({"leadIds":[],"mark":"converted"})", {}, "error: name 1 to 100 leads at once", {}},
      {"list_leads_to_connect", R"({"cursor":null})", {"GET /v1/me "},
       R"({"leads":[{"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,)"
       R"("pictureUrl":null,"headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,)"
       R"("tagIds":[],"companyTagIds":[],"stage":"warm"}],"total":1,"next":null})", {}},
      // No rule saved: the defaults; keys given are ignored.
      {"get_stage_rule", R"({"x":1})", {"GET " + o + "/settings "}, tools_default_rule, {}},
      {"preview_stage_rule", std::string(R"({"stageRule":)") + tools_rule_json + "}",
       {"POST " + o + "/stages/preview {\"stageRule\":" + tools_rule_json + "}"},
       R"({"counts":[{"stage":"cold","saved":3,"proposed":0}]})", {}},
      {"set_stage_rule", std::string(R"({"stageRule":)") + tools_rule_json + "}",
       {"PUT " + o + "/settings {\"stageRule\":" + tools_rule_json + "}"}, R"({"message":"Saved."})",
       {R"(monitor-changed ["settings"])", R"(monitor-changed ["leads"])"}},
      {"list_subject_tags", R"({"subject":"company"})", {"GET " + o + "/company-tags "}, R"({"tags":[]})", {}},
      {"add_subject_tag", R"({"subject":"company","name":" Decision maker ","description":"d"})",
       {"POST " + o + "/company-tags {\"name\":\" Decision maker \",\"description\":\"d\"}"}, tools_tag_json,
       {R"(monitor-changed ["leads"])", R"(monitor-changed ["tags","companies"])"}},
      {"update_subject_tag", R"({"subject":"lead","id":"t1","name":"Decision maker","description":"d"})",
       {"PUT " + o + "/lead-tags/t1 {\"name\":\"Decision maker\",\"description\":\"d\"}"}, tools_tag_json,
       {R"(monitor-changed ["leads"])", R"(monitor-changed ["tags"])"}},
      {"remove_subject_tag", R"({"subject":"lead","id":"t1"})", {"DELETE " + o + "/lead-tags/t1 "},
       R"({"removed":true})", {R"(monitor-changed ["leads"])", R"(monitor-changed ["tags"])"}},
      {"tag_leads", R"({"leadIds":["a","zz"],"add":[" DECISION MAKER "],"remove":["buyer"]})",
       {"GET " + o + "/lead-tags ", "POST " + o + "/leads/tags {\"ids\":[\"a\",\"zz\"],\"add\":[\"t1\"],\"remove\":[\"t2\"]}"},
       R"({"tagged":1,"missing":["zz"]})", {R"(monitor-changed ["leads"])"}},
      {"tag_leads", R"({"leadIds":["a"],"set":[]})", {"GET " + o + "/lead-tags ", "POST " + o + "/leads/tags {\"ids\":[\"a\"],\"set\":[]}"},
       R"({"tagged":1,"missing":["zz"]})", {R"(monitor-changed ["leads"])"}},
      {"tag_companies", R"({"companyIds":["c1"],"set":[]})",
       {"GET " + o + "/company-tags ", "POST " + o + "/companies/tags {\"ids\":[\"c1\"],\"set\":[]}"},
       R"({"tagged":0,"missing":[]})",
       {R"(monitor-changed ["leads"])", R"(monitor-changed ["companies"])"}},
  };
  for (const auto& row : rows) {
    // The server keeps the requests of earlier rows, so this count marks where the present row
    // begins.
    const auto before = server.requests().size();
    {
      // Clears the events of the row before. The braces release the lock ahead of ask(), so that
      // an event recorded during the call can take it.
      std::lock_guard lock(mutex);
      told.clear();
    }
    // Has to come before the two checks below, which look at what this call left behind.
    EXPECT_EQ(ask(row.tool, row.args), row.answer) << row.tool << " " << row.args;
    EXPECT_EQ(sent_since(before), row.sent) << row.tool << " " << row.args;
    EXPECT_EQ(window(), row.told) << row.tool << " " << row.args;
  }
}

// Covers the checks on tags in two kinds of row: one that ends in a request, whose body is
// compared, and one that is refused, where nothing may have been changed.
TEST_F(StageTools, TagChangesAreCheckedAndNamesResolved) {
  struct Row {
    const char* tool;
    const char* args;
    std::string answer;  // "sent " and the body when the request went out
  };
  // An empty `set` counts as given, so with `add` it is refused as both; a null `set` with empty
  // `add` and `remove` counts as naming nothing. "x" is refused as added and removed before anyone
  // asks whether such a tag exists. The long name has 41 characters, one past the limit of 40.
  // "Lead" fails as a protocol error because the subject is matched with its case.
  const std::vector<Row> rows = {
      {"tag_leads", R"({"leadIds":["a"],"set":[],"add":["Buyer"]})",
       "error: give either the tags to set, or those to add and remove, not both"},
      {"tag_leads", R"({"leadIds":["a"]})", "error: name the tags to add or remove, or those to set"},
      {"tag_leads", R"({"leadIds":["a"],"set":null,"add":[],"remove":[]})",
       "error: name the tags to add or remove, or those to set"},
      {"tag_leads", R"({"leadIds":["a"],"add":["Buyer","x"],"remove":["x"]})", "error: \"x\" is both added and removed"},
      // Compared exactly as written, then both match the one tag.
      {"tag_leads", R"({"leadIds":["a"],"add":["BUYER"],"remove":["buyer"]})",
       R"(sent {"ids":["a"],"add":["t2"],"remove":["t2"]})"},
      {"tag_leads", R"({"leadIds":["a"],"set":["\tdecision MAKER  "]})", R"(sent {"ids":["a"],"set":["t1"]})"},
      {"tag_leads", R"({"leadIds":["a"],"add":["Buyers","Decision"]})",
       "error: no lead tag named \"Buyers\", \"Decision\"; the lead tags are \"Decision maker\", \"Buyer\""},
      {"tag_companies", R"({"companyIds":["c1"],"remove":["Buyer"]})",
       "error: no company tag named \"Buyer\"; the org has no company tags"},
      {"tag_leads", R"({"leadIds":["a"],"tagIds":["t1"]})", "rpc -32602"},
      {"add_subject_tag", R"({"subject":"Lead","name":"n","description":"d"})", "rpc -32602"},
      {"add_subject_tag", R"({"subject":"lead","name":"  ","description":" "})", "error: a tag needs a name"},
      {"add_subject_tag", R"({"subject":"company","name":"n","description":"\n"})",
       "error: a tag needs a description: what a company must be to get it"},
      {"update_subject_tag",
       R"({"subject":"lead","id":"t1","name":"12345678901234567890123456789012345678901","description":"d"})",
       "error: a tag's name is at most 40 characters; say more in its description"},
  };
  for (const auto& row : rows) {
    const auto before = server.requests().size();
    const std::string got = ask(row.tool, row.args);
    // In "sent " rows the answer only has to begin like a tagging result, because the cloud's
    // reply is fixed and the body sent is what matters.
    if (row.answer.starts_with("sent ")) {
      EXPECT_TRUE(got.starts_with(R"({"tagged")")) << row.args << ": " << got;
      // Makes sure that this call sent something, or back() could show the request of an earlier
      // row.
      ASSERT_FALSE(sent_since(before).empty()) << row.args;
      // Drops the five characters of "sent " and looks at the last request only, since the tags
      // are read before the post.
      EXPECT_EQ(server.requests().back().body, row.answer.substr(5)) << row.args;
    } else {
      // Compares the beginning, so "rpc -32602" matches whatever message follows the code.
      EXPECT_TRUE(got.starts_with(row.answer)) << row.args << ": " << got;
      // A refusal may still have read the tags to resolve names, so reads are allowed and anything
      // else fails.
      for (const auto& line : sent_since(before)) EXPECT_TRUE(line.starts_with("GET ")) << row.args << ": " << line;
    }
  }
}

// Shows that arguments are refused before the cloud hears of them, whether by the handler's count
// or while they are being read.
TEST_F(StageTools, ArgumentsAreReadBeforeAnythingIsSent) {
  std::string many = R"({"readings":[)";
  // Builds 501 readings, one past the limit, with a comma before each but the first.
  for (int i = 0; i < 501; ++i) many += std::string(i ? "," : "") + tools_reading;
  many += "]}";
  // These arguments are well formed, so the handler refuses them with a sentence; the rows below
  // fail earlier, as protocol errors.
  EXPECT_EQ(ask("record_connections", many), "error: send at most 500 readings at once");
  // Each row is turned down while being read. Among them are a rule without inviteDays, days of -1
  // and 2.5, an undeclared key beside a valid rule, an empty id after a good one, a mark that
  // doesn't exist, and "companies" where "company" is the word.
  for (const auto& [tool, args] : std::vector<std::pair<const char*, std::string>>{
           {"set_stage_rule", R"({"stageRule":{"warm":{"windowDays":1,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45}}})"},
           {"set_stage_rule", R"({"stageRule":{"warm":{"windowDays":-1,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":1}})"},
           {"set_stage_rule", R"({"stageRule":{"warm":{"windowDays":2.5,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":1}})"},
           {"preview_stage_rule", std::string(R"({"stageRule":)") + tools_rule_json + R"(,"rule":1})"},
           {"set_lead_marks", R"({"leadIds":["a",""],"mark":"messaged"})"},
           {"set_lead_marks", R"({"leadIds":["a"],"mark":"replied"})"},
           {"get_lead_stage", R"({"leadId":""})"},
           {"list_leads_to_connect", R"({"from":"a"})"},
           {"record_connections", R"({"readings":[{"leadUrl":"x","state":"connected","source":"page","seenAt":1.5}]})"},
           {"list_subject_tags", R"({"subject":"companies"})"},
       }) {
    const std::string got = ask(tool, args);
    // The shared beginning is enough here; the sentence after it differs with the argument at
    // fault.
    EXPECT_TRUE(got.starts_with("rpc -32602 failed to deserialize parameters: ")) << tool << ": " << got;
  }
  // Checks one message to its end, to show that the reason reaches the caller.
  EXPECT_EQ(ask("get_lead_stage", R"({"leadId":""})"), "rpc -32602 failed to deserialize parameters: an id is never empty");
  // Looks at all requests and not at those since a count, so even a read that sent_since() would
  // leave out fails the test.
  EXPECT_TRUE(server.requests().empty());
}

// The fourteen descriptions as the agent reads them, copied by hand into the
// golden file, in both tool sets and in the listing.
TEST(StageToolTexts, DescriptionsAsAgentsReadThem) {
  const auto texts = stage_golden("stage_tool_descriptions");
  // With the check of each name below, equal sizes mean that the golden has no entry for a tool
  // outside the list.
  ASSERT_EQ(texts.size(), std::size(stage_tool_names));
  for (const char* name : stage_tool_names) {
    // Has to hold before texts[name] is read, as the golden is const and a lookup can't add a
    // missing key.
    ASSERT_TRUE(texts.contains(name)) << name;
    for (const ToolSet* set : {&full_tool_set(), &extension_tool_set()}) {
      // Ends the test on a missing tool, before its description is read through the pointer.
      ASSERT_NE(set->find(name), nullptr) << name;
      EXPECT_EQ(set->find(name)->description, texts[name].get<std::string>()) << name;
    }
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
