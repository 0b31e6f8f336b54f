// The visit, profile view, channel and Publora tools against the stand-in
// cloud: the bounds and batches of the lists they send, how the answers of
// several requests join, the look-back of the views, the argument errors,
// and what each tells the window.
#include "desktop/mcp/visits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/mcp/two_sides_test_support.h"
#include "desktop/monitor/handle.h"
#include "testing/apify_server.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

// The path of the org the fixture is signed in to; the routes and the expected targets are built
// on it.
constexpr const char* tools_org = "/v1/orgs/o1";
// A fixed time in milliseconds, given to the state as its clock so that times worked out from now
// can be compared exactly.
constexpr std::int64_t tools_now = 1'800'000'000'000;

// The text of a JSON list of `n` visits with the ids v0, v1 and so on; 0 gives `[]`. The visits
// leave out `origin` on purpose, as a test below checks what is sent in its place.
std::string visits_list(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i)
    out += std::string(i ? "," : "") + R"({"id":"v)" + std::to_string(i) +
           R"(","url":"https://www.linkedin.com/in/p","source":"own","visitedAt":5})";
  return out + "]";
}

// One lead with one view, as the server answers it. Only the two ids vary, being what joined_leads
// reads back; the rest fills the record.
std::string lead_views(std::string_view lead, std::string_view view) {
  return R"({"lead":{"id":")" + std::string(lead) +
         R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/x","createdAt":1,"tagIds":[],)"
         R"("companyTagIds":[]},"views":[{"id":")" +
         std::string(view) + R"(","leadId":")" + std::string(lead) +
         R"(","viewedAt":7,"precision":60000,"createdAt":8,"more":1}]})";
}

// The leads of an answer as "lead:view" pairs.
std::string joined_leads(const std::string& answer) {
  // An error or a protocol error does not start with a brace. It is handed back as it is, so a
  // failed call shows its sentence in the comparison instead of throwing in the parser.
  if (!answer.starts_with("{")) return answer;
  std::string out;
  const Json parsed = Json::parse(answer);
  // Keeps the order of the answer, because the order in which leads from several requests are
  // joined is part of what is tested. Only a lead's first view is read.
  for (const auto& lead : parsed["leads"])
    out += (out.empty() ? "" : " ") + lead["lead"]["id"].get<std::string>() + ":" +
           lead["views"][0]["id"].get<std::string>();
  return out;
}

// The fixture of the visit tools: it fixes the clock and answers the visits route with a handler
// that counts its requests, can refuse a chosen one and notices two running at once. Tests that
// use other routes add them on their own.
class VisitTools : public ToolTest {
 protected:
  // The base set-up runs first, because the lines after it change the state and the server.
  void SetUp() override {
    ToolTest::SetUp();
    state->clocks.system = [] { return tools_now; };
    // Answers half of the visits it gets as new, so a full request of 100 adds 50 and the sum in
    // the tool's answer tells how many requests were added up.
    server.on("POST", std::string(tools_org) + "/visits", [this](const Recorded& r) {
      // fetch_add gives the count before this request, so anything but 0 means another one is
      // still inside the handler. The flag stays set once raised. Overlapping handlers would run
      // on different threads, hence the atomics.
      if (in_flight.fetch_add(1) != 0) overlapped = true;
      const auto n = Json::parse(r.body)["visits"].size();
      // The count is raised before it is compared, so requests are numbered from 1 and a
      // fail_visit_request of 0 refuses none.
      const bool fail = ++visit_requests == fail_visit_request;
      in_flight.fetch_sub(1);
      if (fail) return Reply::refusal(400, "Too many.");
      return Reply::json(200, R"({"recorded":)" + std::to_string(n / 2) + "}");
    });
  }
  // The requests sent after the first `before`, each as its method and its target with the query,
  // so that a row can list them as plain text.
  std::vector<std::string> sent_since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests_since(before)) out.push_back(r.method + " " + r.target);
    return out;
  }
  std::atomic<int> in_flight{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> visit_requests{0};
  std::atomic<int> fail_visit_request{0};
};

