// The company tools against the stand-in cloud: the twelve in both tool sets
// with their published schemas against hand-written goldens, a call of each
// with what it sends and tells, and the refusals that send nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "desktop/mcp/tool_test_support.h"
#include "testing/source_files.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;

// The start of each path the fixture answers on and of each request the rows below expect.
constexpr const char* company_tools_org = "/v1/orgs/o1";
constexpr const char* tools_company =
    R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/tamrick","industries":[],"specialities":[],)"
    R"("createdBy":"u1","lookedUpAt":5,"leadCount":2,"tagIds":[],"createdAt":1,"updatedAt":2})";
// Has no `name`. The list_company_leads row expects "name":null in the answer, which shows that an
// absent optional field is written out as null.
constexpr const char* tools_lead =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1})";

// Checked against both tool sets, so a new company tool needs its name added here to be covered. A
// tool that is not in this list goes unnoticed.
const char* const company_tool_names[] = {
    "list_companies",
    "get_company",
    "find_company",
    "follow_company",
    "look_up_company",
    "get_company_item",
    "assign_company",
    "remove_company",
    "list_company_leads",
    "link_leads_to_company",
    "unlink_leads_from_company",
    "list_lead_companies",
};

// Schemas compare as JSON values: key order aside.
nlohmann::json plain_schema(const Json& value) {
  // nlohmann::json keeps object keys sorted, so {"b":1,"a":2} and {"a":2,"b":1} become equal once
  // parsed again. The order inside arrays still counts.
  return nlohmann::json::parse(value.dump());
}

Json company_golden(const std::string& name) {
  // A file that cannot be opened reads as an empty string, which is not valid JSON, so parsing
  // fails and the test cannot pass with nothing compared.
  std::ifstream in(plovern_testing::desktop_source_file("mcp/testdata/" + name + ".json"));
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Gives the server one fixed reply for each method and path. The query is not part of the path
// given here, so the reply for /companies serves every page size and filter, and the rows check
// the query from the recorded requests.
class CompanyTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    // The override replaces the base class's set-up, so that has to be called explicitly, before
    // the replies are added.
    ToolTest::SetUp();
    const std::string o = company_tools_org;
    const std::string c = tools_company;
    server.on("GET", o + "/companies",
              Reply::json(200, R"({"companies":[)" + c + R"(],"total":1,"next":null})"));
    server.on("GET", o + "/companies/c1", Reply::json(200, c));
    // The same 404 is set for GET and for DELETE on this id, because the tools treat it
    // differently: reading gives an error, removing gives {"removed":false}.
    server.on("GET", o + "/companies/gone", Reply::refusal(404, "No such company."));
    server.on("GET", o + "/companies/find", Reply::json(200, R"({"company":null})"));
    server.on("POST", o + "/companies", Reply::json(200, R"({"company":)" + c + R"(,"added":true})"));
    // The body is a bare JSON null, the case of a company with no item, which must reach the
    // caller as a successful answer.
    server.on("GET", o + "/companies/c1/raw", Reply::json(200, "null"));
    server.on("PUT", o + "/companies/c1/assignee", Reply::json(200, c));
    server.on("DELETE", o + "/companies/gone", Reply::refusal(404, "No such company."));
    server.on("GET", o + "/companies/c1/leads",
              Reply::json(200, std::string(R"({"leads":[)") + tools_lead + R"(],"total":1})"));
    // Says 500 whatever was sent. A call with two leads that answers 500 shows that the number is
    // the server's and is not counted from the list.
    server.on("POST", o + "/companies/c1/leads", Reply::json(200, R"({"linked":500})"));
    server.on("POST", o + "/companies/c1/leads/remove", Reply::json(200, R"({"unlinked":1})"));
    server.on("GET", o + "/leads/a/companies", Reply::json(200, R"({"companies":[]})"));
    // With no token, look_up_company stops after reading this, so the test never starts a real
    // look-up.
    server.on("GET", o + "/secrets/apify-token", Reply::json(200, R"({"token":null})"));
  }
};

