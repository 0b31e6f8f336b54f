// The stage and tag window commands against the stand-in cloud: the request
// lines and bodies each sends, the text the page gets, and nothing sent when
// an argument does not read.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_cards.h"
#include "desktop/shell/managed_state.h"

namespace plovern_lib::testing {
namespace {

using namespace cards;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// Holds no stageRule, so read_stage_rule has to answer with the default rule: 30 days, 2 signals
// and 3 comments for warm, 5 comments and 45 days for cold, 30 days for invites.
constexpr const char* window_settings_json =
    R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"importance":{},"mockPublora":false,"secrets":{}})";
// Compared as text inside request bodies, so its key order and lack of spaces must match what the
// client writes. The 400 days and 0 signals are deliberately outside the bounds.
constexpr const char* window_rule_json =
    R"({"warm":{"windowDays":400,"signals":0,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";
// The slash in the id forces escaping in the path, and the spaces around the name show that it is
// passed on untrimmed. It serves both as the server's reply and as the expected answer, so each
// field must survive in this order.
constexpr const char* window_tag_json = R"({"id":"t/1","name":" n ","description":"d","createdBy":"u1","createdAt":1,"updatedAt":2})";
// A sparse reply that leaves out the optional fields; window_lead_written below is the same lead
// as the page gets it.
constexpr const char* window_lead_json =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1,"tagIds":["t1"],"companyTagIds":[],"stage":"warm"})";
// Fields absent from the reply, such as name and archivedAt, are written as null, so the page sees
// the same keys for each lead.
constexpr const char* window_lead_written =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,"pictureUrl":null,)"
    R"("headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":["t1"],)"
    R"("companyTagIds":[],"stage":"warm"})";
// Already carries its empty fields as null, so unlike the lead it can be both the reply and the
// expected answer.
constexpr const char* window_company_json =
    R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/tamrick/","linkedinId":null,"name":null,)"
    R"("tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],"specialities":[],)"
    R"("employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,"headquarters":null,)"
    R"("companyType":null,"phone":null,"assigneeId":null,"createdBy":"u1","lookedUpAt":null,"leadCount":3,)"
    R"("tagIds":[],"createdAt":1,"updatedAt":2})";
// The history entry has no fromStage; the expected answer shows it as null.
constexpr const char* window_stage_json =
    R"({"stage":"cold","reason":{"rule":"unanswered","comments":5,"since":7},"line":"l","since":1,)"
    R"("computedAt":2,"connections":[],"marks":[],"history":[{"toStage":"cold","changedAt":1}]})";
// Has exactly the four keys a reading may carry. The tests below drop one, add a fifth or change a
// value to get their refusals.
constexpr const char* window_reading =
    R"({"leadUrl":"linkedin.com/in/a","state":"not-connected","source":"manual","seenAt":5})";

