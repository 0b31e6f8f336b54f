// The window's company commands against the stand-in cloud: the request line
// and body each sends, the text the page gets, what the window is told and
// in which order, and nothing sent when an argument does not read.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

constexpr const char* company_commands_org = "/v1/orgs/o1";
// Leaves out fields that may be empty, such as name and phone, and carries one unknown key,
// future. Its only null, at lookedUpAt, is what SetUp searches for when it builds the
// follow_company answer, so a null placed before it would change that answer.
constexpr const char* company_in =
    R"({"id":"c.1","linkedinUrl":"https://www.linkedin.com/company/tamrick","industries":[],"specialities":[],)"
    R"("createdBy":"u1","lookedUpAt":null,"leadCount":2,"tagIds":[],"createdAt":1,"updatedAt":2,"future":1})";
// The same company as the page gets it: absent fields become null and future is gone. Answers are
// compared as text, so the order of the keys counts as well.
constexpr const char* company_out =
    R"({"id":"c.1","linkedinUrl":"https://www.linkedin.com/company/tamrick","linkedinId":null,"name":null,)"
    R"("tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],"specialities":[],)"
    R"("employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,"headquarters":null,)"
    R"("companyType":null,"phone":null,"assigneeId":null,"createdBy":"u1","lookedUpAt":null,"leadCount":2,)"
    R"("tagIds":[],"createdAt":1,"updatedAt":2})";
constexpr const char* lead_in =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1})";
// What lead_in becomes for the page: missing single values read null, while the two missing tag
// lists read as empty lists.
constexpr const char* lead_out =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,"pictureUrl":null,)"
    R"("headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";

class CompanyCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
    const std::string o = company_commands_org;
    const std::string company = company_in;
    server.on("GET", o + "/companies", Reply::json(200, R"({"companies":[)" + company + R"(],"total":1})"));
    // The dot of c.1 travels as %2E, so the routes have to be keyed by the encoded form.
    server.on("GET", o + "/companies/c%2E1", Reply::json(200, company));
    // A refusal carries the server's sentence, which fetching replaces with its own wording and
    // removing turns into false.
    server.on("GET", o + "/companies/gone", Reply::refusal(404, "No such company."));
    server.on("GET", o + "/companies/c%2E1/raw", Reply::json(200, R"("as it came")"));
    // The offset found in company is used on a fresh copy of the same text, so it fits. It turns
    // lookedUpAt from null into 7. Although added is false, the window is still told that
    // companies changed.
    server.on(
        "POST", o + "/companies",
        Reply::json(200, R"({"company":)" + std::string(company_in).replace(company.find("null"), 4, "7") +
                             R"(,"added":false})"));
    server.on("PUT", o + "/companies/c%2E1/assignee", Reply::json(200, company));
    server.on("DELETE", o + "/companies/c%2E1", Reply::json(200, "{}"));
    server.on("DELETE", o + "/companies/gone", Reply::refusal(404, "No such company."));
    server.on("GET", o + "/companies/c%2E1/leads",
              Reply::json(200, std::string(R"({"leads":[)") + lead_in + R"(],"total":3,"next":"b"})"));
    // Even with nothing linked, leads and companies are announced: the notice follows the server's
    // success, not its count.
    server.on("POST", o + "/companies/c%2E1/leads", Reply::json(200, R"({"linked":0})"));
    server.on("POST", o + "/companies/c%2E1/leads/remove", Reply::json(200, R"({"unlinked":2})"));
    server.on("POST", o + "/companies/gone/leads", Reply::refusal(404, "No such company."));
    server.on("GET", o + "/leads/a/companies", Reply::json(200, R"({"companies":[)" + company + "]}"));
  }
  ManagedState managed;
};

