// The shape of every request of the leads, tags, channels, accounts and
// visits calls against the stand-in server, and what each answers.

#include <functional>

#include "desktop/remote/companies.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/stages.h"
#include "desktop/remote/tagging.h"
#include "desktop/remote/tags.h"
#include "desktop/remote/visits.h"
#include "desktop/state/account_test_fixture.h"
#include "desktop/state/channels.h"
#include "desktop/state/socials.h"
#include "desktop/state/tagging.h"
#include "desktop/state/tags.h"
#include "desktop/state/visits.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_core::stages::mark::Mark;
using plovern_core::tagging::Subject;
using plovern_testing::Reply;

// The spaces around the name are deliberate input: the rows that answer with it expect " Job post
// " back unchanged. It has no priority, which prints as null.
constexpr const char* tag_json = R"({"id":"t1","name":" Job post ","description":"d","createdAt":5})";
// RetagByNames relies on both the ids and the order here: names resolve to s1 and s2, and the
// error text lists the names in this order.
constexpr const char* subject_tags =
    R"({"tags":[{"id":"s1","name":"Decision maker","description":"d","createdBy":"u1","createdAt":1,)"
    R"("updatedAt":2},{"id":"s2","name":"Champion","description":"d","createdBy":"u1","createdAt":1,"updatedAt":2}]})";
// Only these four members are given, so the lead rows also show what the rest become when missing:
// null, or [] for the two tag lists.
constexpr const char* lead_json =
    R"({"id":"l/1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1})";
constexpr const char* company_json =
    R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/a","createdBy":"u1","leadCount":0,)"
    R"("industries":[],"specialities":[],"tagIds":[],"createdAt":1,"updatedAt":2})";

// Flattens a result to one string, so that calls with different result types fit the one answer
// column of the table. A failure gets the prefix "error: ", which keeps it apart from any value
// text.
template <class T>
std::string text_of(const Result<T>& result) {
  if (!result) return "error: " + result.error();
  // The choice has to be made at compile time: a void result holds no value to pass to to_text, so
  // that branch must not be compiled for it.
  if constexpr (std::is_void_v<T>)
    return "done";
  else
    return json::to_text(*result);
}
// The same for calls that fail with a CloudError, whose message sits in its text member. The error
// type in the signature picks the overload, so rows can call text_of without caring which kind
// they got.
template <class T>
std::string text_of(const std::expected<T, cloud::CloudError>& result) {
  if (!result) return "error: " + result.error().text;
  return json::to_text(*result);
}

// Gives each test a kept session with both a token and an org. Tests that need another state
// replace it with keep_session.
class RemoteCalls : public testing::AccountTest {
 protected:
  void SetUp() override {
    // This override hides the base version, which GoogleTest then no longer runs by itself, so it
    // has to be called here, before the session is kept.
    AccountTest::SetUp();
    // The space in the org id makes each org path prove its encoding: "o 1" must arrive as o%201.
    // The token comes back as "Bearer tok" in the header check.
    keep_session(R"({"token":"tok","org":"o 1"})");
  }
  // Takes the value without checking for failure, so call it only while a session with a token and
  // an org is kept. It asks state->cloud anew at each call.
  cloud::OrgSession session() { return *cloud::require_org_session(state->cloud); }
};

// One request and all that is expected of it. The rows fill it by position, so moving or inserting
// a field shifts the meaning of every row.
struct Row {
  const char* name;
  const char* method;
  // Used only to set up the server's reply, so it carries no query. What was really sent is
  // compared with target.
  const char* path;  // under /v1/orgs/o%201
  Reply reply;
  // Takes both arguments because the calls differ: remote functions are handed the session, while
  // state functions get the AppState and find the session themselves.
  std::function<std::string(AppState&, const cloud::OrgSession&)> call;
  // Compared as raw text, so percent codes count: the key "k 1&2" must go out as k%201%262, or its
  // & would start a second parameter.
  const char* target;  // as sent, query included; "" when nothing is sent
  // Compared as exact text, so the order of members matters. The value "null" is treated like ""
  // and also accepts an empty body.
  const char* body;    // "" for none
  const char* answer;
  // Messages expected in the window, in order. A row that leaves this out still checks something:
  // that the call told nothing.
  std::vector<std::string> told = {};
};