// Looks each tool up in both sets, then compares the full set's schemas with the golden file. That
// file's keys are a tool name, a space and the side, such as "get_company input".
TEST_F(CompanyTools, AreInBothSetsWithTheirSchemas) {
  for (const char* name : company_tool_names) {
    EXPECT_NE(full_tool_set().find(name), nullptr) << name;
    EXPECT_NE(extension_tool_set().find(name), nullptr) << name;
  }
  const auto schemas = company_golden("company_tool_schemas");
  for (const auto& [name, expected] : schemas.items()) {
    // Takes what stands before the first space: "get_company input" has it at position 11, which
    // leaves "get_company".
    const Tool* tool = full_tool_set().find(name.substr(0, name.find(' ')));
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(tool, nullptr) << name;
    // A copy, so that erasing `$defs` below leaves the tool's own schema as it was. A key that
    // does not end in " input" is taken as the output side.
    Json got = *(name.ends_with(" input") ? tool->input_schema() : tool->output_schema());
    // The shared records nested under $defs are the records' own: named here,
    // their whole schemas golden where their own tools are.
    if (expected.contains("$defs") && expected["$defs"].is_array()) {
      // When the golden file gives `$defs` as an array, it holds just the names of the nested
      // records. The names found are sorted before comparing, so the golden array has to be in
      // sorted order too.
      std::vector<std::string> names;
      for (const auto& [key, value] : got["$defs"].items()) names.push_back(key);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(Json(names), expected["$defs"]) << name;
      // `$defs` is taken out on both sides, since one holds whole schemas and the other only
      // names. What remains must match in full.
      got.erase("$defs");
      Json without = expected;
      without.erase("$defs");
      EXPECT_EQ(plain_schema(got), plain_schema(without)) << name << "\n" << got.dump(1);
    } else {
      EXPECT_EQ(plain_schema(got), plain_schema(expected)) << name << "\n" << got.dump(1);
    }
  }
  // Both tools take LinkArgs, so a difference here would mean that one of them had been given a
  // record of its own.
  EXPECT_EQ(*full_tool_set().find("unlink_leads_from_company")->input_schema(),
            *full_tool_set().find("link_leads_to_company")->input_schema());
}

// Runs each row through the tool and checks three things: the exact requests sent, the start of
// the answer, and the notices the window was told.
TEST_F(CompanyTools, EachSendsWhatItsOperationSends) {
  const std::string o = company_tools_org;
  const std::string c = Json::parse(tools_company).dump();
  struct Row {
    const char* tool;
    const char* args;
    // The parts are joined by spaces even when the body is empty, which is why the GET rows end in
    // a space.
    std::vector<std::string> sent;  // "METHOD target body"
    std::string answer;             // a prefix of the structured content
    std::vector<std::string> told;
  };
  // Linking and unlinking both give two notices, and the comparison is of whole vectors, so their
  // order counts: leads first, then companies.
  const std::vector<std::string> linked_told = {R"(monitor-changed ["leads"])",
                                                R"(monitor-changed ["companies"])"};
  // The list rows show how paging is sent: no limit gives 50, 0 gives 1, 1000 gives 100, and the
  // cursor "c/2" travels as `from`, escaped to c%2F2. Pages are normalised, so follow_company
  // drops the trailing slash, and a `name` or `logoUrl` not given is sent as null. Removing "."
  // sends nothing: URL rules drop a lone dot in a path, so it could not name a company.
  const std::vector<Row> rows = {
      {"list_companies", "{}", {"GET " + o + "/companies?limit=50 "}, R"({"companies":[{"id":"c1",)", {}},
      {"list_companies",
       R"({"limit":0,"filter":{},"cursor":null})",
       {"GET " + o + "/companies?limit=1 "},
       "{",
       {}},
      {"list_companies",
       R"({"limit":1000,"filter":{"assignee":"me"},"cursor":"c/2"})",
       {"GET " + o + "/companies?assignee=me&from=c%2F2&limit=100 "},
       "{",
       {}},
      {"get_company", R"({"id":"c1"})", {"GET " + o + "/companies/c1 "}, R"({"id":"c1","linkedinUrl":)", {}},
      {"get_company", R"({"id":"gone"})", {"GET " + o + "/companies/gone "}, "error: no such company", {}},
      {"find_company",
       R"({"page":"linkedin.com/company/tamrick/people/"})",
       {"GET " + o + "/companies/find?profile=https%3A%2F%2Fwww%2Elinkedin%2Ecom%2Fcompany%2Ftamrick "},
       R"({"company":null})",
       {}},
      {"find_company",
       R"({"page":"https://www.linkedin.com/in/a"})",
       {},
       "error: not a LinkedIn company page: https://www.linkedin.com/in/a",
       {}},
      {"follow_company",
       R"({"page":"https://www.linkedin.com/company/tamrick/"})",
       {"POST " + o +
        R"(/companies {"page":"https://www.linkedin.com/company/tamrick","name":null,"logoUrl":null})"},
       R"({"company":{"id":"c1",)",
       {R"(monitor-changed ["companies"])"}},
      {"look_up_company",
       R"({"id":"c1"})",
       {"GET " + o + "/companies/c1 ", "GET " + o + "/secrets/apify-token "},
       "error: add your Apify API token in Settings first",
       {}},
      {"get_company_item", R"({"id":"c1"})", {"GET " + o + "/companies/c1/raw "}, R"({"item":null})", {}},
      {"assign_company",
       R"({"id":"c1"})",
       {"PUT " + o + R"(/companies/c1/assignee {"assigneeId":null})"},
       "{\"id\"",
       {R"(monitor-changed ["companies"])"}},
      {"remove_company",
       R"({"id":"gone"})",
       {"DELETE " + o + "/companies/gone "},
       R"({"removed":false})",
       {}},
      {"remove_company", R"({"id":"."})", {}, R"({"removed":false})", {}},
      {"list_company_leads",
       R"({"id":"c1","limit":101})",
       {"GET " + o + "/companies/c1/leads?limit=100 "},
       R"({"leads":[{"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,)",
       {}},
      {"list_company_leads",
       R"({"id":"c1","cursor":"b","limit":null})",
       {"GET " + o + "/companies/c1/leads?from=b&limit=50 "},
       R"({"leads":[)",
       {}},
      {"link_leads_to_company",
       R"({"companyId":"c1","leads":["a","a"]})",
       {"POST " + o + R"(/companies/c1/leads {"leads":["a","a"]})"},
       R"({"linked":500})",
       linked_told},
      {"unlink_leads_from_company",
       R"(["c1",[]])",
       {"POST " + o + R"(/companies/c1/leads/remove {"leads":[]})"},
       R"({"unlinked":1})",
       linked_told},
      {"list_lead_companies",
       R"({"leadId":"a"})",
       {"GET " + o + "/leads/a/companies "},
       R"({"companies":[]})",
       {}},
  };
  for (const auto& row : rows) {
    // The rows share one server, so the count is taken before each call and only the requests
    // after it are compared.
    const auto before = server.requests().size();
    {
      // The list of notices is shared, so it is cleared under its mutex. Without the clearing, a
      // row would also be charged with the notices of the rows before it.
      std::lock_guard lock(mutex);
      told.clear();
    }
    const std::string got = ask(row.tool, row.args);
    EXPECT_TRUE(got.starts_with(row.answer)) << row.tool << " " << row.args << ": " << got;
    std::vector<std::string> sent;
    for (const auto& rec : server.requests_since(before))
      sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    EXPECT_EQ(sent, row.sent) << row.tool << " " << row.args;
    EXPECT_EQ(window(), row.told) << row.tool << " " << row.args;
  }
}