TEST_F(CompanyCommands, EachSendsWhatItsOperationSends) {
  const std::string o = company_commands_org;
  const std::string company = company_out;
  struct Row {
    const char* command;
    Json args;
    // An empty body leaves a trailing space after the target. An empty list says that the command
    // must answer without asking the server.
    std::vector<std::string> requests;  // "METHOD target body"
    // Matched as a prefix: "{" asks only for a JSON object, where the request is the point of the
    // row.
    std::string answer;
    std::vector<std::string> told;  // the kinds of each notice, in order
  };
  // A filter may come as an object or as a list by position: acme, none reads as search acme and
  // assignee none. Null fields add nothing to the query. follow_company brings the page to one
  // form, so a page ending in /Tamrick/posts goes out ending in /tamrick, and a personal page is
  // refused before sending. The ids ".." and "" send nothing and read as not found. A missing
  // assigneeId and a null one both send null. Lead ids go out as given, so " a" keeps its space.
  const std::vector<Row> rows = {
      {"companies",
       {{"filter", Json::object()}},
       {"GET " + o + "/companies?limit=50 "},
       R"({"companies":[)" + company + R"(],"total":1,"next":null})",
       {}},
      {"companies",
       {{"filter", {{"search", "acme cloud"}, {"assignee", "me"}}}, {"from", "c,9"}},
       {"GET " + o + "/companies?search=acme%20cloud&assignee=me&from=c%2C9&limit=50 "},
       "{",
       {}},
      {"companies",
       {{"filter", {{"search", nullptr}, {"assignee", nullptr}}}, {"from", nullptr}},
       {"GET " + o + "/companies?limit=50 "},
       "{",
       {}},
      {"companies",
       {{"filter", {"acme", "none"}}},
       {"GET " + o + "/companies?search=acme&assignee=none&limit=50 "},
       "{",
       {}},
      {"company", {{"id", "c.1"}}, {"GET " + o + "/companies/c%2E1 "}, company, {}},
      {"company", {{"id", "gone"}}, {"GET " + o + "/companies/gone "}, "error: no such company", {}},
      {"company", {{"id", ".."}}, {}, "error: no such company", {}},
      {"follow_company",
       {{"company", {{"page", "linkedin.com/company/Tamrick/posts"}}}},
       {"POST " + o +
        R"(/companies {"page":"https://www.linkedin.com/company/tamrick","name":null,"logoUrl":null})"},
       R"({"company":{"id":"c.1",)",
       {"companies"}},
      {"follow_company",
       {{"company", {"https://www.linkedin.com/company/tamrick/", "Tamrick", "https://l/x.png"}}},
       {"POST " + o +
        R"(/companies {"page":"https://www.linkedin.com/company/tamrick","name":"Tamrick","logoUrl":"https://l/x.png"})"},
       "{",
       {"companies"}},
      {"follow_company",
       {{"company", {{"page", "https://www.linkedin.com/in/a"}}}},
       {},
       "error: not a LinkedIn company page: https://www.linkedin.com/in/a",
       {}},
      {"company_item", {{"id", "c.1"}}, {"GET " + o + "/companies/c%2E1/raw "}, R"("as it came")", {}},
      {"assign_company",
       {{"id", "c.1"}, {"assigneeId", "u2"}},
       {"PUT " + o + R"(/companies/c%2E1/assignee {"assigneeId":"u2"})"},
       company,
       {"companies"}},
      {"assign_company",
       {{"id", "c.1"}, {"assigneeId", nullptr}},
       {"PUT " + o + R"(/companies/c%2E1/assignee {"assigneeId":null})"},
       company,
       {"companies"}},
      {"assign_company",
       {{"id", "c.1"}},
       {"PUT " + o + R"(/companies/c%2E1/assignee {"assigneeId":null})"},
       company,
       {"companies"}},
      {"remove_company",
       {{"id", "c.1"}},
       {"DELETE " + o + "/companies/c%2E1 "},
       "true",
       {"leads", "companies"}},
      {"remove_company", {{"id", "gone"}}, {"DELETE " + o + "/companies/gone "}, "false", {}},
      {"remove_company", {{"id", ""}}, {}, "false", {}},
      {"company_leads",
       {{"id", "c.1"}},
       {"GET " + o + "/companies/c%2E1/leads?limit=50 "},
       std::string(R"({"leads":[)") + lead_out + R"(],"total":3,"next":"b"})",
       {}},
      {"company_leads",
       {{"id", "c.1"}, {"from", "b"}},
       {"GET " + o + "/companies/c%2E1/leads?from=b&limit=50 "},
       "{",
       {}},
      {"link_leads",
       {{"id", "c.1"}, {"leads", Json::array()}},
       {"POST " + o + R"(/companies/c%2E1/leads {"leads":[]})"},
       "0",
       {"leads", "companies"}},
      {"link_leads",
       {{"id", "gone"}, {"leads", {"a"}}},
       {"POST " + o + R"(/companies/gone/leads {"leads":["a"]})"},
       "error: no such company",
       {}},
      {"unlink_leads",
       {{"id", "c.1"}, {"leads", {"a", " a"}}},
       {"POST " + o + R"(/companies/c%2E1/leads/remove {"leads":["a"," a"]})"},
       "2",
       {"leads", "companies"}},
      {"lead_companies", {{"id", "a"}}, {"GET " + o + "/leads/a/companies "}, "[" + company + "]", {}},
  };
  for (const auto& row : rows) {
    // The server keeps its log across rows, so the count before the call marks where this row's
    // requests start.
    const auto before = server.requests().size();
    {
      std::lock_guard lock(mutex);
      told.clear();
    }
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << " " << row.args.dump() << ": " << got;
    std::vector<std::string> sent;
    auto all = server.requests();
    for (auto r = all.begin() + static_cast<std::ptrdiff_t>(before); r != all.end(); ++r)
      sent.push_back(r->method + " " + r->target + " " + r->body);
    EXPECT_EQ(sent, row.requests) << row.command << " " << row.args.dump();
    std::vector<std::string> kinds;
    for (const auto& notice : window()) {
      // ASSERT leaves the test on another kind of notice, because the cut below fits only this
      // prefix.
      ASSERT_TRUE(notice.starts_with("monitor-changed "));
      // 16 is the length of "monitor-changed " with its trailing space; the rest is a JSON list.
      // The kinds of all notices are joined, so one notice of leads and companies looks the same
      // as two notices of one kind each.
      for (const auto& kind : Json::parse(notice.substr(16))) kinds.push_back(kind.get<std::string>());
    }
    EXPECT_EQ(kinds, row.told) << row.command << " " << row.args.dump();
  }
}

// Refusals come from reading the arguments, or from the limit on leads, which applies once both
// arguments have been read and so has no "invalid args" wording.
TEST_F(CompanyCommands, UnreadableArgumentsSendNothing) {
  // One more than the 500 leads a call may carry, so it is the smallest list refused.
  const std::vector<std::string> many(501, "a");
  // Each reason is a prefix; one that ends after the colon leaves the rest of the wording open. A
  // null filter is refused, unlike a null field inside it. The text after << is evaluated only
  // when the check fails, and then runs the command a second time.
  for (const auto& [command, args, reason] : std::vector<std::tuple<const char*, Json, std::string>>{
           {"companies", Json::object(),
            "invalid args `filter` for command `companies`: command companies missing required key filter"},
           {"companies", {{"filter", nullptr}}, "invalid args `filter` for command `companies`: "},
           {"companies",
            {{"filter", {{"cursor", "x"}}}},
            "invalid args `filter` for command `companies`: unknown field `cursor`"},
           {"companies", {{"filter", {"a", "b", "c"}}}, "invalid args `filter` for command `companies`: "},
           {"company", {{"id", 3}}, "invalid args `id` for command `company`: "},
           {"follow_company",
            {{"company", {{"name", "Tamrick"}}}},
            "invalid args `company` for command `follow_company`: missing field `page`"},
           {"follow_company",
            {{"company", {{"page", nullptr}}}},
            "invalid args `company` for command `follow_company`: "},
           {"follow_company",
            {{"company", Json::array()}},
            "invalid args `company` for command `follow_company`: "},
           {"follow_company",
            {{"company", {{"page", "linkedin.com/company/x"}, {"logo", "l"}}}},
            "invalid args `company` for command `follow_company`: unknown field `logo`"},
           {"assign_company", {{"assigneeId", "u2"}}, "invalid args `id` for command `assign_company`: "},
           {"link_leads", {{"id", "c.1"}}, "invalid args `leads` for command `link_leads`: "},
           {"link_leads",
            {{"id", "c.1"}, {"leads", many}},
            "at most 500 leads at a time: send the rest after"},
           {"unlink_leads",
            {{"id", "c.1"}, {"leads", many}},
            "at most 500 leads at a time: send the rest after"},
           {"company_leads",
            {{"id", "c.1"}, {"from", 1}},
            "invalid args `from` for command `company_leads`: "},
       })
    EXPECT_TRUE(shown(call_command(managed, command, args)).starts_with("error: " + reason))
        << command << " " << args.dump() << ": " << shown(call_command(managed, command, args));
  // Checked once after the loop: the log is not cleared in between, so a request sent by any row
  // would show.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