TEST_F(RemoteCalls, RequestShapes) {
  using S = const cloud::OrgSession&;
  namespace tags = remote::tags;
  // In "ranked ids" the priorities are a=5, b=0, d=2, e=2 and c has none. The answer b, d, e, a
  // shows that lower numbers come first, 0 counts as a rank, the tied d and e stay in the order
  // received, and c is left out.
  const Row rows[] = {
      {"every lead", "GET", "/leads/all", Reply::json(200, std::string(R"({"leads":[)") + lead_json + "]}"),
       [](AppState&, S s) { return text_of(remote::leads::fetch_all_leads(s)); }, "/leads/all", "",
       R"([{"id":"l/1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,)"
       R"("pictureUrl":null,"headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,)"
       R"("tagIds":[],"companyTagIds":[],"stage":null}])"},
      {"leads null", "GET", "/leads/all", Reply::json(200, R"({"leads":null})"),
       [](AppState&, S s) { return text_of(remote::leads::fetch_all_leads(s)); }, "/leads/all", "",
       "error: the server answered 200 OK in an unexpected shape"},
      {"candidates", "GET", "/runs/candidates",
       Reply::json(200, R"({"leads":[{"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":[]}],"x":1})"),
       [](AppState&, S s) { return text_of(remote::leads::fetch_run_candidates(s)); }, "/runs/candidates", "",
       R"([{"leadId":"a","checkedAt":null,"postedAt":null,"lookedUp":false,"high":0,"medium":0,"tags":[],"stage":null}])"},
      {"mark", "PUT", "/leads/l%2F1%20x/marks/converted", Reply::json(204, ""),
       [](AppState&, S s) { return text_of(remote::stages::put_lead_mark(s, "l/1 x", Mark::converted)); },
       "/leads/l%2F1%20x/marks/converted", "{}", "done"},
      {"unmark", "DELETE", "/leads/l-1_/marks/messaged", Reply::json(200, "{}"),
       [](AppState&, S s) { return text_of(remote::stages::delete_lead_mark(s, "l-1_", Mark::messaged)); },
       "/leads/l-1_/marks/messaged", "{}", "done"},
      {"company change", "PUT", "/companies/c1/assignee", Reply::json(200, company_json),
       [](AppState&, S s) {
         auto changed =
             remote::companies::put_company_change(
             {{"assigneeId", "u2"}}, s, cloud::PathBuilder().word("companies").id("c1").word("assignee"));
         // There are two layers to check: whether the call succeeded, then whether it brought a
         // company. The order matters, since *changed may only be read after success. If either is
         // missing, text_of shows the error or null, and the row fails with a readable text.
         return changed && *changed ? std::string("company ") + (*changed)->id : text_of(changed);
       },
       "/companies/c1/assignee", R"({"assigneeId":"u2"})", "company c1"},
      {"company gone", "PUT", "/companies/c9/tags", Reply::refusal(404, "No such company."),
       [](AppState&, S s) {
         // A 404 is not a failure for this call: the result succeeds without a company and prints
         // as null.
         return text_of(remote::companies::put_company_change(
             {}, s, cloud::PathBuilder().word("companies").id("c9").word("tags")));
       },
       "/companies/c9/tags", "null", "null"},
      {"company conflict", "PUT", "/companies/c9/tags", Reply::refusal(409, "Changed meanwhile."),
       [](AppState&, S s) {
         // The same request as the row before, but a 409 stays an error and carries the server's
         // own words. Only the status separates the two outcomes.
         return text_of(remote::companies::put_company_change(
             {}, s, cloud::PathBuilder().word("companies").id("c9").word("tags")));
       },
       "/companies/c9/tags", "null", "error: Changed meanwhile."},
      {"company read of {}", "GET", "/companies/c1", Reply::json(200, "{}"),
       [](AppState&, S s) {
         // A 200 alone is not enough: {} lacks the members of a company, so it must be an error
         // and not an empty company.
         return text_of(
             remote::companies::request_company(std::nullopt, cloud::Method::get, s,
                                                cloud::PathBuilder().word("companies").id("c1")));
       },
       "/companies/c1", "", "error: the server answered 200 OK in an unexpected shape"},
      {"tags", "GET", "/tags", Reply::json(200, std::string(R"({"tags":[)") + tag_json + "]}"),
       [](AppState&, S s) { return text_of(tags::fetch_tags(s)); }, "/tags", "",
       R"([{"id":"t1","name":" Job post ","description":"d","priority":null,"createdAt":5}])"},
      {"ranked ids", "GET", "/tags",
       Reply::json(200, R"({"tags":[{"id":"a","name":"a","description":"d","createdAt":1,"priority":5},)"
                        R"({"id":"b","name":"b","description":"d","createdAt":1,"priority":0},)"
                        R"({"id":"c","name":"c","description":"d","createdAt":1},)"
                        R"({"id":"d","name":"d","description":"d","createdAt":1,"priority":2},)"
                        R"({"id":"e","name":"e","description":"d","createdAt":1,"priority":2}]})"),
       [](AppState&, S s) { return text_of(tags::fetch_tag_list(s)); }, "/tags", "", R"(["b","d","e","a"])"},
      {"add a tag, sent untrimmed",
       "POST",
       "/tags",
       Reply::json(201, tag_json),
       [](AppState& st, S) { return text_of(state::create_tag(st, " Job post ", "d")); },
       "/tags",
       R"({"name":" Job post ","description":"d"})",
       R"({"id":"t1","name":" Job post ","description":"d","priority":null,"createdAt":5})",
       {R"(monitor-changed ["tags"])"}},
      {"change a tag",
       "PUT",
       "/tags/t%201",
       Reply::json(200, tag_json),
       [](AppState& st, S) { return text_of(state::save_tag_change(st, "t 1", "n", "d")); },
       "/tags/t%201",
       R"({"name":"n","description":"d"})",
       R"({"id":"t1","name":" Job post ","description":"d","priority":null,"createdAt":5})",
       {R"(monitor-changed ["tags"])"}},
      {"a tag answer with id twice", "PUT", "/tags/t1",
       Reply::json(200, R"({"id":"t1","id":"t2","name":"n","description":"d","createdAt":5})"),
       [](AppState& st, S) { return text_of(state::save_tag_change(st, "t1", "n", "d")); }, "/tags/t1",
       R"({"name":"n","description":"d"})", "error: the server answered 200 OK in an unexpected shape"},
      {"remove a tag",
       "DELETE",
       "/tags/t1",
       Reply::json(204, ""),
       [](AppState& st, S) { return text_of(state::delete_tag(st, "t1")); },
       "/tags/t1",
       "",
       "true",
       {R"(monitor-changed ["leads"])"}},
      {"remove a tag the server lacks",
       "DELETE",
       "/tags/t9",
       Reply::refusal(404, "No such tag."),
       [](AppState& st, S) { return text_of(state::delete_tag(st, "t9")); },
       "/tags/t9",
       "",
       "false",
       {R"(monitor-changed ["leads"])"}},
      {"unrank every tag",
       "PUT",
       "/tags/priority",
       Reply::json(200, R"({"tags":[]})"),
       [](AppState& st, S) { return text_of(state::save_priority_tags(st, {})); },
       "/tags/priority",
       R"({"ids":[]})",
       "[]",
       {R"(monitor-changed ["leads"])"}},
      {"a bad tag is refused before anything", "POST", "/tags", Reply::json(500, "{}"),
       [](AppState& st, S) { return text_of(state::create_tag(st, " \t", "")); }, "", "",
       "error: a tag needs a name"},
      {"one subject tag", "POST", "/lead-tags",
       Reply::json(201, R"({"id":"s1","name":"n","description":"d",)"
                        R"("createdBy":"u","createdAt":1,"updatedAt":2})"),
       [](AppState&, S s) {
         return text_of(remote::tagging::send_subject_tag_request(
             s, cloud::Method::post, cloud::PathBuilder().word("lead-tags"), json::Json{{"name", "n"}, {"description", "d"}}));
       },
       "/lead-tags", R"({"name":"n","description":"d"})",
       R"({"id":"s1","name":"n","description":"d","createdBy":"u","createdAt":1,"updatedAt":2})"},
      {"a subject tag without updatedAt", "PUT", "/company-tags/s1",
       Reply::json(200, R"({"id":"s1","name":"n","description":"d","createdBy":"u","createdAt":1})"),
       [](AppState&, S s) {
         // The reply differs from the row before in lacking updatedAt, and that is enough to
         // refuse it. No body argument is passed, and none may be sent.
         return text_of(remote::tagging::send_subject_tag_request(
             s, cloud::Method::put, cloud::PathBuilder().word("company-tags").id("s1")));
       },
       "/company-tags/s1", "", "error: the server answered 200 OK in an unexpected shape"},
      {"one lead's tags", "PUT", "/leads/l%2F1/tags", Reply::json(200, lead_json),
       [](AppState&, S s) {
         auto lead = remote::tagging::request_lead(s, cloud::Method::put,
                                                   cloud::PathBuilder().word("leads").id("l/1").word("tags"),
                                                   json::Json{{"tagIds", json::Json::array({"s1"})}});
         // Gives only the id, and on failure the bare text without the "error: " prefix that
         // text_of would add.
         return lead ? lead->id : lead.error().text;
       },
       "/leads/l%2F1/tags", R"({"tagIds":["s1"]})", "l/1"},
      {"channels", "GET", "/channels",
       Reply::json(200, R"({"channels":[{"platformId":"youtube-1","owner":{"memberId":"u1","kind":"member"},)"
                        R"("platform":"youtube","displayName":null,"extra":[1]}],"next":null})"),
       [](AppState& st, S) { return text_of(state::fetch_channels(st)); }, "/channels", "",
       R"([{"platform":"youtube","platformId":"youtube-1","displayName":null,"username":null,)"
       R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":{"kind":"member","memberId":"u1"}}])"},
      {"accounts, no filter", "GET", "/publora/accounts", Reply::json(200, R"({"accounts":[]})"),
       [](AppState& st, S) { return text_of(state::fetch_publora_accounts(st, {})); }, "/publora/accounts",
       "", "[]"},
      {"accounts by key", "GET", "/publora/accounts", Reply::json(200, R"({"accounts":[]})"),
       [](AppState& st, S) { return text_of(state::fetch_publora_accounts(st, {.key = "k 1&2"})); },
       "/publora/accounts?key=k%201%262", "", "[]"},
      {"accounts by platform and key", "GET", "/publora/accounts", Reply::json(200, R"({"accounts":[]})"),
       [](AppState& st, S) {
         // Platform is written before key in the query, and a filter that isn't set is left out
         // altogether, as the two rows before show.
         return text_of(state::fetch_publora_accounts(
             st, {.platform = plovern_core::channels::Platform::linkedin, .key = "k1"}));
       },
       "/publora/accounts?platform=linkedin&key=k1", "", "[]"},
      {"accounts without accounts", "GET", "/publora/accounts", Reply::json(200, "{}"),
       [](AppState& st, S) { return text_of(state::fetch_publora_accounts(st, {})); }, "/publora/accounts",
       "", "error: the server answered 200 OK in an unexpected shape"},
      {"a member's visits", "GET", "/members/u%2F2/visits", Reply::refusal(403, "Only admins may."),
       [](AppState&, S s) { return text_of(remote::visits::fetch_member_visits(s, "u/2")); },
       "/members/u%2F2/visits", "", "error: Only admins may."},
  };
  for (const auto& row : rows) {
    // All rows share the checks below, so without the name a failure would not tell which row it
    // came from.
    SCOPED_TRACE(row.name);
    const std::string prefix = "/v1/orgs/o%201";
    // Has to be set before the call. The row with the bad tag never uses its 500, and replies for
    // one path are served in the order given, so a POST /tags row added after it could receive
    // that 500.
    server.once(row.method, prefix + row.path, row.reply);
    // The server keeps the requests of all earlier rows, so only the growth of the list says what
    // this row sent.
    const auto before = server.requests().size();
    {
      // Earlier rows may have left messages in told. Clearing it under the lock, before the call,
      // makes the later comparison cover this row alone.
      std::lock_guard lock(mutex);
      told.clear();
    }
    EXPECT_EQ(row.call(*state, session()), row.answer);
    const auto requests = server.requests();
    // An empty target means the call must fail on its own checks, before it reaches the server.
    if (std::string_view(row.target).empty()) {
      EXPECT_EQ(requests.size(), before);
    } else {
      // This must be an ASSERT: if nothing was sent, back() would give the previous row's request,
      // or be undefined on an empty list. It also ends the whole test, so the rows after a failure
      // here don't run.
      ASSERT_EQ(requests.size(), before + 1);
      const auto& sent = requests.back();
      EXPECT_EQ(sent.method, row.method);
      EXPECT_EQ(sent.target, prefix + row.target);
      EXPECT_EQ(sent.header("authorization"), "Bearer tok");
      // No body and a literal null are taken as equal here, so these rows don't pin down which of
      // the two is sent.
      if (std::string_view(row.body).empty() || std::string_view(row.body) == "null")
        EXPECT_TRUE(sent.body.empty() || sent.body == "null") << sent.body;
      else
        EXPECT_EQ(sent.body, row.body);
    }
    EXPECT_EQ(window(), row.told);
  }
}

