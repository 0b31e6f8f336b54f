// The Leads screen's window commands against the stand-in cloud: the request
// lines and bodies each sends, the text the page gets, and nothing sent when
// an argument does not read.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_cards.h"
#include "desktop/shell/managed_state.h"

namespace plovern_lib::testing {
namespace {

using namespace cards;
using plovern_testing::Reply;

// The lead as the cloud sends it, with its optional fields left out.
constexpr const char* lead_a =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1,"tagIds":[],"companyTagIds":[]})";
// The same lead as the page gets it: each field the cloud left out is written as null, so the page
// finds the same keys on every lead.
constexpr const char* lead_a_written =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,"pictureUrl":null,)"
    R"("headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";

// Sets up a reply for each route the commands use, under an organisation path held in dotted_org.
// The tests can then compare whole request lines, escaping included.
class LeadCommands : public DottedOrgTest {
 protected:
  void SetUp() override {
    DottedOrgTest::SetUp();
    managed.manage(state);
    const std::string o = dotted_org;
    server.on("GET", o + "/leads/all", Reply::json(200, std::string(R"({"leads":[)") + lead_a + "]}"));
    server.on("GET", o + "/runs/candidates",
              Reply::json(200, R"({"leads":[{"leadId":"a","lookedUp":true,"high":0,"medium":0,"tags":[]}]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
    // The total of 7 differs from the one lead sent, so the archived list's answer shows that the
    // total is the cloud's and not a count of the page. The unknown key x has to be ignored.
    server.on("GET", o + "/leads", Reply::json(200, std::string(R"({"leads":[)") + lead_a + R"(],"total":7,"x":1})"));
    // The route is in escaped form: the id "l/1 x" must arrive as l%2F1%20x, since a bare slash
    // would split it into two path segments and miss this reply.
    server.on("GET", o + "/leads/l%2F1%20x/activities",
              Reply::json(200, R"({"activities":[)" + card_activity_json("a.1") + R"(],"next":"n"})"));
    // With no activities there are no cards to ask for, and the missing next reaches the page as
    // null.
    server.on("GET", o + "/leads/l1/activities", Reply::json(200, R"({"activities":[]})"));
    server.on("POST", o + "/activities/cards", Reply::json(200, cards_json({"a.1"})));
    // The cloud's blacklisted list reaches the page under the name blocked.
    server.on("POST", o + "/leads",
              Reply::json(200, std::string(R"({"leads":[)") + lead_a + R"(],"rejected":["b"],"blacklisted":[]})"));
    server.on("PUT", o + "/leads/owner", Reply::json(200, R"({"assigned":1})"));
    // All three actions get the count 2. Archiving and unarchiving pass it on as a number, while
    // remove_lead answers a boolean, which is false for this count.
    for (const char* action : {"archive", "unarchive", "remove"})
      server.on("POST", o + "/leads/" + action, Reply::json(200, R"({"n":2})"));
  }
  ManagedState managed;
};

// The rows run in order on one state and depend on it: the first list_leads fetches the snapshot
// that the next list and count rows are answered from. Moving or dropping that row would change
// the requests the later ones send.
TEST_F(LeadCommands, EachSendsWhatItsOperationSends) {
  const std::string o = dotted_org;
  struct Row {
    const char* command;
    Json args;
    // A request without a body still ends in the space before it, hence the trailing blank in the
    // GET lines.
    std::vector<std::string> requests;  // "METHOD target body", in order
    std::string answer;
    // The first list_leads sends its three requests together, so their order of arrival can differ
    // from run to run.
    bool any_order = false;  // requests made at once
  };
  const std::string page = std::string(R"({"leads":[)") + lead_a_written + R"(],"total":1,"next":null})";
  // A limit of 0 and a null cursor read as if not given, while an empty cursor gives an empty page
  // with the total unchanged. A null search or from is left out of the request, but an empty
  // search is sent as "search=". The ids ".." and "" are refused before anything is sent. Added
  // text is split at commas, so "a, b" goes out as "a\nb". Repeated ids are sent as given, and an
  // empty list of ids answers 0 without a request.
  const std::vector<Row> rows = {
      {"list_leads",
       {{"query", Json::object()}},
       {"GET " + o + "/leads/all ", "GET " + o + "/runs/candidates ", "GET " + o + "/tags "},
       page,
       true},
      // The snapshot is still young: nothing is sent.
      {"list_leads", {{"query", {{"limit", 0}, {"cursor", nullptr}}}}, {}, page},
      {"list_leads",
       {{"query", {{"cursor", ""}}}},
       {},
       R"({"leads":[],"total":1,"next":null})"},
      {"count_leads",
       {{"query", {{"tiers", {"quiet"}}}}},
       {},
       R"({"all":1,"fresh":0,"active":{"all":0,"high":0,"medium":0,"other":0},)"
       R"("quiet":{"all":0,"high":0,"medium":0,"other":0},"dormant":1})"},
      {"count_leads", {{"query", {{"regex", "("}}}}, {}, "error: not a valid regular expression: "},
      {"leads", Json::object(), {"GET " + o + "/leads/all "}, std::string("[") + lead_a_written + "]"},
      {"archived_leads",
       Json::object(),
       {"GET " + o + "/leads?archived=true&limit=50 "},
       std::string(R"({"leads":[)") + lead_a_written + R"(],"total":7,"next":null})"},
      {"archived_leads",
       {{"search", "a b"}, {"from", "x/y"}},
       {"GET " + o + "/leads?archived=true&search=a%20b&from=x%2Fy&limit=50 "},
       "{"},
      {"archived_leads", {{"search", ""}, {"from", nullptr}}, {"GET " + o + "/leads?archived=true&search=&limit=50 "}, "{"},
      {"lead_activities",
       {{"id", "l/1 x"}},
       {"GET " + o + "/leads/l%2F1%20x/activities?limit=20 ", "POST " + o + "/activities/cards {\"ids\":[\"a.1\"]}"},
       R"({"activities":[{"activity":{"id":"a.1","leadId":"l1","leadName":null)"},
      {"lead_activities",
       {{"id", "l1"}, {"from", "n"}},
       {"GET " + o + "/leads/l1/activities?from=n&limit=20 "},
       R"({"activities":[],"next":null})"},
      {"lead_activities", {{"id", ".."}}, {}, "error: no such lead"},
      {"lead_profile", {{"id", ""}}, {}, "error: no such lead"},
      {"add_leads",
       {{"text", "a, b"}},
       {"POST " + o + "/leads {\"text\":\"a\\nb\",\"details\":[]}"},
       std::string(R"({"leads":[)") + lead_a_written + R"(],"rejected":["b"],"blocked":[]})"},
      {"assign_leads",
       {{"ids", {"a", "a"}}, {"owner", "u2"}},
       {"PUT " + o + "/leads/owner {\"leads\":[\"a\",\"a\"],\"owner\":\"u2\"}"},
       "1"},
      {"archive_leads", {{"ids", {"a"}}}, {"POST " + o + "/leads/archive {\"leads\":[\"a\"]}"}, "2"},
      {"unarchive_leads", {{"ids", {"a"}}}, {"POST " + o + "/leads/unarchive {\"leads\":[\"a\"]}"}, "2"},
      {"remove_leads", {{"ids", Json::array()}}, {}, "0"},
      {"remove_lead", {{"id", "a"}}, {"POST " + o + "/leads/remove {\"leads\":[\"a\"]}"}, "false"},
  };
  for (const auto& row : rows) {
    // Requests pile up over the rows, so each row looks only at those made after this count.
    const auto before = server.requests().size();
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << " " << row.args.dump() << ": " << got;
    // A whole object or array is the whole answer; anything else a prefix.
    if (row.answer.ends_with("}") || row.answer.ends_with("]")) {
      EXPECT_EQ(got, row.answer) << row.command;
    }
    std::vector<std::string> sent;
    for (const auto& rec : server.requests_since(before))
      sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    auto expected = row.requests;
    // Sorting both sides keeps the check on what was sent and how often, and drops only the order.
    if (row.any_order) {
      std::sort(sent.begin(), sent.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(sent, expected) << row.command << " " << row.args.dump();
  }
}

// Arguments are read before the command's own work starts, so a bad one must cost no request and
// no event.
TEST_F(LeadCommands, UnreadableArgumentsSendNothing) {
  // The rows cover a missing key, a null, a wrong type, an unknown field and an unknown variant.
  // Arguments are read in the order the table names them: assign_leads without ids and with the
  // number 1 as owner complains of ids, the first of the two.
  const std::vector<std::tuple<const char*, Json, std::string>> rows = {
      {"list_leads", Json::object(), "invalid args `query` for command `list_leads`: command list_leads missing required key query"},
      {"list_leads", {{"query", {{"tier", Json::array()}}}}, "invalid args `query` for command `list_leads`: unknown field `tier`"},
      {"count_leads", {{"query", {{"owners", nullptr}}}}, "invalid args `query` for command `count_leads`: invalid type: null"},
      {"count_leads", {{"query", {{"tiers", {"warm"}}}}}, "invalid args `query` for command `count_leads`: unknown variant `warm`"},
      {"lead_activities", {{"from", "x"}}, "invalid args `id` for command `lead_activities`"},
      {"lead_profile", {{"id", 5}}, "invalid args `id` for command `lead_profile`: invalid type: integer `5`"},
      {"add_leads", {{"text", nullptr}}, "invalid args `text` for command `add_leads`"},
      {"assign_leads", {{"owner", 1}}, "invalid args `ids` for command `assign_leads`"},
      {"assign_leads", {{"ids", {"a"}}}, "invalid args `owner` for command `assign_leads`"},
      {"archive_leads", {{"ids", "a"}}, "invalid args `ids` for command `archive_leads`"},
      {"remove_lead", {{"id", {"a"}}}, "invalid args `id` for command `remove_lead`"},
      {"archived_leads", {{"search", 3}}, "invalid args `search` for command `archived_leads`"},
  };
  for (const auto& [command, args, message] : rows) {
    const std::string got = shown(call_command(managed, command, args));
    // Most rows give only the start of the message, enough to name the argument and the command;
    // the reader's own reason may follow.
    EXPECT_TRUE(got.starts_with("error: " + message)) << command << ": " << got;
  }
  // Checked once after all rows, which is enough because any single request would remain on
  // record. No snapshot exists in this test, so a list_leads that got past its arguments would
  // have had to fetch one and would show here.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
