// Following and looking up companies against the stand-in cloud and the
// Apify stand-in: what following sends and starts, the look-up end to end
// (the actor's input, the polls, the cost, the saved details) with its log
// line, and each way a look-up fails, saving nothing.
#include "desktop/state/companies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "desktop/log/log.h"
#include "desktop/monitor/handle.h"
#include "desktop/state/signed_in_fixture.h"
#include "testing/apify_server.h"

namespace plovern_lib::testing {
namespace {

using namespace std::chrono_literals;
using plovern_testing::ApifyRunScript;
using plovern_testing::ApifyServer;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using state::companies::NewCompany;

constexpr const char* lookup_org = "/v1/orgs/o1";
// Distinctive enough to search for: the tests look for it in request targets, error texts and the
// log file.
constexpr const char* company_apify_token = "apify-secret-77";
// The actor in the form it has in the request path, with "~" where the code under test writes "/".
constexpr const char* company_actor = "harvestapi~linkedin-company";
constexpr const char* company_page_url = "https://www.linkedin.com/company/tamrick";
// Each oddity checks something: the numeric id becomes text in the details, the spaces around the
// name are trimmed, and the unknown "extra" key survives only in the raw item.
constexpr const char* company_item_json =
    R"({"id":76543210,"name":" Tamrick ","industries":["Software"],"extra":[1,2]})";

// `looked_up` is inserted as bare JSON, so it must be a number or null. Null makes following start
// a look-up; a number prevents it.
std::string followed_company_json(std::string_view looked_up = "null") {
  return std::string(R"({"id":"c1","linkedinUrl":")") + company_page_url +
         R"(","industries":[],"specialities":[],"createdBy":"u1","lookedUpAt":)" + std::string(looked_up) +
         R"(,"leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})";
}

// Sets up company c1, a stored Apify token and a server that accepts the details, so a look-up
// succeeds once the actor is scripted. Tests of failures replace one of these answers with a once
// route, or have Apify fail.
class Companies : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The log belongs to the whole process, so it is opened only if no other test has done so.
    // When `own_log` stays false, the tests that depend on reading log lines skip themselves.
    own_log = !logs::log_is_open() && logs::open_log(folder.path());
    // look_up_services takes the base from here, so it must be set before a look-up starts, or the
    // request would go to the default Apify root.
    state->monitor->timing.apify_base = apify.url();
    const std::string org = lookup_org;
    server.on("GET", org + "/companies/c1", Reply::json(200, followed_company_json()));
    server.on("GET", org + "/secrets/apify-token",
              Reply::json(200, std::string(R"({"token":")") + company_apify_token + "\"}"));
    server.on("PUT", org + "/companies/c1/details", Reply::json(200, followed_company_json("1767225600000")));
  }
  // Keeps the order of arrival, so back() is the latest save and an index matches the order of the
  // look-ups.
  std::vector<Recorded> saved() const {
    std::vector<Recorded> out;
    for (auto& r : server.requests())
      if (r.method == "PUT" && r.path().ends_with("/details")) out.push_back(r);
    return out;
  }
  // Waits, with a generous limit, for what a background look-up leaves.
  template <class Done>
  bool eventually(Done done) const {
    // The steady clock keeps the limit unaffected by changes to the system time. Success returns
    // at the next 5 ms check; only a failing test waits the full minute.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Folds both outcomes into one string, "company c1" or the error text, so that a single
  // comparison covers either.
  std::string look_up() {
    auto company = state::look_up_company_now(*state, "c1");
    return company ? "company " + company->id : company.error();
  }

  ApifyServer apify{company_apify_token};
  bool own_log = false;
};