// Tags are asked for by name but sent by id, so retag_subjects first reads the org's tag list and
// then posts the ids it found.
TEST_F(RemoteCalls, RetagByNames) {
  // Set with on and not once, because the list is read again by later calls in this test.
  server.on("GET", "/v1/orgs/o%201/lead-tags", Reply::json(200, subject_tags));
  server.on("GET", "/v1/orgs/o%201/company-tags", Reply::json(200, R"({"tags":[]})"));
  server.on("POST", "/v1/orgs/o%201/leads/tags", Reply::json(200, R"({"tagged":2,"missing":["x"]})"));
  server.on("POST", "/v1/orgs/o%201/companies/tags", Reply::json(200, R"({"tagged":0,"missing":[]})"));
  // Names match without regard to case or outer spaces: " decision MAKER " finds "Decision maker"
  // and becomes s1, and "champion" becomes s2.
  auto retagged = state::retag_subjects(*state, {"a", "x", "b"},
                                        state::SetTags{{" decision MAKER ", "champion"}}, Subject::lead);
  ASSERT_TRUE(retagged) << retagged.error();
  EXPECT_EQ(json::to_text(*retagged), R"({"tagged":2,"missing":["x"]})");
  // The subject ids go out in the order given, "x" included: it is the server that reports unknown
  // ones, in missing.
  EXPECT_EQ(server.requests().back().body, R"({"ids":["a","x","b"],"set":["s1","s2"]})");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["leads"])"}));

  // An empty set is a valid request and is sent as [], not refused or left out.
  ASSERT_TRUE(state::retag_subjects(*state, {"a"}, state::SetTags{}, Subject::lead));
  EXPECT_EQ(server.requests().back().body, R"({"ids":["a"],"set":[]})");
  // Both lists are written even when one is empty, so the body always shows add and remove
  // together.
  ASSERT_TRUE(state::retag_subjects(*state, {"a"}, state::AddRemoveTags{{"Champion"}, {}}, Subject::lead));
  EXPECT_EQ(server.requests().back().body, R"({"ids":["a"],"add":["s2"],"remove":[]})");

  const auto sent = server.requests().size();
  // All unknown names are gathered into one error, in the order asked, followed by the names that
  // do exist.
  EXPECT_EQ(state::retag_subjects(*state, {"a"}, state::SetTags{{"VIP", "Buyer"}}, Subject::lead).error(),
            "no lead tag named \"VIP\", \"Buyer\"; the lead tags are \"Decision maker\", \"Champion\"");
  // Both "A" and "B" are unknown, yet only "A" is named: the names to add are resolved first, and
  // a failure there ends the call.
  EXPECT_EQ(state::retag_subjects(*state, {"a"}, state::AddRemoveTags{{"A"}, {"B"}}, Subject::lead).error(),
            "no lead tag named \"A\"; the lead tags are \"Decision maker\", \"Champion\"");
  // With no tags to list, the second half of the message changes.
  EXPECT_EQ(state::retag_subjects(*state, {"c"}, state::SetTags{{"Hiring"}}, Subject::company).error(),
            "no company tag named \"Hiring\"; the org has no company tags");
  EXPECT_EQ(server.requests().size(), sent + 3);  // the three tag lists, no POST

  {
    // The earlier lead calls have told the window already. Without clearing, their messages would
    // stand in front of the two expected next.
    std::lock_guard lock(mutex);
    told.clear();
  }
  // Retagging companies also tells that leads changed, and does so first. The comparison is of
  // whole vectors, so the order counts.
  ASSERT_TRUE(state::retag_subjects(*state, {"c"}, state::SetTags{}, Subject::company));
  EXPECT_EQ(window(),
            (std::vector<std::string>{R"(monitor-changed ["leads"])", R"(monitor-changed ["companies"])"}));
}

