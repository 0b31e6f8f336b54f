// The visits operations against the stand-in cloud: the pages the window
// opens recorded in the background with fresh ids, the visits sent 100 a
// request one after another, the counts read from the member's path, and the
// plan saved with what it tells the window.
#include "desktop/state/visits.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "desktop/log/log.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

constexpr const char* visits_org = "/v1/orgs/o1";
constexpr const char* opened_page = "https://www.linkedin.com/in/Maya-Thornton/?x=1";

class Visits : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    own_log = !logs::log_is_open() && logs::open_log(folder.path());
    state->clocks.system = [] { return std::int64_t(1795348800000); };
    server.on("POST", std::string(visits_org) + "/visits", [](const Recorded& r) {
      return Reply::json(200, R"({"recorded":)" + std::to_string(Json::parse(r.body)["visits"].size()) + "}");
    });
  }
  std::vector<Json> sent_visits() const {
    std::vector<Json> out;
    for (const auto& r : server.requests())
      if (r.path().ends_with("/visits")) {
        const Json body = Json::parse(r.body);
        for (const auto& v : body["visits"]) out.push_back(v);
      }
    return out;
  }
  bool own_log = false;
};

// The state as one recording holds it, and the word that its task let go of
// it: told once the task has ended, its change told to the fixture.
struct Held {
  std::shared_ptr<AppState> state;
  std::future<void> let_go;
};
Held held_by_a_task(const std::shared_ptr<AppState>& state) {
  auto gone = std::make_shared<std::promise<void>>();
  auto let_go = gone->get_future();
  return {std::shared_ptr<AppState>(state.get(), [gone](AppState*) { gone->set_value(); }),
          std::move(let_go)};
}

TEST_F(Visits, AnOpenedPageIsRecordedInTheBackgroundEachTimeWithAFreshId) {
  auto window_held = held_by_a_task(state);
  auto agent_held = held_by_a_task(state);
  state::record_opened_page(std::move(window_held.state), opened_page,
                            plovern_core::visits::VisitOrigin::window);
  state::record_opened_page(std::move(agent_held.state), opened_page,
                            plovern_core::visits::VisitOrigin::agent);
  // Each recording holds the state until it has read its answer: the test
  // ends only when both have let go, or they would outlive the fixture.
  for (auto* held : {&window_held, &agent_held})
    ASSERT_EQ(held->let_go.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto visits = sent_visits();
  ASSERT_EQ(visits.size(), 2u);
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto& visit : visits) {
    EXPECT_TRUE(std::regex_match(visit["id"].get<std::string>(), v4)) << visit.dump();
    EXPECT_EQ(visit["url"], opened_page);  // as given, not normalised
    EXPECT_EQ(visit["source"], "plovern");
    EXPECT_EQ(visit["visitedAt"], 1795348800000);
  }
  EXPECT_NE(visits[0]["id"], visits[1]["id"]);
  std::set<std::string> origins{visits[0]["origin"].get<std::string>(), visits[1]["origin"].get<std::string>()};
  EXPECT_EQ(origins, (std::set<std::string>{"window", "agent"}));
}

TEST_F(Visits, AFailedRecordingIsLoggedOnceAndAnsweredToNobody) {
  if (!own_log) GTEST_SKIP() << "the process's log is another test's";
  struct Row {
    const char* name;
    bool signed_in;
    std::function<std::string()> make_id;
    std::string message;
    std::size_t sent;
  };
  const std::vector<Row> rows = {
      {"signed out", false, [] { return std::string("6f1c3a2e-8b4d-4f0a-9c1e-2d7b5a9e3f60"); },
       signed_out, 0},
      {"no random bytes", true, []() -> std::string { throw std::runtime_error("getrandom failed"); },
       "could not draw the visit's id: getrandom failed", 0},
      {"an id its check refuses", true, [] { return std::string(); }, "could not make the visit's id", 0},
  };
  for (const auto& row : rows) {
    if (row.signed_in) {
      keep_session(R"({"token":"tok","org":"o1"})");
    } else {
      std::filesystem::remove(session_path());
      start();
    }
    const auto before = logged("open-record-failed").size();
    const auto sent_before = server.requests().size();
    state::record_opened_page_with(*state, opened_page, plovern_core::visits::VisitOrigin::window, row.make_id);
    const auto lines = logged("open-record-failed");
    ASSERT_EQ(lines.size(), before + 1) << row.name;
    EXPECT_EQ(lines.back().level, logs::Level::warn) << row.name;
    EXPECT_EQ(lines.back().message, row.message) << row.name;
    EXPECT_EQ(lines.back().context, (Json{{"url", opened_page}})) << row.name;
    EXPECT_EQ(server.requests().size() - sent_before, row.sent) << row.name;
  }
  // A recording that goes through writes nothing.
  const auto before = logged("open-record-failed").size();
  state::record_opened_page_with(*state, opened_page, plovern_core::visits::VisitOrigin::window,
                                 [] { return std::string("6f1c3a2e-8b4d-4f0a-9c1e-2d7b5a9e3f60"); });
  EXPECT_EQ(logged("open-record-failed").size(), before);
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["visits"])"}));
}