TEST_F(Companies, FollowingAnswersAtOnceAndTheLookUpSavesInTheBackground) {
  server.on("POST", std::string(lookup_org) + "/companies",
            Reply::json(200, R"({"company":)" + followed_company_json() + R"(,"added":true})"));
  // The start request answers the first status and each poll the next, so three statuses mean two
  // polls. The usage is below the estimate of 0.004 for one item.
  apify.script(company_actor, {.statuses = {"READY", "RUNNING", "SUCCEEDED"},
                               .usage_usd = 0.001,
                               .items = std::string("[") + company_item_json + "]"});

  // Spaces, a capital letter and a subpage must all vanish from the page sent, while the absent
  // name goes as null and the empty logo stays "".
  auto followed = state::create_followed_company(
      *state, NewCompany{" linkedin.com/company/Tamrick/people/ ", std::nullopt, ""});
  ASSERT_TRUE(followed) << followed.error();
  EXPECT_TRUE(followed->added);
  EXPECT_FALSE(followed->company.looked_up_at);
  // The follow request is finished before the background task is submitted, so it is first however
  // far the look-up has got.
  const auto posted = server.requests()[0];
  EXPECT_EQ(posted.method + " " + posted.target, std::string("POST ") + lookup_org + "/companies");
  EXPECT_EQ(posted.body, std::string(R"({"page":")") + company_page_url + R"(","name":null,"logoUrl":""})");

  // Waits for the second notice as well, because the look-up sends it only after its save is
  // answered; waiting for the save alone could be a moment too early.
  ASSERT_TRUE(eventually([&] { return saved().size() == 1 && window().size() == 2; }));
  const Json body = Json::parse(saved()[0].body);
  // Details the item lacks are null, or an empty list for specialities. The raw item is parsed and
  // dumped again so that both sides are formatted alike, and the cost is the estimate, 1 × 0.004,
  // as 0.001 was reported.
  EXPECT_EQ(
      body.dump(),
      std::string(
          R"({"details":{"linkedinId":"76543210","name":"Tamrick","tagline":null,"description":null,)") +
          R"("website":null,"logoUrl":null,"industries":["Software"],"specialities":[],"employeeCount":null,)" +
          R"("employeeRange":null,"followerCount":null,"foundedYear":null,"headquarters":null,)" +
          R"("companyType":null,"phone":null},"raw":)" + Json::parse(company_item_json).dump() +
          R"(,"costUsd":0.004})");
  // The first notice comes from following, the second from the saved look-up.
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["companies"])",
                                                R"(monitor-changed ["companies"])"}));

  // The actor's input and settings, the polls, the dataset; the token only
  // in the bearer header.
  std::vector<std::string> asked;
  for (const auto& r : apify.requests()) {
    asked.push_back(r.method + " " + r.target);
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + company_apify_token);
    EXPECT_EQ(r.target.find(company_apify_token), std::string::npos);
  }
  // One start, two polls and one dataset read.
  ASSERT_EQ(asked.size(), 4u);
  // The limits come from the look-up's constants: 180 seconds, one item and 0.02 dollars, whose
  // dot is sent percent-encoded.
  EXPECT_EQ(asked[0],
            "POST /v2/acts/harvestapi~linkedin-company/runs?timeout=180&maxItems=1&maxTotalChargeUsd=0%2E02");
  EXPECT_EQ(Json::parse(apify.requests()[0].body), (Json{{"companies", {company_page_url}}}));
  EXPECT_TRUE(asked[1].starts_with("GET /v2/actor-runs/") && asked[1].ends_with("?waitForFinish=60"));
  EXPECT_TRUE(asked[2].starts_with("GET /v2/actor-runs/"));
  EXPECT_TRUE(asked[3].starts_with("GET /v2/datasets/") &&
              asked[3].ends_with("/items?clean=true&format=json"));
  EXPECT_TRUE(logged("company-look-up-failed").empty());
}

TEST_F(Companies, AFailedBackgroundLookUpIsOnlyLogged) {
  if (!own_log) GTEST_SKIP() << "the process's log is another test's";
  // "added" is false here and the look-up must still start, since only the null look-up time
  // counts.
  server.on("POST", std::string(lookup_org) + "/companies",
            Reply::json(200, R"({"company":)" + followed_company_json() + R"(,"added":false})"));
  // Each follow of a company not looked up yet starts a look-up of its own,
  // and each finds no token.
  for (int i = 0; i < 2; ++i)
    server.once("GET", std::string(lookup_org) + "/secrets/apify-token",
                Reply::json(200, R"({"token":null})"));
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(state::create_followed_company(*state, NewCompany{company_page_url, "Tamrick", {}}));
  // Both tasks must have logged before the checks below, which would otherwise prove nothing about
  // work still running.
  ASSERT_TRUE(eventually([&] { return logged("company-look-up-failed").size() == 2; }));
  for (const auto& line : logged("company-look-up-failed")) {
    EXPECT_EQ(line.level, logs::Level::warn);
    EXPECT_EQ(line.message, "add your Apify API token in Settings first");
    EXPECT_EQ(line.context, (Json{{"company", "c1"}}));
  }
  EXPECT_TRUE(apify.requests().empty());
  EXPECT_TRUE(saved().empty());
  // One notice for each follow; the failed look-ups add none.
  EXPECT_EQ(window().size(), 2u);
}