// Builds n visits whose id and time both come from the index, so a visit found in a request shows
// its place in the input: number 200 is v200, visited at 200.
std::vector<remote::visits::SentVisit> visits(std::size_t n) {
  std::vector<remote::visits::SentVisit> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({{"v" + std::to_string(i)},
                   "https://www.linkedin.com/in/x",
                   plovern_core::visits::VisitSource::own,
                   std::nullopt,
                   static_cast<std::int64_t>(i)});
  return out;
}

std::size_t batch_size(const plovern_testing::Recorded& request) {
  return json::Json::parse(request.body)["visits"].size();
}

TEST_F(RemoteCalls, VisitsInSequentialBatches) {
  // The three replies are used up in this order, one per batch. The first also has a member the
  // reader doesn't know, which must not make it fail.
  server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":3,"ignored":true})"));
  server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":0})"));
  server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":4})"));
  auto total = state::send_visits(*state, visits(250));
  ASSERT_TRUE(total) << total.error();
  // The sum over the batches: 3 + 0 + 4.
  EXPECT_EQ(*total, 7u);
  auto sent = server.requests();
  // The indexing below needs all three requests to exist, so a wrong count ends the test here.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(batch_size(sent[0]), 100u);
  EXPECT_EQ(batch_size(sent[1]), 100u);
  EXPECT_EQ(batch_size(sent[2]), 50u);
  // The third batch must start at index 200, right after two batches of 100, so nothing is skipped
  // or sent twice. A missing origin is sent as null.
  EXPECT_EQ(
      json::Json::parse(sent[2].body)["visits"][0].dump(),
      R"({"id":"v200","url":"https://www.linkedin.com/in/x","source":"own","origin":null,"visitedAt":200})");
  // One message for the whole call, not one for each batch.
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["visits"])"}));

  // The two sides of the batch limit: 100 visits fill one request, and 101 need a second one for
  // the last visit.
  for (std::size_t n : {100u, 101u}) {
    server.on("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":0})"));
    const auto before = server.requests().size();
    EXPECT_EQ(state::send_visits(*state, visits(n)).value(), 0u);
    EXPECT_EQ(server.requests().size() - before, n == 100 ? 1u : 2u);
  }
  EXPECT_EQ(window().size(), 1u);  // 0 new visits tell nothing
  // An empty list succeeds with 0 and is not an error.
  EXPECT_EQ(state::send_visits(*state, {}).value(), 0u);
}