TEST_F(CompanyTools, RefuseBadArgumentsBeforeSending) {
  // Builds a JSON array of 501 copies of "a", one more than allowed. The comma goes before every
  // element but the first.
  const std::string many = "[" + [] {
    std::string out;
    for (int i = 0; i < 501; ++i) out += std::string(i ? "," : "") + "\"a\"";
    return out;
  }() + "]";
  // JSON-RPC's code for invalid parameters, given when the arguments do not fit the record.
  // Refusals by the operation itself, such as a wrong page or too many leads, start with "error: "
  // instead.
  const std::string fail = "rpc -32602 failed to deserialize parameters: ";
  struct Row {
    const char* tool;
    std::string args;
    std::string answer;  // a prefix
  };
  // Each row needs to match only the start of the answer. The second call of the tool, in the
  // failure message, runs only when the check fails, so a passing row calls it once.
  for (const auto& row : std::vector<Row>{
           {"list_companies", R"({"offset":1})", fail + "unknown field `offset`"},
           {"list_companies", R"({"filter":null})", fail},
           {"list_companies", R"({"filter":{"serch":"x"}})", fail + "unknown field `serch`"},
           {"list_companies", R"({"limit":-1})", fail + "invalid value: integer `-1`, expected u32"},
           {"list_companies", R"({"limit":2.5})", fail + "invalid type: floating point `2.5`, expected u32"},
           {"list_companies", R"({"limit":4294967296})",
            fail + "invalid value: integer `4294967296`, expected u32"},
           {"follow_company", "{}", fail + "missing field `page`"},
           {"follow_company", R"({"page":"linkedin.com/company/x","logo":"l"})",
            fail + "unknown field `logo`"},
           {"follow_company", R"({"page":"linkedin.com/in/x"})",
            "error: not a LinkedIn company page: linkedin.com/in/x"},
           {"get_company", R"({"id":"c1","extra":1})", fail + "unknown field `extra`"},
           {"list_lead_companies", "{}", fail + "missing field `leadId`"},
           {"link_leads_to_company", R"({"companyId":"c1","leads":)" + many + "}",
            "error: at most 500 leads at a time: send the rest after"},
           {"unlink_leads_from_company", R"({"companyId":"c1","leads":)" + many + "}",
            "error: at most 500 leads at a time: send the rest after"},
       })
    EXPECT_TRUE(ask(row.tool, row.args).starts_with(row.answer))
        << row.tool << " " << row.args << ": " << ask(row.tool, row.args);
  // One check covers all the rows above, as the server has recorded everything since set-up. It
  // has to stay before the call below, which does send.
  EXPECT_TRUE(server.requests().empty());
  // 500 go out in one request, whatever the session.
  std::string five_hundred = many;
  // Removes the four characters of the first element and its comma, just after the bracket, which
  // leaves exactly 500 leads.
  five_hundred.erase(1, 4);
  EXPECT_EQ(ask("link_leads_to_company", R"({"companyId":"c1","leads":)" + five_hundred + "}"),
            R"({"linked":500})");
  // Nothing was sent before, so a total of one proves that the 500 were not split over several
  // requests.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace plovern_lib::mcp