// Fixture with a reply for each stage, mark, connection and tag request that the tables below send
// to the server. Ids are registered in their escaped form, and the ids gone and none stand for
// what the server does not know.
class StageCommands : public DottedOrgTest {
 protected:
  void SetUp() override {
    DottedOrgTest::SetUp();
    managed.manage(state);
    const std::string o = dotted_org;
    server.on("GET", o + "/settings", Reply::json(200, window_settings_json));
    server.on("PUT", o + "/settings", Reply::json(200, window_settings_json));
    server.on("POST", o + "/stages/preview",
              Reply::json(200, R"({"counts":[{"stage":"warm","saved":1,"proposed":2},{"stage":"new","saved":0,"proposed":0}]})"));
    // The marks succeed with empty bodies, 200 for setting and 204 for clearing, so the operations
    // must not need JSON in the reply. Only converted can be set and only messaged cleared here.
    for (const char* id : {"a", "b%2Fc"}) {
      server.on("PUT", o + "/leads/" + id + "/marks/converted", Reply::json(200, ""));
      server.on("DELETE", o + "/leads/" + id + "/marks/messaged", Reply::json(204, ""));
    }
    server.on("GET", o + "/leads/l%2E1/stage", Reply::json(200, window_stage_json));
    server.on("GET", o + "/leads/gone/stage", Reply::refusal(404, "No lead."));
    // Answers with the number of readings received, so a 2 in the page's answer shows that both
    // equal readings were sent and none was merged.
    server.on("POST", o + "/leads/connections",
              [](const Recorded& r) {
                // Doubled braces are literal ones to fmt; two readings give {"recorded":2}.
                return Reply::json(200, fmt::format(R"({{"recorded":{}}})", Json::parse(r.body)["readings"].size()));
              });
    server.on("GET", o + "/company-tags", Reply::json(200, R"({"tags":[]})"));
    server.on("GET", o + "/lead-tags", Reply::json(200, std::string(R"({"tags":[)") + window_tag_json + "]}"));
    server.on("POST", o + "/lead-tags", Reply::json(201, window_tag_json));
    server.on("PUT", o + "/company-tags/t%2F1", Reply::json(200, window_tag_json));
    // The same 404 is treated in two ways: changing an unknown tag is an error, while removing
    // one, as set up below, just answers false.
    server.on("PUT", o + "/lead-tags/none", Reply::refusal(404, "No tag."));
    server.on("DELETE", o + "/lead-tags/t%2F1", Reply::json(204, ""));
    server.on("DELETE", o + "/company-tags/none", Reply::refusal(404, "No tag."));
    server.on("PUT", o + "/leads/l1/tags", Reply::json(200, window_lead_json));
    server.on("PUT", o + "/leads/gone/tags", Reply::refusal(404, "No lead."));
    server.on("PUT", o + "/companies/c1/tags", Reply::json(200, window_company_json));
  }
  ManagedState managed;
};