TEST_F(RemoteCalls, AFailedVisitsBatchStopsAndDropsTheSnapshot) {
  {
    // The block releases the lock before send_visits runs, since that call has to change the same
    // snapshot.
    std::lock_guard lock(state->leads.lock);
    // Any non-null snapshot will do. Without one, the check at the end would pass even if nothing
    // had been dropped.
    state->leads.snapshot = std::make_shared<search::LeadsSnapshot>();
  }
  server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":5})"));
  server.once("POST", "/v1/orgs/o%201/visits", Reply::refusal(400, "Too many visits."));
  // This reply would let a third batch succeed, so a count of two requests shows that sending
  // stopped at the refusal.
  server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, R"({"recorded":5})"));
  // The batches sent before the failure are not undone, so the error adds their total, here 5 from
  // the first batch, to the server's message.
  EXPECT_EQ(state::send_visits(*state, visits(250)).error(),
            "Too many visits. (5 recorded before that stay recorded.)");
  EXPECT_EQ(server.requests().size(), 2u);
  // A failed call tells the window nothing, even though 5 visits were recorded. Dropping the
  // snapshot is the trace it leaves.
  EXPECT_TRUE(window().empty());
  std::lock_guard lock(state->leads.lock);
  EXPECT_FALSE(state->leads.snapshot);
}

