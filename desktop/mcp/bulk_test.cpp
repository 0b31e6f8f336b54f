// The bulk, schedule and run tools through the dispatcher against the stand-in
// cloud: what each sends and tells the window, the selectors' reading, the
// schedule queries and limits, and the page fit of runs, checks and
// schedules; with the golden schemas of their records.
#include "desktop/mcp/bulk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "desktop/mcp/session.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/state/runs.h"
#include "desktop/state/schedules.h"
#include "json/record.h"
#include "testing/source_files.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// One tool call and everything expected of it. The rows are brace lists in member order, so a new
// member belongs at the end or every row must change.
struct Row {
  const char* tool;
  std::string args;
  std::string answer;  // the structured content, "error: …" or "rpc …"
  // Compared whole and in order, so `{}` asserts that the call sent nothing at all.
  std::vector<std::string> sent;
  // The lines the window got during the call, also compared whole; `{}` means it was told nothing.
  std::vector<std::string> told;
};

class BulkTools : public testing::ToolTest {
 protected:
  // "METHOD target body" of the requests since `from`.
  std::vector<std::string> since(std::size_t from) {
    std::vector<std::string> out;
    // `auto` takes a copy, so the loop walks one fixed snapshot of the log.
    auto all = server.requests();
    // An empty body adds no trailing space, so a GET reads as "GET target" alone.
    for (std::size_t i = from; i < all.size(); ++i)
      out.push_back(all[i].method + " " + all[i].target + (all[i].body.empty() ? "" : " " + all[i].body));
    return out;
  }
  void check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      // Both marks must be taken before `ask`, or the row would miss its own traffic. The checks
      // are EXPECTs, so a failing row does not keep the later ones from running, and the tool and
      // arguments in the message tell which row it was.
      const auto before = server.requests().size();
      const auto told_before = window().size();
      EXPECT_EQ(ask(row.tool, row.args), row.answer) << row.tool << " " << row.args;
      EXPECT_EQ(since(before), row.sent) << row.tool << " " << row.args;
      // Held in a variable so that `begin` and `end` below belong to the same vector. The cast is
      // there because iterator offsets are signed and the mark is not.
      auto told = window();
      EXPECT_EQ(std::vector<std::string>(told.begin() + static_cast<std::ptrdiff_t>(told_before), told.end()),
                row.told)
          << row.tool << " " << row.args;
    }
  }
};

constexpr const char* o = "/v1/orgs/o1";
// The window line expected for a change of one kind. A tool that changes two kinds gets both in
// one line, which the rows of schedule_activities write out. Locals named the same in AsListed
// hide these.
const std::string activities = R"(monitor-changed ["activities"])";
const std::string schedules = R"(monitor-changed ["schedules"])";
const std::string proposals = R"(monitor-changed ["proposals"])";
// The two empty results differ in shape: a Many counts, so `done` is 0, while a Bulk lists ids, so
// `done` is `[]`, and has `remaining` besides.
const std::string none = R"({"done":0,"skipped":[]})";
const std::string empty_bulk = R"({"done":[],"skipped":[],"remaining":0})";