TEST_F(Visits, ThePlanIsSavedThenTheCountsAreReadAgain) {
  const std::string settings = std::string(visits_org) + "/me/settings";
  struct Row {
    std::optional<state::LinkedinPlan> plan;
    Reply reply;
    std::string sent;
    std::string answer;
    std::vector<std::string> told;
  };
  const std::vector<Row> rows = {
      {std::nullopt, Reply::json(200, member_settings_answer), R"({"linkedinPlan":null})", "saved",
       {R"(monitor-changed ["settings"])", R"(monitor-changed ["visits"])"}},
      {state::LinkedinPlan::sales_navigator, Reply::json(200, member_settings_answer), R"({"linkedinPlan":"sales-navigator"})",
       "saved", {R"(monitor-changed ["settings"])", R"(monitor-changed ["visits"])"}},
      {state::LinkedinPlan::free, Reply::refusal(403, "Not yours."), R"({"linkedinPlan":"free"})", "Not yours.",
       {}},
  };
  for (const auto& row : rows) {
    server.once("PUT", settings, row.reply);
    const auto before = server.requests().size();
    {
      std::lock_guard lock(mutex);
      told.clear();
    }
    auto saved = state::save_linkedin_plan(*state, row.plan);
    EXPECT_EQ(saved ? "saved" : saved.error(), row.answer) << row.sent;
    ASSERT_EQ(server.requests().size(), before + 1) << row.sent;
    EXPECT_EQ(server.requests().back().body, row.sent);
    EXPECT_EQ(window(), row.told) << row.sent;
  }
}

TEST_F(Visits, CountsAreReadFromTheMembersPath) {
  server.on("GET", std::string(visits_org) + "/me/visits", Reply::json(200, member_visits_answer));
  server.on("GET", std::string(visits_org) + "/members/a%2Fb%3Fc/visits", Reply::json(200, member_visits_answer));
  server.on("GET", std::string(visits_org) + "/members/u2/visits", Reply::refusal(403, "Only admins can."));
  struct Row {
    std::optional<std::string> member;
    std::string answer;  // a prefix
  };
  const std::vector<Row> rows = {
      {std::nullopt, R"({"plan":"premium","profiles":{"day":{"plovern":1,"own":2})"},
      {"a/b?c", R"({"plan":"premium")"},
      {"u2", "Only admins can."},
      {"..", "there is no such member"},
  };
  for (const auto& row : rows) {
    auto counts = row.member ? state::fetch_member_visit_counts(*state, *row.member)
                             : state::fetch_my_visit_counts(*state);
    const std::string got = counts ? plovern_core::json::to_json(*counts).dump() : counts.error();
    EXPECT_TRUE(got.starts_with(row.answer)) << got;
  }
  // No engagements from the server reads as zero everywhere.
  auto mine = state::fetch_my_visit_counts(*state);
  ASSERT_TRUE(mine);
  EXPECT_EQ(plovern_core::json::to_json(*mine)["engagements"]["month"],
            (Json{{"comments", 0}, {"reactions", 0}}));
  // A 401 forgets the session.
  server.once("GET", std::string(visits_org) + "/me/visits", Reply::refusal(401, "Expired."));
  EXPECT_EQ(state::fetch_my_visit_counts(*state).error(), "Expired.");
  EXPECT_EQ(state::fetch_my_visit_counts(*state).error(), signed_out);
  EXPECT_FALSE(session_text());
}

}  // namespace
}  // namespace plovern_lib::testing