TEST_F(RemoteCalls, VisitsAnswerShape) {
  // Recorded must be there exactly once and be a whole number of 0 or more. The cases break this
  // in turn: negative, missing, a fraction, and given twice, where neither value is picked.
  for (const char* bad :
       {R"({"recorded":-1})", R"({})", R"({"recorded":1.5})", R"({"recorded":1,"recorded":2})"}) {
    server.once("POST", "/v1/orgs/o%201/visits", Reply::json(200, bad));
    EXPECT_EQ(state::send_visits(*state, visits(1)).error(),
              "the server answered 200 OK in an unexpected shape")
        << bad;
  }
}

TEST_F(RemoteCalls, SignedOutSendsNothing) {
  keep_session("");
  const std::string out = "You're signed out. Sign in again.";
  // The session is checked before the list: with a session, the same empty list gives 0.
  EXPECT_EQ(state::send_visits(*state, {}).error(), out);
  EXPECT_EQ(state::fetch_channels(*state).error(), out);
  EXPECT_EQ(state::fetch_publora_accounts(*state, {}).error(), out);
  EXPECT_EQ(state::delete_tag(*state, "t1").error(), out);
  EXPECT_EQ(state::save_priority_tags(*state, {}).error(), out);
  EXPECT_EQ(state::fetch_subject_tags(*state, Subject::lead).error(), out);
  // The tag checks answer first.
  EXPECT_EQ(state::create_tag(*state, "n", " ").error(),
            "a tag needs a description: what an activity must be about to get it");
  // With a valid name and description the call gets past the tag checks and then meets the missing
  // session.
  EXPECT_EQ(state::create_tag(*state, "n", "d").error(), out);
  EXPECT_TRUE(server.requests().empty());
  // A token without an org is a state of its own, with its own message, and not the same as being
  // signed out.
  keep_session(R"({"token":"tok"})");
  EXPECT_EQ(state::send_visits(*state, visits(1)).error(), "Choose the org you work in first.");
}