TEST_F(BulkTools, RequestsAndNotifiedKindsPerToolEmptyCasesIncluded) {
  const std::string O = o;
  // Each of these routes answers the ids it acted on, here just "a" whatever is asked. The tools
  // count from that answer, so `done` is 1 even for `review` and `all`.
  for (const char* path : {"/activities/settle", "/activities/snooze", "/activities/archive",
                           "/schedules/cancel", "/proposals/cancel"})
    server.on("POST", O + path, Reply::json(200, R"({"ids":["a"]})"));
  // With no cards waiting, schedule_activities from the review makes this one request and has
  // nothing to schedule.
  server.on("GET", O + "/review/cards", Reply::json(200, R"({"cards":[],"next":null})"));
  server.on("GET", O + "/schedules", Reply::json(200, R"({"schedules":[],"activities":[],"next":null})"));
  // No card comes back for any id, which is how an unknown activity looks to schedule_activities.
  server.on("POST", O + "/activities/cards", Reply::json(200, R"({"cards":[]})"));
  // Only s1 has retry and cancel routes. The last row below counts on there being none for the id
  // "gone".
  server.on("POST", O + "/schedules/s1/retry", Reply::json(200, "{}"));
  server.on("POST", O + "/schedules/s1/cancel", Reply::json(200, "{}"));
  // Id "x" was looked up and had no card, so it is skipped with this reason and no schedule is
  // posted.
  const std::string gone =
      R"({"done":[],"skipped":[{"id":"x","reason":"there is no activity with this id"}],)"
      R"("remaining":0})";
  // Asked for a, b and a again, the cloud answers ["a"]: one done, b skipped because it is not in
  // the answer, and the second a neither counted nor skipped.
  const std::string archive_skip =
      R"({"done":1,"skipped":[{"id":"b","reason":"It is not one of your activities in review: unknown, )"
      R"(another member's, settled, deleted or archived already."}]})";
  // Rules the rows pin down: a missing `importance` is sent as null, and an unknown key inside the
  // selector is dropped. Repeated ids go to the cloud as given. An empty id list sends no request
  // but still tells the window, while a refused call tells it nothing. Cancelling goes out as one
  // request for the whole selection; retrying posts to the route of the schedule itself.
  check({
      {"settle_activities",
       R"({"activities":{"from":"review"}})",
       R"({"done":1,"skipped":[]})",
       {"POST " + O + R"(/activities/settle {"from":"review","importance":null})"},
       {activities}},
      {"settle_activities",
       R"({"activities":{"from":"review","importance":null,"other":1}})",
       R"({"done":1,"skipped":[]})",
       {"POST " + O + R"(/activities/settle {"from":"review","importance":null})"},
       {activities}},
      {"settle_activities", R"({"activities":{"from":"ids","activityIds":[]}})", none, {}, {activities}},
      {"archive_activities",
       R"({"activities":{"from":"ids","activityIds":["a","b","a"]}})",
       archive_skip,
       {"POST " + O + R"(/activities/archive {"from":"ids","ids":["a","b","a"]})"},
       {activities}},
      {"snooze_activities", R"({"activities":{"from":"ids","activityIds":[]}})", none, {}, {activities}},
      {"cancel_schedules",
       R"({"schedules":{"from":"all"}})",
       R"({"done":1,"skipped":[]})",
       {"POST " + O + R"(/schedules/cancel {"from":"all"})"},
       {schedules}},
      {"cancel_schedules", R"({"schedules":{"from":"ids","scheduleIds":[]}})", none, {}, {schedules}},
      {"cancel_proposals",
       R"({"proposals":{"from":"all"}})",
       R"({"done":1,"skipped":[]})",
       {"POST " + O + R"(/proposals/cancel {"from":"all"})"},
       {proposals}},
      {"cancel_proposals", R"({"proposals":{"from":"ids","proposalIds":[]}})", none, {}, {proposals}},
      {"retry_schedules", R"({"schedules":{"from":"ids","scheduleIds":[]}})", empty_bulk, {}, {schedules}},
      {"retry_schedules",
       R"({"schedules":{"from":"ids","scheduleIds":["s1"]}})",
       R"({"done":["s1"],"skipped":[],"remaining":0})",
       {"POST " + O + "/schedules/s1/retry {}"},
       {schedules}},
      {"schedule_activities",
       R"({"activities":{"from":"review"},"settle":false})",
       empty_bulk,
       {"GET " + O + "/review/cards?shelf=waiting&limit=100"},
       {R"(monitor-changed ["schedules","activities"])"}},
      {"schedule_activities",
       R"({"activities":{"from":"ids","activityIds":["x"]},"engage":null,"settle":true})",
       gone,
       {"POST " + O + R"(/activities/cards {"ids":["x"]})"},
       {R"(monitor-changed ["schedules","activities"])"}},
      {"retry_schedule",
       R"({"scheduleId":"s1"})",
       R"({"message":"Scheduled again."})",
       {"POST " + O + "/schedules/s1/retry {}"},
       {schedules}},
      {"cancel_schedule",
       R"({"scheduleId":"s1"})",
       R"({"message":"Cancelled."})",
       {"POST " + O + "/schedules/s1/cancel {}"},
       {schedules}},
      {"cancel_schedule",
       R"({"scheduleId":"gone"})",
       "error: the stand-in has no route for POST " + O + "/schedules/gone/cancel",
       {"POST " + O + "/schedules/gone/cancel {}"},
       {}},
  });
}