// An answer of Apify's in another shape than expected, to each of the
// look-up's three requests, quoting the token it carried: the look-up's log
// line, as the log is read back, quotes it with the token hidden.
TEST_F(Companies, ABackgroundLookUpAnsweredInAnotherShapeLogsNoToken) {
  if (!own_log) GTEST_SKIP() << "the process's log is another test's";
  server.on("POST", std::string(lookup_org) + "/companies",
            Reply::json(200, R"({"company":)" + followed_company_json() + R"(,"added":false})"));
  // The number of lines logged by earlier rounds. Each round waits for exactly one more before the
  // next begins, so the last line belongs to the current answer.
  std::size_t done = 0;
  for (const auto& answer : plovern_testing::answers_quoting(company_apify_token)) {
    // A run that needs a poll and then succeeds, so that the start, the poll and the dataset read
    // are each reached when it is their turn to fail.
    apify.script(company_actor, {.statuses = {"RUNNING", "SUCCEEDED"}});
    apify.fail_next(answer.step, answer.reply);
    ASSERT_TRUE(state::create_followed_company(*state, NewCompany{company_page_url, "Tamrick", {}}));
    ASSERT_TRUE(eventually([&] { return logged("company-look-up-failed").size() == done + 1; }));
    const auto line = logged("company-look-up-failed").back();
    EXPECT_EQ(line.message, "HarvestAPI failed: " + answer.sentence);
    EXPECT_EQ(line.context, (Json{{"company", "c1"}}));
    ++done;
  }
  EXPECT_TRUE(saved().empty());
  // Reads the file itself as well, so a token anywhere in it is found, not only in the fields
  // compared above.
  std::ifstream in(folder.path() / "logs.jsonl");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.find(company_apify_token), std::string::npos) << text;
}

TEST_F(Companies, AFollowedCompanyLookedUpAlreadyStartsNothing) {
  server.on("POST", std::string(lookup_org) + "/companies",
            Reply::json(200, R"({"company":)" + followed_company_json("5") + R"(,"added":false})"));
  auto followed = state::create_followed_company(*state, NewCompany{company_page_url, {}, {}});
  ASSERT_TRUE(followed);
  EXPECT_FALSE(followed->added);
  // Only the follow request: a look-up would have begun by asking for the company.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["companies"])"}));
}

TEST_F(Companies, NoCompanyPageIsRefusedBeforeTheSession) {
  // Leaves no usable session, as the last check in this test shows. Getting the page error all the
  // same proves that the page is checked first.
  keep_session("{}");
  // A person's page, another host, a company page without a name, and no text. The error must
  // quote each one untrimmed.
  for (const char* text : {"https://www.linkedin.com/in/mira-kestel", "https://example.com/company/tamrick",
                           " linkedin.com/company// ", ""}) {
    auto followed = state::create_followed_company(*state, NewCompany{text, {}, {}});
    ASSERT_FALSE(followed);
    EXPECT_EQ(followed.error(), std::string("not a LinkedIn company page: ") + text);
    auto found = state::find_followed_company(*state, text);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), std::string("not a LinkedIn company page: ") + text);
  }
  // A valid page passes the first check and so meets the missing session.
  auto followed = state::create_followed_company(*state, NewCompany{company_page_url, {}, {}});
  EXPECT_EQ(followed.error(), signed_out);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Companies, EachLookUpFailureSavesNothing) {
  // One failing look-up: how the run goes, which Apify step is refused, if any, and how the error
  // must begin.
  struct Row {
    const char* name;
    std::optional<ApifyRunScript> script;
    std::optional<std::pair<ApifyServer::Step, Reply>> fail;
    std::string answer;
  };
  const std::string harvest = "HarvestAPI failed: ";
  std::vector<Row> rows;
  // The dataset holds an item in these rows, so the failure can come only from the status the run
  // ended with.
  for (const char* ending : {"FAILED", "ABORTED", "TIMED-OUT"})
    rows.push_back({ending, ApifyRunScript{.statuses = {"RUNNING", ending}, .items = "[{}]"}, std::nullopt,
                    harvest + "the actor run ended as " + ending});
  // The run never leaves RUNNING, so the look-up must give up by itself. This has to stay the
  // fourth run started, as the poll count below picks it out as run-4.
  rows.push_back({"still running", ApifyRunScript{.statuses = {"RUNNING"}}, std::nullopt,
                  harvest + "the actor run did not finish in time"});
  // Refused at the start, so no run exists and no script is needed.
  rows.push_back({"out of credit", std::nullopt,
                  std::pair{ApifyServer::Step::start, ApifyServer::refusal(402)},
                  harvest + "the Apify account is out of credit (402)"});
  rows.push_back({"dataset unread", ApifyRunScript{},
                  std::pair{ApifyServer::Step::items, ApifyServer::refusal(500, 300)},
                  harvest + "Apify answered "});
  // The run itself succeeded, so this error lacks the "HarvestAPI failed" opening and names the
  // page instead.
  rows.push_back({"empty dataset", ApifyRunScript{.items = "[]"}, std::nullopt,
                  std::string("HarvestAPI found no company at ") + company_page_url});
  for (auto& row : rows) {
    if (row.script) apify.script(company_actor, *row.script);
    if (row.fail) apify.fail_next(row.fail->first, row.fail->second);
    const std::string got = look_up();
    // Compares only the beginning, because the row for the unread dataset gives just the first
    // words of its error.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.name << ": " << got;
    EXPECT_EQ(got.find(company_apify_token), std::string::npos) << row.name;
    // The local server's address must not show up in a message meant for the user.
    EXPECT_EQ(got.find("127.0.0.1"), std::string::npos) << row.name;
  }
  // Four polls at most: 180 s over Apify's 60 s holds, and one more.
  std::size_t polls = 0;
  for (const auto& r : apify.requests())
    if (r.method == "GET" && r.path().starts_with("/v2/actor-runs/run-4")) ++polls;
  EXPECT_EQ(polls, 4u);
  EXPECT_TRUE(saved().empty());
  // No notice either, as nothing about the company changed.
  EXPECT_TRUE(window().empty());
}