// Calls each command and compares the whole answer and each request with its body, so a changed
// key order, an extra request or a lost null fails the row.
TEST_F(StageCommands, EachSendsWhatItsOperationSends) {
  const std::string o = dotted_org;
  // One command with its arguments and the exact outcome. Errors are written as shown() gives
  // them, with "error: " in front.
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;  // "METHOD target body", in order
    std::string answer;
    bool any_order = false;  // requests made at once
  };
  const Json rule = Json::parse(window_rule_json);
  // Ids that would change the path, "." and "..", are refused unsent, while l.1 and t/1 are sent
  // escaped. An empty list is an error for marks but answers 0 for readings. A tag's name of
  // blanks only is refused, yet " n " goes out as it is. Repeated tag ids and their order are
  // kept. The subject picks the path, lead-tags or company-tags, and the word used in the error.
  const std::vector<Row> rows = {
      {"read_stage_rule", Json::object(), {"GET " + o + "/settings "},
       R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})"},
      {"preview_stage_rule", {{"stageRule", rule}}, {"POST " + o + "/stages/preview {\"stageRule\":" + window_rule_json + "}"},
       R"({"counts":[{"stage":"warm","saved":1,"proposed":2},{"stage":"new","saved":0,"proposed":0}]})"},
      // Out of the stated bounds, sent all the same: the server decides.
      {"set_stage_rule", {{"stageRule", rule}}, {"PUT " + o + "/settings {\"stageRule\":" + window_rule_json + "}"}, "null"},
      {"set_lead_marks", {{"leadIds", {"a", "b/c"}}, {"mark", "converted"}},
       {"PUT " + o + "/leads/a/marks/converted {}", "PUT " + o + "/leads/b%2Fc/marks/converted {}"}, "null", true},
      {"clear_lead_marks", {{"leadIds", {"b/c"}}, {"mark", "messaged"}},
       {"DELETE " + o + "/leads/b%2Fc/marks/messaged {}"}, "null"},
      {"set_lead_marks", {{"leadIds", Json::array()}, {"mark", "converted"}}, {}, "error: name 1 to 100 leads at once"},
      {"read_lead_stage", {{"leadId", "l.1"}}, {"GET " + o + "/leads/l%2E1/stage "},
       R"({"stage":"cold","reason":{"rule":"unanswered","comments":5,"since":7},"line":"l","since":1,)"
       R"("computedAt":2,"connections":[],"marks":[],"history":[{"fromStage":null,"toStage":"cold","changedAt":1}]})"},
      {"read_lead_stage", {{"leadId", "gone"}}, {"GET " + o + "/leads/gone/stage "}, "error: no such lead"},
      {"read_lead_stage", {{"leadId", ".."}}, {}, "error: no such lead"},
      {"record_connections", {{"readings", Json::array()}}, {}, "0"},
      {"record_connections", {{"readings", {Json::parse(window_reading), Json::parse(window_reading)}}},
       {"POST " + o + "/leads/connections {\"readings\":[" + window_reading + "," + window_reading + "]}"}, "2"},
      {"subject_tags", {{"subject", "company"}}, {"GET " + o + "/company-tags "}, "[]"},
      {"subject_tags", {{"subject", "lead"}}, {"GET " + o + "/lead-tags "}, std::string("[") + window_tag_json + "]"},
      {"add_subject_tag", {{"subject", "lead"}, {"name", " n "}, {"description", "d"}},
       {"POST " + o + "/lead-tags {\"name\":\" n \",\"description\":\"d\"}"}, window_tag_json},
      {"add_subject_tag", {{"subject", "company"}, {"name", " \t"}, {"description", "d"}}, {}, "error: a tag needs a name"},
      {"add_subject_tag", {{"subject", "company"}, {"name", "n"}, {"description", " "}}, {},
       "error: a tag needs a description: what a company must be to get it"},
      {"update_subject_tag", {{"subject", "company"}, {"id", "t/1"}, {"name", "n"}, {"description", "d"}},
       {"PUT " + o + "/company-tags/t%2F1 {\"name\":\"n\",\"description\":\"d\"}"}, window_tag_json},
      {"update_subject_tag", {{"subject", "lead"}, {"id", "none"}, {"name", "n"}, {"description", "d"}},
       {"PUT " + o + "/lead-tags/none {\"name\":\"n\",\"description\":\"d\"}"}, "error: no such lead tag"},
      {"update_subject_tag", {{"subject", "company"}, {"id", "."}, {"name", "n"}, {"description", "d"}}, {},
       "error: no such company tag"},
      {"remove_subject_tag", {{"subject", "lead"}, {"id", "t/1"}}, {"DELETE " + o + "/lead-tags/t%2F1 "}, "true"},
      {"remove_subject_tag", {{"subject", "company"}, {"id", "none"}}, {"DELETE " + o + "/company-tags/none "}, "false"},
      {"remove_subject_tag", {{"subject", "company"}, {"id", ""}}, {}, "false"},
      {"tag_lead", {{"id", "l1"}, {"tagIds", Json::array()}}, {"PUT " + o + "/leads/l1/tags {\"tagIds\":[]}"}, window_lead_written},
      {"tag_lead", {{"id", "gone"}, {"tagIds", {"t1", "t1"}}}, {"PUT " + o + "/leads/gone/tags {\"tagIds\":[\"t1\",\"t1\"]}"},
       "error: no such lead"},
      {"tag_company", {{"id", "c1"}, {"tagIds", {"t2", "t1"}}}, {"PUT " + o + "/companies/c1/tags {\"tagIds\":[\"t2\",\"t1\"]}"},
       window_company_json},
      {"tag_company", {{"id", ".."}, {"tagIds", Json::array()}}, {}, "error: no such company"},
  };
  for (const auto& row : rows) {
    // The log covers the whole test, so this count marks where the row's own requests begin.
    const auto before = server.requests().size();
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_EQ(got, row.answer) << row.command << " " << row.args.dump();
    std::vector<std::string> sent;
    for (const auto& rec : server.requests_since(before))
      sent.push_back(rec.method + " " + rec.target + " " + rec.body);
    auto expected = row.requests;
    // Both sides are sorted because the two marks may reach the server in either order; the sort
    // still catches a missing, extra or altered request. Rows without the flag must match in
    // order.
    if (row.any_order) {
      std::sort(sent.begin(), sent.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(sent, expected) << row.command << " " << row.args.dump();
  }
}

// Each call fails while its arguments are read, before the operation runs, and the page must be
// told which argument of which command was wrong and why. The end of the test checks refusals made
// inside the operations, with the session gone.
TEST_F(StageCommands, UnreadableArgumentsSendNothing) {
  // A rule must be complete: leaving out one field is refused rather than filled with a default,
  // although read_stage_rule supplies defaults when no rule is saved.
  Json short_rule = Json::parse(window_rule_json);
  short_rule.erase("inviteDays");
  // The extra key sits one level down, in warm, to show that nested objects refuse unknown fields
  // too; the message then lists the fields of warm, not of the rule.
  Json wide_rule = Json::parse(window_rule_json);
  wide_rule["warm"]["hours"] = 1;
  // Placed second in its row, after a good reading, so one bad element must refuse the whole list.
  Json no_seen = Json::parse(window_reading);
  no_seen.erase("seenAt");
  Json fifth = Json::parse(window_reading);
  fifth["tab"] = 1;
  // The time is a whole number, so 1.5 must be refused and not cut to 1.
  Json fraction = Json::parse(window_reading);
  fraction["seenAt"] = 1.5;
  // An absent argument and one that does not read share the same opening, "invalid args ... for
  // command ...", and differ only after the colon. An empty id is refused both alone and inside a
  // list. Variants match by case, so Lead is not lead.
  const std::vector<std::tuple<const char*, Json, std::string>> rows = {
      {"set_stage_rule", {{"stageRule", short_rule}}, "invalid args `stageRule` for command `set_stage_rule`: missing field `inviteDays`"},
      {"set_stage_rule", {{"stageRule", wide_rule}},
       "invalid args `stageRule` for command `set_stage_rule`: unknown field `hours`, expected one of `windowDays`, `signals`, `comments`"},
      {"preview_stage_rule", Json::object(),
       "invalid args `stageRule` for command `preview_stage_rule`: command preview_stage_rule missing required key stageRule"},
      {"set_lead_marks", {{"leadIds", {"a"}}, {"mark", "replied"}},
       "invalid args `mark` for command `set_lead_marks`: unknown variant `replied`, expected `messaged` or `converted`"},
      {"clear_lead_marks", {{"leadIds", {"a", ""}}, {"mark", "messaged"}},
       "invalid args `leadIds` for command `clear_lead_marks`: an id is never empty"},
      {"read_lead_stage", {{"leadId", ""}}, "invalid args `leadId` for command `read_lead_stage`: an id is never empty"},
      {"record_connections", {{"readings", {Json::parse(window_reading), no_seen}}},
       "invalid args `readings` for command `record_connections`: missing field `seenAt`"},
      {"record_connections", {{"readings", {fifth}}},
       "invalid args `readings` for command `record_connections`: unknown field `tab`, expected one of `leadUrl`, `state`, `source`, `seenAt`"},
      {"record_connections", {{"readings", {fraction}}},
       "invalid args `readings` for command `record_connections`: invalid type: floating point `1.5`, expected i64"},
      {"subject_tags", {{"subject", "Lead"}},
       "invalid args `subject` for command `subject_tags`: unknown variant `Lead`, expected `lead` or `company`"},
      {"remove_subject_tag", {{"subject", "companies"}, {"id", "x"}},
       "invalid args `subject` for command `remove_subject_tag`: unknown variant `companies`, expected `lead` or `company`"},
      {"add_subject_tag", {{"subject", "lead"}, {"name", "n"}},
       "invalid args `description` for command `add_subject_tag`: command add_subject_tag missing required key description"},
      {"tag_lead", {{"id", "l1"}}, "invalid args `tagIds` for command `tag_lead`: command tag_lead missing required key tagIds"},
  };
  for (const auto& [command, args, sentence] : rows) {
    const std::string got = shown(call_command(managed, command, args));
    // Some messages may end in a position starting with " at line", which is cut off before
    // comparing. Where there is none, find gives npos and substr keeps the whole text.
    EXPECT_EQ(got.substr(0, got.find(" at line")), "error: " + sentence) << command;
  }
  // Checked once for all rows, since the log starts empty and a single request from any of them
  // would show here.
  EXPECT_TRUE(server.requests().empty());
  // The texts are checked before the session.
  keep_session("{}");
  ManagedState signed_out;  // a second state of a managed type would be ignored
  signed_out.manage(state);
  // The blank name is reported although nobody is signed in, so the text check has to come before
  // the session is read.
  EXPECT_EQ(shown(call_command(signed_out, "add_subject_tag", {{"subject", "lead"}, {"name", ""}, {"description", "d"}})),
            "error: a tag needs a name");
  // With a session, the same empty list answers 0 without a request, as the table in the test
  // above shows. Here the missing session must win over that shortcut.
  EXPECT_EQ(shown(call_command(signed_out, "record_connections", {{"readings", Json::array()}})),
            std::string("error: You're signed out. Sign in again."));
}

// Follows the cursor from page to page and checks that the member's warm leads come out once each,
// in pages of 50, with leads in another stage or of another owner left out.
TEST_F(StageCommands, LeadsToConnectArePagedToTheLast) {
  const std::string o = dotted_org;
  // 130 leads of the member's, 120 of them warm, and warm leads of another.
  std::string leads, candidates;
  // Three bands: 0 to 119 are warm and owned by u1, 120 to 129 are u1's but connected, and 130 to
  // 139 are warm but u2's. Only the first band may be listed. The cursor l125 used at the end
  // falls in the second, so it names a lead that exists but is not warm.
  for (int i = 0; i < 140; ++i) {
    const char* stage = i < 120 ? "warm" : i < 130 ? "connected" : "warm";
    const char* owner = i < 130 ? "u1" : "u2";
    // Ids are padded to three digits, so l007 sorts before l010 as text just as by number. The
    // first argument puts a comma before each entry but the first.
    leads += fmt::format(R"({}{{"id":"l{:03}","ownerId":"{}","linkedinUrl":"https://www.linkedin.com/in/p{}",)"
                         R"("createdAt":{},"tagIds":[],"companyTagIds":[],"stage":"{}"}})",
                         i ? "," : "", i, owner, i, i, stage);
    // Each lead gets a matching candidate with equal, empty counts, so nothing here sets one lead
    // apart from another.
    candidates += fmt::format(R"({}{{"leadId":"l{:03}","lookedUp":true,"high":0,"medium":0,"tags":[]}})", i ? "," : "", i);
  }
  server.on("GET", "/v1/me", Reply::json(200, ann_json));
  server.on("GET", o + "/leads/all", Reply::json(200, R"({"leads":[)" + leads + "]}"));
  server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[)" + candidates + "]}"));
  server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
  std::vector<std::size_t> sizes;
  // The first call names no cursor; the argument is optional, and its absence asks for the first
  // page.
  Json args = Json::object();
  std::set<std::string> seen;
  // Three pages are expected. The limit of four leaves room for one too many to show up in sizes,
  // and ends the loop if next never becomes null.
  for (int page = 0; page < 4; ++page) {
    auto got = call_command(managed, "list_leads_to_connect", args);
    // ASSERT stops the test here, because value() below needs an answer that is both present and
    // not an error.
    ASSERT_TRUE(got.answer && *got.answer) << shown(got);
    const Json& answer = got.answer->value();
    // The total counts the warm leads over all pages, so it stays 120 on the last page, which
    // holds only 20.
    EXPECT_EQ(answer["total"], 120);
    sizes.push_back(answer["leads"].size());
    for (const auto& lead : answer["leads"]) {
      EXPECT_EQ(lead["stage"], "warm");
      EXPECT_EQ(lead["ownerId"], "u1");
      seen.insert(lead["id"].get<std::string>());
    }
    if (answer["next"].is_null()) break;
    // The next value is handed back unchanged as the cursor; the test does not rely on what it
    // holds.
    args = {{"cursor", answer["next"]}};
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  // The page sizes add up to 120, so 120 distinct ids mean that no lead was repeated at a page
  // border and none was skipped.
  EXPECT_EQ(seen.size(), 120u);
  // Who is signed in is read on every call.
  EXPECT_EQ(server.count("GET", "/v1/me"), 3u);
  // A cursor that names no warm lead gives an empty last page.
  EXPECT_EQ(shown(call_command(managed, "list_leads_to_connect", {{"cursor", "l125"}})),
            R"({"leads":[],"total":120,"next":null})");
}

}  // namespace
}  // namespace plovern_lib::testing