TEST_F(BulkTools, SelectorsAndArgumentsThatDoNotRead) {
  // -32602 is the JSON-RPC code for invalid params: the call fails while its arguments are read,
  // before any operation runs. That is why no row here expects a request or a window line.
  const std::string bad = "rpc -32602 failed to deserialize parameters: ";
  // The messages list what was expected by number: one name alone, two joined with "or", three or
  // more after "one of". In the cancel_proposals row the stray `scheduleIds` is ignored, so the
  // complaint is the missing `proposalIds`. A limit of -1 is refused as it cannot be a u32, while
  // 0 reads and is clamped, as the next test shows.
  check({
      {"settle_activities",
       R"({"activities":{"from":"all"}})",
       bad + "unknown variant `all`, expected `ids` or `review`",
       {},
       {}},
      {"settle_activities", R"({"activities":{"from":"ids"}})", bad + "missing field `activityIds`", {}, {}},
      {"settle_activities",
       R"({"activities":{"from":"review"},"x":1})",
       bad + "unknown field `x`, expected `activities`",
       {},
       {}},
      {"settle_activities", "{}", bad + "missing field `activities`", {}, {}},
      {"cancel_schedules",
       R"({"schedules":{"from":"review"}})",
       bad + "unknown variant `review`, expected `ids` or `all`",
       {},
       {}},
      {"cancel_proposals",
       R"({"proposals":{"from":"ids","scheduleIds":[]}})",
       bad + "missing field `proposalIds`",
       {},
       {}},
      {"schedule_activities", R"({"activities":{"from":"review"}})", bad + "missing field `settle`", {}, {}},
      {"schedule_activities",
       R"({"activities":{"from":"review"},"settle":true,"engage":{"reaction":"like"}})",
       bad + "missing field `repost`",
       {},
       {}},
      {"schedule_activities",
       R"({"activities":{"from":"review"},"settle":true,"engage":{"repost":false,"x":1}})",
       bad + "unknown field `x`, expected one of `reaction`, `repost`, `comment`",
       {},
       {}},
      {"list_schedules",
       R"({"statuses":["queued"]})",
       bad +
           "unknown variant `queued`, expected one of `scheduled`, `sending`, `done`, `failed`, `cancelled`",
       {},
       {}},
      {"list_schedules", "{}", bad + "missing field `statuses`", {}, {}},
      {"list_runs", R"({"limit":-1})", bad + "invalid value: integer `-1`, expected u32", {}, {}},
      {"list_run_checks",
       R"({"runId":"r","from":"x"})",
       bad + "unknown field `from`, expected one of `runId`, `cursor`, `limit`",
       {},
       {}},
  });
  // An id the path builder refuses sends nothing and answers as not found.
  const auto before = server.requests().size();
  // `done` is the first key, so finding it at position 1, right after the brace, proves the answer
  // is a result with nothing done. An error text would not have it there.
  EXPECT_EQ(
      ask("retry_schedules", R"({"schedules":{"from":"ids","scheduleIds":[".."]}})").find(R"("done":[])"),
      1u);
  EXPECT_EQ(server.requests().size(), before);
}

// `text` is the length of the filler comment, not its content; the page fit test uses it to give
// an item a chosen size. The proposal is always p1, which lets a test pair the schedule with an
// activity of that proposal.
std::string schedule_json(std::string_view id, std::size_t text = 1) {
  return R"({"id":")" + std::string(id) + R"(","proposalId":"p1","part":"comment","text":")" +
         std::string(text, 'x') + R"(","dueAt":1,"status":"scheduled","createdAt":1,"updatedAt":1})";
}