TEST_F(Companies, TheCostIsTheEstimateOrWhatApifyReportedWhenMore) {
  // What Apify reports for the run, the items it returns, and the cost that must be saved.
  struct Row {
    std::optional<double> usage;
    std::string items;
    double cost;
  };
  const std::string one = std::string("[") + company_item_json + "]";
  // The higher figure wins: 0.001 against 0.004 gives 0.004, and 0.01 against 0.004 gives 0.01.
  // Two items are estimated at 0.008, and with nothing reported the estimate stands.
  for (const auto& row :
       std::vector<Row>{{0.001, one, 0.004},
                        {0.01, one, 0.01},
                        {0.001, std::string("[\"first\",") + company_item_json + "]", 0.008},
                        {std::nullopt, one, 0.004}}) {
    apify.script(company_actor, {.usage_usd = row.usage, .items = row.items});
    EXPECT_EQ(look_up(), "company c1");
    const Json body = Json::parse(saved().back().body);
    EXPECT_DOUBLE_EQ(body["costUsd"].get<double>(), row.cost);
    // Only the first item is saved, though the cost counts them all; in the third row that item is
    // the bare string "first".
    EXPECT_EQ(body["raw"], Json::parse(row.items)[0]);
  }
  // A first item that is no object is saved as it came, with no detail.
  EXPECT_EQ(Json::parse(saved()[2].body)["details"]["name"], nullptr);
}

TEST_F(Companies, ALookUpWithoutATokenOrACompanyAsksNoApify) {
  // A once route answers before the fixture's standing ones.
  server.once("GET", std::string(lookup_org) + "/secrets/apify-token",
              Reply::refusal(404, "No such secret."));
  EXPECT_EQ(look_up(), "add your Apify API token in Settings first");
  // The company is read before the token, so this look-up ends before the secret is asked for.
  server.once("GET", std::string(lookup_org) + "/companies/c1", Reply::refusal(404, "No such company."));
  EXPECT_EQ(look_up(), "no such company");
  // An id that would be a step up in a path gets the same answer as an unknown company.
  auto bad = state::look_up_company_now(*state, "..");
  EXPECT_EQ(bad.error(), "no such company");
  // Has to stand before the last case, which does run the actor.
  EXPECT_TRUE(apify.requests().empty());
  // A company removed while it was looked up.
  server.once("PUT", std::string(lookup_org) + "/companies/c1/details",
              Reply::refusal(404, "No such company."));
  apify.script(company_actor, {.items = std::string("[") + company_item_json + "]"});
  EXPECT_EQ(look_up(), "no such company");
  // The last look-up got as far as saving, but a refused save sends no notice.
  EXPECT_TRUE(window().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