// Checks the bound of a call, the split into requests of 100 and what a failure midway answers,
// then that arguments which cannot be read send nothing.
TEST_F(VisitTools, RecordVisitsBoundsTheCallAndSendsAHundredARequestInTurn) {
  struct Row {
    std::size_t visits;
    int fail_at;
    std::size_t requests;
    std::string answer;
  };
  // 500 visits make 5 requests of 100 and 5 times 50 new ones. With 250, the second of the
  // requests of 100, 100 and 50 is refused: the 50 of the first are named in the error and the
  // third is not sent. No visits and one too many both send nothing, but only the latter is an
  // error.
  const std::vector<Row> rows = {
      {0, 0, 0, R"({"recorded":0})"},
      {500, 0, 5, R"({"recorded":250})"},
      {501, 0, 0, "error: send at most 500 visits at once"},
      {250, 2, 2, "error: Too many. (50 recorded before that stay recorded.)"},
  };
  for (const auto& row : rows) {
    // Both are set anew for each row, so `fail_at` counts from the row's own first request.
    visit_requests = 0;
    fail_visit_request = row.fail_at;
    const auto before = count_sent();
    EXPECT_EQ(ask("record_visits", R"({"visits":)" + visits_list(row.visits) + "}"), row.answer) << row.visits;
    EXPECT_EQ(count_sent() - before, row.requests) << row.visits;
  }
  // The flag is not reset between rows, so this speaks for all the requests above: each was
  // answered before the next was sent.
  EXPECT_FALSE(overlapped);
  // A visit without origin goes with null; the rest as given.
  EXPECT_EQ(Json::parse(server.requests().front().body)["visits"][0],
            Json::parse(R"({"id":"v0","url":"https://www.linkedin.com/in/p","source":"own","origin":null,"visitedAt":5})"));
  // Unreadable visits fail the whole call before anything is sent.
  const auto before = count_sent();
  // In turn: an empty id, a source that is not one of the known ones, a key the visit does not
  // have, and no list at all.
  for (const char* args : {R"({"visits":[{"id":"","url":"u","source":"own","visitedAt":1}]})",
                           R"({"visits":[{"id":"a","url":"u","source":"mine","visitedAt":1}]})",
                           R"({"visits":[{"id":"a","url":"u","source":"own","visitedAt":1,"tab":3}]})", "{}"})
    EXPECT_TRUE(ask("record_visits", args).starts_with("rpc -32602 failed to deserialize parameters: ")) << args;
  EXPECT_EQ(count_sent(), before);
}

// Checks how long lists are split and how the answers are joined. Looking up keeps the first
// answer about a lead, while recording keeps the last, since a later answer is the newer state of
// that lead.
TEST_F(VisitTools, ProfileViewsJoinTheirRequestsEachLeadOnce) {
  const std::string o = tools_org;
  // Each request answers the leads named by its first and last profiles, so
  // a lead met in two requests shows which answer stays.
  auto answer_runs = [](std::string_view key) {
    // Makes a handler that reads the list under `key`. A profile's first letter becomes the lead's
    // id and its whole name the view's id, so b99 is answered as view b99 of lead b. The key is
    // copied into a string because the handler outlives this call.
    return [key = std::string(key)](const Recorded& r) {
      const auto list = Json::parse(r.body)[key];
      // Profiles are sent as plain strings and viewers as objects, so the name is taken from
      // either.
      auto name = [&](const Json& item) {
        return item.is_string() ? item.get<std::string>() : item["profile"].get<std::string>();
      };
      const std::string first = name(list.front());
      const std::string last = name(list.back());
      return Reply::json(200, "{\"leads\":[" + lead_views(first.substr(0, 1), first) + "," +
                                  lead_views(last.substr(0, 1), last) + "]}");
    };
  };
  // The keys look crossed but are not: the route ending in `viewers` is asked with a list of
  // profiles, and the one that records views is sent a list of viewers.
  server.on("POST", o + "/profile-views/viewers", answer_runs("profiles"));
  server.on("POST", o + "/profile-views", answer_runs("viewers"));
  // Names the first and the last entry with an a and those between with a b, each followed by its
  // index: 250 gives a0, b1 to b248, a249. Lead a therefore turns up in both the first and the
  // last request.
  auto profiles = [](std::size_t n) {
    Json list = Json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back((i == 0 || i == n - 1 ? "a" : "b") + std::to_string(i));
    return list;
  };
  // The same names as viewers, all with the one precision given.
  auto viewers = [&](std::size_t n, std::int64_t precision) {
    Json list = Json::array();
    for (const auto& p : profiles(n))
      list.push_back({{"profile", p}, {"viewedAt", 1}, {"precision", precision}});
    return list;
  };
  // `runs` holds the number of entries in each request, in the order sent; `told` is whether the
  // window hears that activities changed.
  struct Row {
    const char* tool;
    Json args;
    std::vector<std::size_t> runs;
    std::string leads;
    bool told;
  };
  // Looking up 250 profiles answers a0 and b99, then b100 and b199, then b200 and a249; the first
  // of each lead stays, giving a0 and b99. Recording 101 viewers answers a0 and b99, then a100;
  // here a100 takes the place of a0 and stands last. An empty list sends nothing.
  const std::vector<Row> rows = {
      {"profile_viewers", {{"profiles", profiles(250)}}, {100, 100, 50}, "a:a0 b:b99", false},
      {"profile_viewers", {{"profiles", Json::array()}}, {}, "", false},
      {"record_profile_views", {{"viewers", viewers(101, 60000)}}, {100, 1}, "b:b99 a:a100", true},
      {"record_profile_views", {{"viewers", viewers(1, 1)}}, {1}, "a:a0", true},
  };
  for (const auto& row : rows) {
    const auto before = count_sent();
    {
      // What earlier rows told the window is cleared under the fixture's mutex, so the check below
      // sees this row's messages alone.
      std::lock_guard lock(mutex);
      told.clear();
    }
    EXPECT_EQ(joined_leads(ask(row.tool, row.args.dump())), row.leads) << row.tool;
    std::vector<std::size_t> runs;
    // The list's key differs between the two tools, so its length is read from the body's first
    // member, whatever the name.
    for (const auto& r : server.requests_since(before))
      runs.push_back(Json::parse(r.body).begin()->size());
    EXPECT_EQ(runs, row.runs) << row.tool;
    // Looking up changes nothing and stays silent; recording tells the window once, however many
    // requests it took.
    EXPECT_EQ(window(), row.told ? std::vector<std::string>{R"(monitor-changed ["activities"])"}
                                 : std::vector<std::string>{})
        << row.tool;
  }
  // A viewer without a precision stops the call before anything is sent.
  Json bad = viewers(150, 60000);
  // Index 120 falls in the second request of 100. That nothing is sent shows the whole list is
  // checked before the first request leaves. A precision of 0 counts as none.
  bad[120]["precision"] = 0;
  const auto before = count_sent();
  EXPECT_EQ(ask("record_profile_views", Json{{"viewers", bad}}.dump()),
            "error: the view by b120 has no precision: give the unit its time is rounded to");
  EXPECT_EQ(count_sent(), before);
  // Viewers go with their four fields, a missing headline as null.
  ask("record_profile_views", R"({"viewers":[{"profile":"p","viewedAt":1,"precision":2},["q","",3,4]]})");
  // The second viewer was given as a bare list and is read by position, then sent as an object
  // like the first. Its empty headline stays empty and does not turn into null.
  EXPECT_EQ(Json::parse(last_body())["viewers"],
            Json::parse(R"([{"profile":"p","headline":null,"viewedAt":1,"precision":2},)"
                        R"({"profile":"q","headline":"","viewedAt":3,"precision":4}])"));
}

// Follows the leads snapshot held in the state and the messages to the window through a failure at
// the first request, a failure at a later one, and answers that hold no leads.
TEST_F(VisitTools, AFailedRunDropsTheJoinedAnswersAndTellsNothing) {
  const std::string o = tools_org;
  // Puts an empty snapshot in place, under the lock that guards it; only whether it is still there
  // matters.
  auto keep_snapshot = [&] {
    std::lock_guard lock(state->leads.lock);
    state->leads.snapshot = std::make_shared<search::LeadsSnapshot>();
  };
  // False once the tool has dropped the snapshot, which makes the next reader fetch the leads
  // again.
  auto snapshot_kept = [&] {
    std::lock_guard lock(state->leads.lock);
    return bool(state->leads.snapshot);
  };
  // The first run failing changed nothing on the server.
  keep_snapshot();
  // Taken by one request only, so each step of this test queues its own replies.
  server.once("POST", o + "/profile-views", Reply::refusal(409, "Busy."));
  EXPECT_EQ(ask("record_profile_views", R"({"viewers":[{"profile":"p","viewedAt":1,"precision":1}]})"),
            "error: Busy.");
  // The refused request was the only one, so the snapshot is still right and is kept.
  EXPECT_TRUE(snapshot_kept());
  // A later run failing: the earlier ones stay recorded, so what shows the
  // leads reads them again, but nobody is told of a change.
  server.once("POST", o + "/profile-views", Reply::json(200, "{\"leads\":[" + lead_views("a", "v1") + "]}"));
  // Two replies are queued for the two requests of the list below: the first 100 viewers are taken
  // and the last 50 refused.
  server.once("POST", o + "/profile-views", Reply::refusal(409, "Busy."));
  Json list = Json::array();
  // The same profile 150 times still needs two requests: repeated viewers are not merged before
  // they are sent.
  for (int i = 0; i < 150; ++i) list.push_back({{"profile", "p"}, {"viewedAt", 1}, {"precision", 1}});
  EXPECT_EQ(ask("record_profile_views", Json{{"viewers", list}}.dump()), "error: Busy.");
  EXPECT_TRUE(window().empty());
  // The leads of the first request did change on the server, so the old snapshot must not be used
  // again even though the call as a whole failed.
  EXPECT_FALSE(snapshot_kept());
  // Viewers who are none of the leads change nothing to tell.
  server.once("POST", o + "/profile-views", Reply::json(200, R"({"leads":[]})"));
  // A success with no leads in it: the answer is an ordinary empty record and the window hears
  // nothing.
  EXPECT_EQ(ask("record_profile_views", R"({"viewers":[{"profile":"p","viewedAt":1,"precision":1}]})"),
            R"({"leads":[]})");
  EXPECT_TRUE(window().empty());
  // An answer without leads is of an unexpected shape.
  server.once("POST", o + "/profile-views/viewers", Reply::json(200, R"({"viewers":[]})"));
  // The status says success, but without a `leads` key the answer cannot be read, and the call
  // fails.
  EXPECT_EQ(ask("profile_viewers", R"({"profiles":["p"]})"),
            "error: the server answered 200 OK in an unexpected shape");
}

// Checks the `since` that is worked out from `days` and the fixed clock, both for ordinary values
// and at the ends of the range.
TEST_F(VisitTools, ListProfileViewsLooksBackItsDaysFromNow) {
  // The `total` in the server's answer does not appear in the tool's, which holds the leads alone.
  server.on("GET", std::string(tools_org) + "/profile-views", Reply::json(200, R"({"leads":[],"total":0})"));
  struct Row {
    std::string args;
    std::string since;
  };
  // A day is 86,400,000 ms, so leaving `days` out, or null, looks back 90 days (7,776,000,000) and
  // 7 days is 604,800,000. 0 starts at now. The largest 32-bit count reaches far past the clock's
  // zero and is held at 0 rather than going negative.
  const std::vector<Row> rows = {
      {"{}", std::to_string(tools_now - 7'776'000'000)},
      {R"({"days":null})", std::to_string(tools_now - 7'776'000'000)},
      {R"({"days":7})", std::to_string(tools_now - 604'800'000)},
      {R"({"days":0})", std::to_string(tools_now)},
      {R"({"days":4294967295})", "0"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ask("list_profile_views", row.args), R"({"leads":[]})") << row.args;
    EXPECT_EQ(server.requests().back().target, std::string(tools_org) + "/profile-views?since=" + row.since);
  }
  const auto before = count_sent();
  // Below zero, a fraction, one past the largest 32-bit count, and a key the tool does not take:
  // each is refused as an argument error.
  for (const char* args : {R"({"days":-1})", R"({"days":1.5})", R"({"days":4294967296})", R"({"since":1})"})
    EXPECT_TRUE(ask("list_profile_views", args).starts_with("rpc -32602 ")) << args;
  EXPECT_EQ(count_sent(), before);
}

// One row for each call: the exact request it makes, how its answer begins, and the messages it
// sends to the window, which tell other views what to read again.
TEST_F(VisitTools, EachToolSendsItsRequestAndTellsItsKinds) {
  const std::string o = tools_org;
  // One key record serves all the key routes. It has no `syncedAt`, so the row that lists keys can
  // show that a missing time is answered as null.
  const char* key = R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":"refused","createdBy":"u",)"
                    R"("createdAt":1,"updatedAt":2})";
  server.on("GET", o + "/me/visits", Reply::json(200, member_visits_answer));
  server.on("GET", o + "/members/u2/visits", Reply::refusal(403, "Only an admin can."));
  server.on("PUT", o + "/me/settings", Reply::json(200, member_settings_answer));
  server.on("GET", o + "/publora/keys", Reply::json(200, std::string(R"({"keys":[)") + key + "]}"));
  server.on("POST", o + "/publora/keys", Reply::json(200, std::string(R"({"key":)") + key + R"(,"sameAs":[)" + key + "]}"));
  server.on("PUT", o + "/publora/keys/k1", Reply::json(200, key));
  server.on("DELETE", o + "/publora/keys/k1", Reply::json(200, ""));
  // A key the server does not know is refused with 404, which the tool answers as `removed` false
  // and not as an error.
  server.on("DELETE", o + "/publora/keys/k2", Reply::refusal(404, "No such key."));
  server.on("POST", o + "/publora/keys/k1/sync", Reply::json(200, key));
  server.on("GET", o + "/publora/accounts", Reply::json(200, R"({"accounts":[]})"));
  server.on("PUT", o + "/publora/accounts/a1/owner",
            Reply::json(200, R"({"id":"a1","platformId":"p","platform":"twitter","keyIds":[],"seenAt":1,"createdAt":1,"updatedAt":1})"));
  server.on("GET", o + "/channels", Reply::json(200, R"({"channels":[]})"));
  server.on("PUT", o + "/channels/c1/owner", Reply::json(200, R"({"platform":"twitter","platformId":"c1"})"));
  // The messages as window() writes them: one for calls that touch settings alone, one for those
  // that touch channels too.
  const std::string settings = R"(monitor-changed ["settings"])";
  const std::string both = R"(monitor-changed ["settings","channels"])";
  struct Row {
    const char* tool;
    std::string args;
    std::vector<std::string> requests;
    std::string answer;  // a prefix
    std::vector<std::string> told;
  };
  // Reads tell nothing. Setting the plan sends two messages, in this order, as the visit counts
  // depend on it. Removing a key tells both kinds even if none was removed, and the id `.` makes
  // no request at all yet ends the same way. The two tools without arguments that are given some
  // ignore them.
  const std::vector<Row> rows = {
      {"count_visits", R"({"memberId":"ignored"})", {"GET " + o + "/me/visits"},
       R"({"plan":"premium","profiles":{"day":{"plovern":1,"own":2})", {}},
      {"count_member_visits", R"({"memberId":"u2"})", {"GET " + o + "/members/u2/visits"}, "error: Only an admin can.", {}},
      {"set_linkedin_plan", "{}", {"PUT " + o + "/me/settings"}, R"({"message":"Saved."})",
       {settings, R"(monitor-changed ["visits"])"}},
      {"list_publora_keys", R"({"anything":1})", {"GET " + o + "/publora/keys"},
       R"({"keys":[{"id":"k1","name":"A","hint":"h","publishes":false,"status":"refused","syncedAt":null,)", {}},
      {"add_publora_key", R"({"name":"A","key":" pub_k "})", {"POST " + o + "/publora/keys"},
       R"({"key":{"id":"k1")", {settings}},
      {"update_publora_key", R"({"id":"k1","change":{"publishes":false}})", {"PUT " + o + "/publora/keys/k1"},
       R"({"id":"k1")", {both}},
      {"remove_publora_key", R"({"id":"k1"})", {"DELETE " + o + "/publora/keys/k1"}, R"({"removed":true})", {both}},
      {"remove_publora_key", R"({"id":"k2"})", {"DELETE " + o + "/publora/keys/k2"}, R"({"removed":false})", {both}},
      {"remove_publora_key", R"({"id":"."})", {}, R"({"removed":false})", {both}},
      {"sync_publora_key", R"({"id":"k1"})", {"POST " + o + "/publora/keys/k1/sync"}, R"({"id":"k1")", {settings}},
      {"list_publora_accounts", R"({"platform":"linkedin","key":"k1"})",
       {"GET " + o + "/publora/accounts?platform=linkedin&key=k1"}, R"({"accounts":[]})", {}},
      {"set_publora_account_owner", R"({"id":"a1"})", {"PUT " + o + "/publora/accounts/a1/owner"},
       R"({"id":"a1","platformId":"p","platform":"twitter","name":null)", {both}},
      {"list_channels", "{}", {"GET " + o + "/channels"}, R"({"channels":[]})", {}},
      {"set_channel_owner", R"({"channel":"c1","owner":null})", {"PUT " + o + "/channels/c1/owner"},
       R"({"platform":"twitter","platformId":"c1","displayName":null,"username":null,"profileImageUrl":null,)"
       R"("profileUrl":null,"connectionStatus":null,"owner":null})",
       {R"(monitor-changed ["channels"])"}},
  };
  for (const auto& row : rows) {
    const auto before = count_sent();
    {
      std::lock_guard lock(mutex);
      told.clear();
    }
    const std::string got = ask(row.tool, row.args);
    // Only the beginning is compared, as the full records are long; the requests and messages
    // below are compared whole.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.tool << ": " << got;
    EXPECT_EQ(sent_since(before), row.requests) << row.tool;
    EXPECT_EQ(window(), row.told) << row.tool;
  }
}

// Argument errors are worded by the reader before a handler runs. This pins down their exact text,
// and that a secret given in the wrong place is not repeated in it.
TEST_F(VisitTools, ArgumentErrorsQuoteNoKeyAndSendNothing) {
  const char* bad = "failed to deserialize parameters: ";
  struct Row {
    const char* tool;
    std::string args;
    std::string error;
  };
  // Tools that take a secret name neither the unknown field nor the text they were given: they say
  // `an unknown field` and `a string`. The others may quote both, as with `filter`, `gold` or the
  // integer 1. A nested record follows the same rule, seen in `change`.
  const std::vector<Row> rows = {
      {"add_publora_key", R"({"name":"A"})", "missing field `key`"},
      {"add_publora_key", R"({"name":"A","key":"pub_SECRET","label":"x"})",
       "an unknown field, expected `name` or `key`"},
      {"update_publora_key", R"({"id":"k1","change":"pub_SECRET"})",
       "invalid type: a string, expected struct KeyChange"},
      {"update_publora_key", R"({"id":"k1","change":{"key":"pub_SECRET","hint":1}})",
       "an unknown field, expected one of `name`, `key`, `publishes`"},
      {"update_publora_key", R"({"id":"k1","change":{"key":["pub_SECRET"]}})",
       "invalid type: sequence, expected a string"},
      {"update_publora_key", R"({"id":"k1"})", "missing field `change`"},
      {"remove_publora_key", "{}", "missing field `id`"},
      {"set_linkedin_plan", R"({"plan":"gold"})",
       "unknown variant `gold`, expected one of `free`, `premium`, `sales-navigator`"},
      {"count_member_visits", "{}", "missing field `memberId`"},
      {"set_channel_owner", R"({"channel":"c1","owner":{"kind":"member"}})", "missing field `memberId`"},
      {"set_publora_account_owner", R"({"id":"a1","owner":{"kind":"team"}})",
       "unknown variant `team`, expected `org` or `member`"},
      {"list_publora_accounts", R"({"filter":{"platform":"linkedin"}})",
       "unknown field `filter`, expected `platform` or `key`"},
      {"profile_viewers", R"({"profiles":[1]})", "invalid type: integer `1`, expected a string"},
      {"record_profile_views", R"({"viewers":[{"profile":"p","viewedAt":1,"precision":1,"name":"n"}]})",
       "unknown field `name`, expected one of `profile`, `headline`, `viewedAt`, `precision`"},
  };
  for (const auto& row : rows) {
    const std::string got = ask(row.tool, row.args);
    EXPECT_EQ(got, "rpc -32602 " + std::string(bad) + row.error) << row.tool << " " << row.args;
    // The exact comparison above already covers this; the check keeps holding if a row's expected
    // text is edited.
    EXPECT_EQ(got.find("SECRET"), std::string::npos);
  }
  // Nothing at all was sent in this test, so none of the rows reached the server.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
}

// A server that quotes back the token or key it was sent, in its refusal:
// neither the tool's answer, nor the window's, nor the request log shows it.
class SecretEcho : public TwoSidedTest {
 protected:
  // The refusal quotes the whole body as sent, the secret in its JSON form.
  static Reply echo(const Recorded& r) { return Reply::refusal(400, "Not taken: " + r.body); }
  // The call's answer and its one "api-failed" line quote the body it sent,
  // every secret in it cut.
  void expect_quoted_without_secrets(const std::function<std::string()>& call) {
    // Taken before the call, so that the line this call adds can be told from those of earlier
    // rows.
    const auto logged_before = log.of("api-failed").size();
    const std::string got = call();
    EXPECT_TRUE(got.starts_with("error: Not taken: {")) << got;
    EXPECT_EQ(got.find("SECRET"), std::string::npos) << got;
    // The mark shows that the secret was cut out of the quote, and that the quote was not dropped
    // altogether.
    EXPECT_NE(got.find("(hidden)"), std::string::npos) << got;
    // The secret must have been in the body that was sent, or its absence from the answer would
    // prove nothing.
    ASSERT_TRUE(server.requests().back().body.find("SECRET") != std::string::npos);
    const auto lines = log.of("api-failed");
    // Stops here if the count is off, so that the last line read below is the one this call wrote.
    ASSERT_EQ(lines.size(), logged_before + 1);
    EXPECT_TRUE(lines.back().message.starts_with("Not taken: {")) << lines.back().message;
    EXPECT_EQ(lines.back().message.find("SECRET"), std::string::npos) << lines.back().message;
  }
  struct Row {
    const char* name;
    Json args;
  };
};

// Sends each secret once from the window and once as a tool to routes that quote the body back.
TEST_F(SecretEcho, ARefusalQuotingTheSentSecretShowsItNowhere) {
  const std::string o = "/v1/orgs/o1";
  server.on("PUT", o + "/secrets/github-token", echo);
  server.on("PUT", o + "/secrets/apify-token", echo);
  server.on("PUT", o + "/secrets/publora-key", echo);
  server.on("POST", o + "/publora/keys", echo);
  server.on("PUT", o + "/publora/keys/k1", echo);
  // A quote in the value shows whether its escaped form is cut too.
  const std::vector<Row> rows = {
      {"set_github_token", {{"token", "ghp_SECRET\"one"}}},
      {"set_apify_token", {{"token", "apify_SECRET"}}},
      {"set_publora_key", {{"key", "pub_SECRET\"two"}}},
      {"add_publora_key", {{"name", "Agency"}, {"key", "pub_SECRET\"three"}}},
      {"update_publora_key", {{"id", "k1"}, {"change", {{"key", "pub_SECRET"}}}}},
  };
  // A command and its tool share their name and arguments here, so one row serves both sides.
  for (const auto& row : rows) {
    for (const bool window_side : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (window_side ? " (window)" : " (tool)"));
      expect_quoted_without_secrets(
          [&] { return window_side ? run(row.name, row.args) : ask(row.name, row.args.dump()); });
    }
  }
  // Searches the whole log and not only the failure lines checked for each call.
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
}

// A refusal quoting the session token the request carried as its bearer,
// bare, and the request's secret after "Bearer ", where a quote or a
// backslash in it would end a bearer value early: neither reaches the
// answer, the window or the log.
TEST_F(SecretEcho, ARefusalQuotingTheSessionTokenAndABearerSecretShowsNeither) {
  // Quotes the session token between angle marks and then whichever secret it finds in the body,
  // both taken from the request itself.
  auto echo_all = [](const Recorded& r) {
    const std::string bearer = r.header("authorization").value_or("");
    std::string secret;
    // A GET has no body, and parsing empty text would throw, so an empty object takes its place.
    const Json sent = r.body.empty() ? Json::object() : Json::parse(r.body);
    // Walks nested objects and lists, as a secret may lie below the top level. It is a
    // std::function because the lambda has to call itself by name.
    std::function<void(const Json&)> find = [&](const Json& v) {
      if (v.is_string() && v.get<std::string>().find("SECRET") != std::string::npos) secret = v;
      if (v.is_structured())
        for (const auto& inner : v) find(inner);
    };
    find(sent);
    // The token is what follows the first space of the header. Without a space, find gives npos,
    // and adding 1 wraps to 0, so the whole value would be quoted.
    return Reply::refusal(403, "<<" + bearer.substr(bearer.find(' ') + 1) + ">> may not; Bearer " + secret);
  };
  const std::string o = "/v1/orgs/o1";
  for (const char* path : {"/secrets/github-token", "/secrets/apify-token", "/secrets/publora-key"})
    server.on("PUT", o + path, echo_all);
  server.on("POST", o + "/publora/keys", echo_all);
  server.on("GET", o + "/ideas/i3", echo_all);
  // The window's name of each, then the tool's.
  const struct {
    const char* window;
    const char* tool;
    Json args;
  } rows[] = {
      {"set_github_token", "set_github_token", {{"token", "ghp_SECRET\\\"one"}}},
      {"set_apify_token", "set_apify_token", {{"token", "apify\"SECRET"}}},
      {"add_publora_key", "add_publora_key", {{"name", "Agency"}, {"key", "pub\\SECRET"}}},
      {"idea", "get_idea", {{"id", "i3"}}},
  };
  // The reading row carries no secret in a body, so it tests the session token alone; the others
  // test both in one refusal.
  for (const auto& row : rows) {
    for (const bool window_side : {true, false}) {
      SCOPED_TRACE(std::string(window_side ? row.window : row.tool) +
                   (window_side ? " (window)" : " (tool)"));
      const std::string got = window_side ? run(row.window, row.args) : ask(row.tool, row.args.dump());
      // The text compared ends at `Bearer`, without what follows, so it also fits the row that has
      // no secret to quote.
      EXPECT_TRUE(got.starts_with("error: <<(hidden)>> may not; Bearer")) << got;
      EXPECT_EQ(got.find("SECRET"), std::string::npos) << got;
      // Looks for the token with the marks around it, which is how the refusal quoted it.
      EXPECT_EQ(log.text().find("<<tok-signed-in>>"), std::string::npos) << log.text();
    }
  }
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
}

// An answer of Apify's, to each of a run's three requests, in another shape
// than expected and quoting the token the request carried: the reader's
// quote of it reaches neither the tool's answer, nor the window's, nor the
// log, for a company's look-up or a profile's research.
TEST_F(SecretEcho, AnApifyAnswerOfAnotherShapeQuotingTheTokenShowsItNowhere) {
  const std::string token = "apify-SECRET";
  plovern_testing::ApifyServer apify{token};
  // Points the state's runs at the local server, so no request leaves the machine.
  state->monitor->timing.apify_base = apify.url();
  const std::string o = "/v1/orgs/o1";
  // The token is not given by the caller: the application fetches it from the cloud, so it has to
  // be cut although no argument holds it.
  server.on("GET", o + "/secrets/apify-token", Reply::json(200, Json{{"token", token}}.dump()));
  server.on(
      "GET", o + "/companies/c1",
      Reply::json(200, R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/tamrick",)"
                       R"("industries":[],"specialities":[],"createdBy":"u1","lookedUpAt":5,"leadCount":0,)"
                       R"("tagIds":[],"createdAt":1,"updatedAt":2})"));
  server.on("POST", o + "/researches", Reply::json(201, R"({"id":"r1"})"));
  // Each entry names the actor whose run is scripted, makes the call, and wraps the reader's
  // sentence the way that call words a failure.
  const struct {
    const char* actor;
    std::function<std::string()> call;
    std::function<std::string(const std::string&)> answer;  // of the sentence
  } calls[] = {
      {"harvestapi~linkedin-company", [&] { return ask("look_up_company", R"({"id":"c1"})"); },
       [](const std::string& sentence) { return "error: HarvestAPI failed: " + sentence; }},
      {"harvestapi~linkedin-company",
       [&] {
         // The same look-up from the window's side, expected to fail in the same words as the
         // tool.
         return run("look_up_company", Json{{"id", "c1"}});
       },
       [](const std::string& sentence) { return "error: HarvestAPI failed: " + sentence; }},
      {"harvestapi~linkedin-profile-scraper",
       [&] {
         const std::string got = ask("research_profile", R"({"profile":"linkedin.com/in/mira-kestel"})");
         // Research reports a failed part inside an ordinary answer, so the `failed` list is taken
         // from it. Anything that is not an object is returned whole, and the comparison then
         // shows it.
         return got.starts_with("{") ? Json::parse(got)["failed"].dump() : got;
       },
       [](const std::string& sentence) { return Json::array({"details: " + sentence}).dump(); }},
  };
  for (const auto& call : calls) {
    for (const auto& answer : plovern_testing::answers_quoting(token)) {
      SCOPED_TRACE(std::string(call.actor) + " " + answer.reply.body);
      // Each answer gets a run of its own that is first running and then done, so that all three
      // requests are reached unless one of them fails.
      apify.script(call.actor, {.statuses = {"RUNNING", "SUCCEEDED"}});
      // `step` picks which of the run's requests gets the misshapen reply.
      apify.fail_next(answer.step, answer.reply);
      // The whole sentence is compared, so it has to be the expected one with the token already
      // cut.
      EXPECT_EQ(call.call(), call.answer(answer.sentence));
    }
  }
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
}

// Signing in, joining by invitation with a new account, and changing the
// password (window commands only): the server's refusal comes back and is
// logged as the server worded it, even where a short password stands in it
// many times over; the passwords themselves reach no log line.
TEST_F(SecretEcho, ARefusalOfAPasswordComesBackAsTheServerWordedIt) {
  // The password `a` occurs all through this sentence. Cutting it as a secret would leave the text
  // unreadable, which is why these commands pass the refusal on whole.
  const std::string too_short = "A password takes at least 8 characters, and a has 1.";
  server.on("POST", "/v1/sessions", Reply::refusal(401, "That email and password don't match an account."));
  server.on("POST", "/v1/accounts", Reply::refusal(400, too_short));
  server.on("PUT", "/v1/me/password", Reply::refusal(400, too_short));
  // Accepting an invitation looks the code up first. `hasAccount` false leads on to making an
  // account, the request that is refused here.
  server.on("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"new@x.io","hasAccount":false})"));
  struct Answered {
    const char* name;
    Json args;
    std::string refusal;
  };
  // The first three rows use the one-letter password to show that the wording is untouched. The
  // last three use passwords that can be searched for, with quotes, a space or a backslash in
  // them, to show that none is logged.
  const std::vector<Answered> rows = {
      {"sign_in",
       {{"email", "ann@x.io"}, {"password", "a"}},
       "That email and password don't match an account."},
      {"accept_invitation", {{"code", "CODE"}, {"password", "a"}}, too_short},
      {"change_password", {{"current", "a"}, {"password", "a"}}, too_short},
      {"sign_in",
       {{"email", "ann@x.io"}, {"password", "pw_SECRET\"one"}},
       "That email and password don't match an account."},
      {"accept_invitation", {{"code", "CODE"}, {"password", "pw_SECRET two"}}, too_short},
      {"change_password", {{"current", "old_SECRET\\"}, {"password", "new_SECRET\"three"}}, too_short},
  };
  for (const auto& row : rows) {
    // The brackets make a string of the right part first; the name is a plain pointer, which
    // cannot be added to a literal.
    SCOPED_TRACE(row.name + (" " + row.args.dump()));
    const auto logged_before = log.of("api-failed").size();
    EXPECT_EQ(run(row.name, row.args), "error: " + row.refusal);
    const auto lines = log.of("api-failed");
    // One failure line for each command, although accepting an invitation makes two requests: the
    // look-up succeeds and logs none.
    ASSERT_EQ(lines.size(), logged_before + 1);
    EXPECT_EQ(lines.back().message, row.refusal);
  }
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
  // No mark anywhere in the log: nothing was cut from the refusals, so their text is truly the
  // server's.
  EXPECT_EQ(log.text().find("(hidden)"), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::testing