TEST_F(BulkTools, ScheduleQueriesAndLimitClamps) {
  // The cloud sends schedules and activities as two lists. Schedule s1 and activity a1 share
  // proposal p1, and the tool has to bring them together in one card.
  const std::string page = std::string(R"({"schedules":[)") + schedule_json("s1") + R"(],"activities":[)" +
                           testing::activity_json("a1", "p1") + R"(],"next":"s9"})";
  server.on("GET", std::string(o) + "/schedules", Reply::json(200, page));
  // The common start of the targets; each case adds the encoded statuses and the rest of the
  // query.
  const std::string list = "GET " + std::string(o) + "/schedules?status=";
  struct Case {
    std::string args;
    std::string target;
  };
  // A limit left out or null becomes 50, 0 is raised to 1, 250 is lowered to 100, and 100 stays.
  // Statuses are joined by a comma, encoded as %2C, with repeats kept; an empty list still sends
  // `status=`. The cursor travels as `from`, ahead of the limit, with its space and slash encoded.
  for (const auto& c : std::vector<Case>{
           {R"({"statuses":["scheduled","sending"]})", list + "scheduled%2Csending&limit=50"},
           {R"({"statuses":[],"limit":null,"cursor":null})", list + "&limit=50"},
           {R"({"statuses":["done","done"],"limit":0})", list + "done%2Cdone&limit=1"},
           {R"({"statuses":["failed"],"limit":250,"cursor":"s 2/x"})",
            list + "failed&from=s%202%2Fx&limit=100"},
           {R"({"statuses":["cancelled"],"limit":100})", list + "cancelled&limit=100"},
       }) {
    const auto before = server.requests().size();
    auto got = json::Json::parse(ask("list_schedules", c.args));
    // Comparing with a one-item list also proves that a single request was made for the page.
    EXPECT_EQ(since(before), std::vector<std::string>{c.target}) << c.args;
    EXPECT_EQ(got["next"], "s9");  // a page that fits keeps the server's next
    // The activity was found through the shared proposal and put inside the schedule's card.
    EXPECT_EQ(got["schedules"][0]["activity"]["id"], "a1");
  }
}