// On a 401 the caller still gets the server's words, but the kept session is dropped as a side
// effect. From then on the session() helper has no value to take.
TEST_F(RemoteCalls, A401ForgetsTheSession) {
  server.once("GET", "/v1/orgs/o%201/leads/all", Reply::refusal(401, "Session over."));
  EXPECT_EQ(remote::leads::fetch_all_leads(session()).error(), "Session over.");
  EXPECT_FALSE(state->cloud->session());
}

}  // namespace
}  // namespace plovern_lib

namespace plovern_lib {
namespace {

TEST_F(RemoteCalls, MemberVisits) {
  const std::string counts = R"({"plovern":1,"own":2})";
  // Left without its closing brace, so that each case below can close it or first add one more
  // member.
  const std::string base =
      R"({"plan":"sales-navigator","profiles":{"day":)" + counts + R"(,"week":)" + counts + R"(,"month":)" +
      counts + R"(,"extra":1},"limits":{"day":0,"week":null},)" +
      R"("levels":{"day":"near","week":"calm","month":"calm","worst":"near"},"byKind":[],"days":[])";
  server.once("GET", "/v1/orgs/o%201/me/visits", Reply::json(200, base + "}"));
  // Without a member id the path is me/visits. With one it is members/<id>/visits, as the last row
  // of RequestShapes shows.
  auto read = remote::visits::fetch_member_visits(session(), std::nullopt);
  ASSERT_TRUE(read) << read.error().text;
  // A limit of 0 is a real limit and must not be read as no limit.
  EXPECT_EQ(read->limits.day, 0u);
  // Week is null and month is missing, and both are read as no limit.
  EXPECT_FALSE(read->limits.week || read->limits.month);
  // Engagements may be missing and then take their default counts, but an explicit null, as in the
  // next reply, is refused.
  EXPECT_EQ(read->engagements, plovern_core::visits::EngagementCounts{});
  server.once("GET", "/v1/orgs/o%201/me/visits", Reply::json(200, base + R"(,"engagements":null})"));
  EXPECT_EQ(remote::visits::fetch_member_visits(session(), std::nullopt).error().text,
            "the server answered 200 OK in an unexpected shape");
}

}  // namespace
}  // namespace plovern_lib