TEST_F(BulkTools, PagesAreFitTo40000BytesAndNextNamesTheFirstLeftOut) {
  const std::string O = o;
  // Three items of about 15,000 bytes: two fit; a first of 50,000 stands alone.
  auto schedule_page = [](const std::vector<std::string>& items, const char* next) {
    // `next` is pasted in as raw JSON, so callers pass `null` bare and a cursor with its quotes.
    std::string out = R"({"schedules":[)";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + R"(],"activities":[],"next":)" + next + "}";
  };
  // `bytes` pads the `slot` value, which sets the size of the run; the other values are there to
  // make it a complete one.
  auto run_json = [](std::string_view id, std::size_t bytes) {
    return R"({"id":")" + std::string(id) + R"(","trigger":"scheduled","slot":")" + std::string(bytes, 'e') +
           R"(","status":"partial","planned":3,"startedAt":5,"finishedAt":9})";
  };
  // Replies given with `once` are used up in the order they are added, so these four answer the
  // four list_schedules calls below in turn. In the first, two items make about 30,000 bytes and a
  // third would make about 45,000, so s3 is left out and becomes `next`, though the cloud said
  // null.
  server.once("GET", O + "/schedules",
              Reply::json(200, schedule_page({schedule_json("s1", 15000), schedule_json("s2", 15000),
                                              schedule_json("s3", 15000)},
                                             "null")));
  // The first item is over the limit by itself but is kept, as a page without it would never get
  // past it. `next` then names s2, not the cloud's s7, or s2 would be lost.
  server.once("GET", O + "/schedules",
              Reply::json(200, schedule_page({schedule_json("s1", 50000), schedule_json("s2")}, R"("s7")")));
  // One oversized item with nothing after it: nothing is left out, so the cloud's null stands.
  server.once("GET", O + "/schedules", Reply::json(200, schedule_page({schedule_json("s1", 50000)}, "null")));
  // An empty page has no item to name, so the cloud's cursor must come through for the caller to
  // go on.
  server.once("GET", O + "/schedules", Reply::json(200, schedule_page({}, R"("s7")")));
  // Boils a page down to one string, such as "s1 s2 next s3". `id_of` is passed in because the id
  // sits at a different depth in each kind of page. With no items the string starts at "next".
  auto ids_and_next = [](const json::Json& page, const char* key, auto id_of) {
    std::string out;
    for (const auto& item : page[key]) out += id_of(item) + " ";
    return out + "next " + (page["next"].is_null() ? "null" : page["next"].get<std::string>());
  };
  // A listed schedule is a card with the schedule nested in it, next to its activity.
  auto schedule_id = [](const json::Json& card) { return card["schedule"]["id"].get<std::string>(); };
  const char* statuses = R"({"statuses":["scheduled"]})";
  EXPECT_EQ(ids_and_next(json::Json::parse(ask("list_schedules", statuses)), "schedules", schedule_id),
            "s1 s2 next s3");
  EXPECT_EQ(ids_and_next(json::Json::parse(ask("list_schedules", statuses)), "schedules", schedule_id),
            "s1 next s2");
  EXPECT_EQ(ids_and_next(json::Json::parse(ask("list_schedules", statuses)), "schedules", schedule_id),
            "s1 next null");
  EXPECT_EQ(ids_and_next(json::Json::parse(ask("list_schedules", statuses)), "schedules", schedule_id),
            "next s7");

  // Runs and scrapes carry their id at the top level.
  auto id = [](const json::Json& item) { return item["id"].get<std::string>(); };
  // Two runs of about 30,000 bytes come to about 60,000, so r2 is left out and replaces the
  // cloud's r9 as `next`.
  server.once("GET", O + "/runs",
              Reply::json(200, R"({"runs":[)" + run_json("r1", 30000) + "," + run_json("r2", 30000) +
                                   R"(],"next":"r9"})"));
  // The mark is taken here so that the list_schedules requests above are not counted.
  const auto before = server.requests().size();
  auto runs = ask("list_runs", R"({"limit":500,"cursor":"r0"})");
  EXPECT_EQ(since(before), std::vector<std::string>{"GET " + O + "/runs?from=r0&limit=100"});
  // An error answer is plain text and would not parse as JSON. Checking for the brace first lets
  // the failure show that text.
  if (runs.starts_with("{")) {
    EXPECT_EQ(ids_and_next(json::Json::parse(runs), "runs", id), "r1 next r2");
  } else {
    ADD_FAILURE() << runs;
  }
  // The filler goes into `error`, so each scrape has the size the caller picks plus about a
  // hundred bytes for the other fields.
  auto scrape_json = [](std::string_view sid, std::size_t bytes) {
    return R"({"id":")" + std::string(sid) + R"(","runId":"r1","leadId":"l1","source":"posts",)" +
           R"("status":"failed","error":")" + std::string(bytes, 'e') + R"(","startedAt":1})";
  };
  // A close fit: c1 and c2 hold 38,000 bytes of filler and stay under 40,000 with their other
  // fields. The 2,000 of c3 bring the filler alone to 40,000, so it is left out. The route has %2E
  // because the dot of the id "r.1" is encoded in the path.
  server.once("GET", O + "/runs/r%2E1/scrapes",
              Reply::json(200, R"({"scrapes":[)" + scrape_json("c1", 19000) + "," + scrape_json("c2", 19000) +
                                   "," + scrape_json("c3", 2000) + R"(],"next":null})"));
  const auto at = server.requests().size();
  auto checks = ask("list_run_checks", R"({"runId":"r.1"})");
  // With no limit given, checks are asked for 50 at a time, as schedules are.
  EXPECT_EQ(since(at), std::vector<std::string>{"GET " + O + "/runs/r%2E1/scrapes?limit=50"});
  if (checks.starts_with("{")) {
    EXPECT_EQ(ids_and_next(json::Json::parse(checks), "scrapes", id), "c1 c2 next c3");
  } else {
    ADD_FAILURE() << checks;
  }
  // Both the run and its scrapes are refused, so the result does not depend on which of them is
  // asked for first.
  server.on("GET", O + "/runs/gone", Reply::refusal(404, "No such run."));
  server.on("GET", O + "/runs/gone/scrapes", Reply::refusal(404, "No such run."));
  // The tool words a 404 itself, naming the id, in place of the cloud's "No such run."
  EXPECT_EQ(ask("get_run", R"({"runId":"gone"})"), "error: no run with id gone");
}

}  // namespace
}  // namespace plovern_lib::mcp

namespace plovern_lib::mcp {
namespace {

// A tool's entry as tools/list publishes it.
Json listed(std::string_view name) {
  // Lists the full tool set, so a tool is found here only if its table is part of that set.
  Json all = list_tools(full_tool_set());
  for (auto& tool : all["tools"])
    if (tool["name"] == name) return tool;
  // An unknown name is reported by name, and the null returned then fails the caller's comparison
  // as well.
  ADD_FAILURE() << "not listed: " << name;
  return Json();
}

// Reads the whole file through a pair of stream iterators, `{}` being the end. A file that cannot
// be opened reads as empty text, which is not JSON, so a wrong name cannot pass for a match.
Json golden_file(const std::string& name) {
  std::ifstream in(plovern_testing::desktop_source_file("mcp/testdata/" + name));
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(BulkSchemas, AsListed) {
  // Spliced into the expected schemas below, so they follow the dialect the code declares.
  const std::string d = json::schema_dialect;
  // A fragment, key and value without outer braces, to be pasted into the `$defs` of both result
  // schemas. It is not JSON by itself.
  const std::string skipped =
      R"("Skipped":{"description":"An item a bulk action passed over, and why, in words for the user: \"All of it is scheduled\nalready.\"","type":"object","properties":{"id":{"type":"string"},"reason":{"type":"string"}}})";
  // The schema of a Many: `done` is an unsigned count.
  const Json many = Json::parse(
      R"({"$schema":")" + d +
      R"(","type":"object","properties":{"done":{"type":"integer","format":"uint","minimum":0},"skipped":{"type":"array","items":{"$ref":"#/$defs/Skipped"}}},"$defs":{)" +
      skipped + "}}");
  // The schema of a Bulk: `done` is a list of ids, and `remaining` is the count still to call
  // again for.
  const Json bulk = Json::parse(
      R"({"$schema":")" + d +
      R"(","type":"object","properties":{"done":{"type":"array","items":{"type":"string"}},"skipped":{"type":"array","items":{"$ref":"#/$defs/Skipped"}},"remaining":{"type":"integer","format":"uint","minimum":0}},"$defs":{)" +
      skipped + "}}");
  // These finish in one call however many items there are, so their result has no `remaining`.
  for (const char* name : {"settle_activities", "snooze_activities", "archive_activities", "cancel_schedules",
                           "cancel_proposals"})
    EXPECT_EQ(listed(name)["outputSchema"], many) << name;
  // These two act on a limited number per call, so callers need `remaining` to know whether to go
  // on.
  for (const char* name : {"retry_schedules", "schedule_activities"})
    EXPECT_EQ(listed(name)["outputSchema"], bulk) << name;

  // The selectors: ids first, `from` a constant, every key required but
  // `importance`; each form's doc text on its object schema.
  const Json activities = Json::parse(
      R"({"$schema":")" + d +
      R"(","type":"object","properties":{"activities":{"description":"Which activities: `{ \"from\": \"review\", \"importance\": \"low\" }` for those waiting for review\nat one importance (null for all of them), or `{ \"from\": \"ids\", \"activityIds\": [\"…\"] }`.","$ref":"#/$defs/Activities"}},"additionalProperties":false,"required":["activities"],"$defs":{"Activities":{"description":"Which activities a bulk action takes. In JSON:\n\n```json\n{ \"from\": \"ids\", \"activityIds\": [\"a1\", \"a2\"] }\n{ \"from\": \"review\", \"importance\": \"low\" }\n{ \"from\": \"review\", \"importance\": null }\n```","oneOf":[{"description":"These activities, by their ids from review or get_activity, in this order.","type":"object","properties":{"activityIds":{"type":"array","items":{"type":"string"}},"from":{"type":"string","const":"ids"}},"required":["from","activityIds"]},{"description":"Those waiting for the user's review, in its order (the most important first): only those\nof one importance (\"high\", \"medium\" with those not ranked yet, or \"low\"), or all of them\nwith null.","type":"object","properties":{"importance":{"anyOf":[{"$ref":"#/$defs/plovern_core::activities::Importance"},{"type":"null"}]},"from":{"type":"string","const":"review"}},"required":["from"]}]},"plovern_core::activities::Importance":{"type":"string","enum":["high","medium","low"]}}})");
  // `additionalProperties: false` stands on the outer object and not on the forms under
  // `Schedules`. That matches the reading: an extra key beside `schedules` is refused, one inside
  // the selector is ignored.
  const Json schedules = Json::parse(
      R"({"$schema":")" + d +
      R"(","type":"object","properties":{"schedules":{"description":"Which schedules: `{ \"from\": \"all\" }` for every one the tool applies to, or\n`{ \"from\": \"ids\", \"scheduleIds\": [\"…\"] }`.","$ref":"#/$defs/Schedules"}},"additionalProperties":false,"required":["schedules"],"$defs":{"Schedules":{"description":"Which of the user's schedules a bulk action takes. In JSON:\n\n```json\n{ \"from\": \"ids\", \"scheduleIds\": [\"s1\", \"s2\"] }\n{ \"from\": \"all\" }\n```","oneOf":[{"description":"These schedules, by their ids from list_schedules or review, in this order.","type":"object","properties":{"scheduleIds":{"type":"array","items":{"type":"string"}},"from":{"type":"string","const":"ids"}},"required":["from","scheduleIds"]},{"description":"Every one the action applies to: those waiting in the queue to cancel, those that failed\n(and are not waiting again) to retry.","type":"object","properties":{"from":{"type":"string","const":"all"}},"required":["from"]}]}}})");
  // The two forms are told apart by the constant in `from`, and just the ids form requires
  // `proposalIds`.
  const Json proposals = Json::parse(
      R"({"$schema":")" + d +
      R"(","type":"object","properties":{"proposals":{"description":"Which proposals: `{ \"from\": \"all\" }` for every one waiting to be written or being\nwritten, or `{ \"from\": \"ids\", \"proposalIds\": [\"…\"] }`.","$ref":"#/$defs/Proposals"}},"additionalProperties":false,"required":["proposals"],"$defs":{"Proposals":{"description":"Which of the user's proposals a bulk action takes. In JSON:\n\n```json\n{ \"from\": \"ids\", \"proposalIds\": [\"p1\", \"p2\"] }\n{ \"from\": \"all\" }\n```","oneOf":[{"description":"These proposals, by their ids from list_proposals or review, in this order.","type":"object","properties":{"proposalIds":{"type":"array","items":{"type":"string"}},"from":{"type":"string","const":"ids"}},"required":["from","proposalIds"]},{"description":"Every one waiting to be written or being written.","type":"object","properties":{"from":{"type":"string","const":"all"}},"required":["from"]}]}}})");
  // The router's `fields` projection is every tool's, tested with the router.
  auto without_fields = [](Json schema) {
    // The schema is taken by value, so the key is erased from a copy and the rest is compared in
    // full.
    schema["properties"].erase("fields");
    return schema;
  };
  // One expected schema does for all three because they share ActivitiesArgs; giving one of them
  // an argument of its own would break this loop.
  for (const char* name : {"settle_activities", "snooze_activities", "archive_activities"})
    EXPECT_EQ(without_fields(listed(name)["inputSchema"]), activities) << name;
  // Cancelling and retrying share SchedulesBulkArgs, so they differ in their output schema but not
  // here.
  for (const char* name : {"cancel_schedules", "retry_schedules"})
    EXPECT_EQ(without_fields(listed(name)["inputSchema"]), schedules) << name;
  EXPECT_EQ(without_fields(listed("cancel_proposals")["inputSchema"]), proposals);

  // These two schemas are kept in files under mcp/testdata. A change to the records behind them
  // has to be made in the files too.
  EXPECT_EQ(listed("get_run")["outputSchema"], golden_file("run_details.schema.json"));
  EXPECT_EQ(listed("list_schedules")["outputSchema"], golden_file("schedule_page.schema.json"));
}

}  // namespace
}  // namespace plovern_lib::mcp
