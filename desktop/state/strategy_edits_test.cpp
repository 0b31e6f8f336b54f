/*
 * Runs the strategy edit operations against a fake server that remembers the last draft stored for
 * the organisation and for the member. A test seeds the draft map or leaves it empty, calls an
 * edit, then compares the stored record, the requests sent and the window's change messages with
 * what it expects. Single items go through set and remove calls with an optional place, whole
 * parts through the update calls. The last two tests cover failing requests and edits that run at
 * the same time.
 */
#include <future>
#include <mutex>

#include "desktop/state/drafting_codec.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/state/strategy.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using namespace state::drafting;
using plovern_testing::Recorded;
using plovern_testing::Reply;

constexpr const char* changed = R"(monitor-changed ["strategy"])";

// The stand-in keeps one draft per side, as the server does: a PUT stores
// the strategy sent, a GET answers it (null before the first store).
class DraftEdits : public testing::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    server.on("GET", "/v1/orgs/o1/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
    // The spaces around the role tell a value copied from the published strategy from one that an
    // edit has trimmed.
    server.on("GET", "/v1/orgs/o1/me/strategy",
              Reply::json(200, R"({"strategy":{"role":"  Ann  "},"version":null})"));
    // The handlers copy the `path` pointer, which stays valid because it points at a string
    // literal.
    for (const char* path : {"/v1/orgs/o1/strategy/draft", "/v1/orgs/o1/me/strategy/draft"}) {
      server.on("GET", path, [this, path](const Recorded&) { return Reply::json(200, draft(path)); });
      server.on("PUT", path, [this, path](const Recorded& r) {
        // The body is kept as raw text and spliced unparsed into the answer, so the client gets
        // back exactly the strategy it sent.
        std::lock_guard lock(drafts_lock);
        drafts[path] = r.body;
        return Reply::json(200, R"({"strategy":)" + r.body + R"(,"basedOn":null,"updatedBy":"u1","updatedAt":1})");
      });
    }
  }
  // Takes the lock itself, so it must not be called with `drafts_lock` held: one thread cannot
  // lock a std::mutex twice. A missing entry answers the JSON text null, which the client reads as
  // no draft.
  std::string draft(const std::string& path) {
    std::lock_guard lock(drafts_lock);
    auto it = drafts.find(path);
    if (it == drafts.end()) return "null";
    return R"({"strategy":)" + it->second + R"(,"basedOn":null,"updatedBy":"u1","updatedAt":1})";
  }
  // Seeds the map directly, without a PUT, so `stores()` does not count it and the window hears
  // nothing.
  void keep_org(const state::OrgStrategyRecord& s) { drafts["/v1/orgs/o1/strategy/draft"] = json::to_text(s); }
  void keep_own(const state::OwnStrategyRecord& s) { drafts["/v1/orgs/o1/me/strategy/draft"] = json::to_text(s); }
  state::OrgStrategyRecord org_draft() {
    return json::from_text<remote::OrgDraft>(draft("/v1/orgs/o1/strategy/draft")).value().strategy;
  }
  state::OwnStrategyRecord own_draft() {
    return json::from_text<remote::OwnDraft>(draft("/v1/orgs/o1/me/strategy/draft")).value().strategy;
  }
  std::size_t stores() const {
    return server.count("PUT", "/v1/orgs/o1/strategy/draft") + server.count("PUT", "/v1/orgs/o1/me/strategy/draft");
  }
  static OrgItem org_item(const char* text) { return read_org_item(Json::parse(text)).value(); }
  static MemberItem member_item(const char* text) { return read_member_item(Json::parse(text)).value(); }

  std::mutex drafts_lock;  // guards drafts
  std::map<std::string, std::string> drafts;
};

TEST_F(DraftEdits, OrgItemsStartFromThePublishedStrategyAndTrimTheirTexts) {
  auto saved = state::set_org_strategy_item(*state, org_item(R"(["category","AI hiring agent"])"), std::nullopt);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)->strategy.positioning.category, "AI hiring agent");
  // With no draft stored, the edit asks for the draft, falls back to the published strategy and
  // writes the result as a draft, in this order.
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /v1/orgs/o1/strategy/draft", "GET /v1/orgs/o1/strategy",
                                              "PUT /v1/orgs/o1/strategy/draft"}));
  state::OrgStrategyRecord expected;
  expected.positioning.category = "AI hiring agent";
  EXPECT_EQ(org_draft(), expected);
  EXPECT_EQ(window(), std::vector<std::string>{changed});

  // Trimming covers Unicode white space: the ideographic space U+3000 at the end goes, while the
  // no-break space U+00A0 between two words stays.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["one-liner"," \n Payroll\u00a0for all \u3000\n"])"),
                                           std::nullopt));
  EXPECT_EQ(org_draft().positioning.one_liner, "Payroll\u00a0for all");
  // The line separator U+2028 is white space too, so nothing is left and the field is unset
  // instead of holding an empty text.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["one-liner"," \u2028 "])"), std::nullopt));
  EXPECT_FALSE(org_draft().positioning.one_liner);
  // A single text has no position, so the place 7 is ignored and not refused.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["value-proposition","Fewer fines"])"), 7));
  EXPECT_EQ(org_draft().messaging.value_proposition, "Fewer fines");
  // The published strategy was read once, while nothing was drafted.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/strategy"), 1u);
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/strategy"), 0u);
}

TEST_F(DraftEdits, OrgListsPlaceByIdentityOrPositionAndRefuseStoringNothing) {
  // Pillars, examples and channels stay empty here. The list sizes return in the refusal sentences
  // below.
  state::OrgStrategyRecord start;
  for (const char* id : {"a", "b", "c"}) {
    start.audiences.emplace_back();
    start.audiences.back().id = start.audiences.back().name = id;
  }
  start.goals = {{"g1", {}}, {"g2", {}}};
  start.messaging.messages = {{"m1", {}}, {"m2", {}}, {"m3", {}}};
  start.positioning.differentiators = {{"d1", "v"}, {"d2", "v"}, {"d3", "v"}};
  keep_org(start);
  // Without a place the id decides: `b` is already at index 1, so that entry is replaced and the
  // list stays at three.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["audience",{"id":"b","name":"B2"}])"),
                                           std::nullopt));
  auto now = org_draft();
  ASSERT_EQ(now.audiences.size(), 3u);
  EXPECT_EQ(now.audiences[1].name, "B2");
  // A given place wins over the id: index 2, which held `c`, is overwritten, and index 1 keeps its
  // name B2. The list now holds the id `b` twice.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["audience",{"id":"b","name":"B3"}])"), 2));
  now = org_draft();
  EXPECT_EQ(now.audiences[1].name, "B2");
  EXPECT_EQ(now.audiences[2].id, "b");
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["pillar",{"id":"new"}])"), std::nullopt));
  // Examples are not matched with those present, so sending the same one twice leaves two entries.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["example",{"verdict":"good","why":"w"}])"),
                                           std::nullopt));
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["example",{"verdict":"good","why":"w"}])"),
                                           std::nullopt));
  now = org_draft();
  EXPECT_EQ(now.pillars.size(), 1u);
  EXPECT_EQ(now.examples.size(), 2u);
  ASSERT_TRUE(state::remove_org_strategy_item(*state, OrgList::messages, 0));
  now = org_draft();
  ASSERT_EQ(now.messaging.messages.size(), 2u);
  EXPECT_EQ(now.messaging.messages[0].text, "m2");

  const auto stored = stores();
  const auto told = window().size();
  // A place must lie below the list's size. Two goals allow 0 and 1, so 2 is refused and does not
  // append. The largest 64-bit value is refused as it stands, without wrapping round to a valid
  // index. An empty list has its own wording, as there is no range to name.
  struct Refused {
    std::function<Result<std::optional<remote::OrgDraft>>()> edit;
    std::string sentence;
  } refused[] = {
      {[&] { return state::set_org_strategy_item(*state, org_item(R"(["goal",{"what":"x"}])"), 2); },
       "There is no goal at 2: the draft has 2 (0 to 1)."},
      {[&] { return state::set_org_strategy_item(*state, org_item(R"(["channel",{"channel":"x"}])"), 0); },
       "There is no channel note at 0: the draft has none."},
      {[&] { return state::remove_org_strategy_item(*state, OrgList::differentiators, 5); },
       "There is no differentiator at 5: the draft has 3 (0 to 2)."},
      {[&] { return state::remove_org_strategy_item(*state, OrgList::pillars, UINT64_MAX); },
       "There is no pillar at 18446744073709551615: the draft has 1 (0 to 0)."},
  };
  for (const auto& r : refused) EXPECT_EQ(r.edit().error(), r.sentence);
  EXPECT_EQ(stores(), stored);
  EXPECT_EQ(window().size(), told);
  // Leaving the place out is how a goal is added: the list that refused index 2 now grows to
  // three.
  ASSERT_TRUE(state::set_org_strategy_item(*state, org_item(R"(["goal",{"what":"g3"}])"), std::nullopt));
  EXPECT_EQ(org_draft().goals.back().what, "g3");
}

TEST_F(DraftEdits, MemberItemsTrimTextsAndKeepGoalsAndAreasOnce) {
  auto saved = state::set_own_strategy_item(*state, member_item(R"(["role"," Head of Payroll Compliance\n"])"),
                                            std::nullopt);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(own_draft().role, "Head of Payroll Compliance");
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["instructions",""])"), 7));
  EXPECT_FALSE(own_draft().instructions);

  state::OwnStrategyRecord start;
  start.role = "  Ann  ";
  start.expertise = {"a", "b", "payroll law in the Gulf"};
  start.goals = {plovern_core::strategy::member::Aim::hiring, plovern_core::strategy::member::Aim::sales};
  start.org_pillars = {{"fear", 10}, {"calm", {}}};
  start.pillars.resize(3);
  keep_own(start);
  const auto stored = stores();
  // The text is trimmed before it is compared, so it matches the third entry and adds nothing.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["expertise"," payroll law in the Gulf "])"),
                                           std::nullopt));
  EXPECT_EQ(own_draft(), start);  // unchanged, and stored all the same
  EXPECT_EQ(stores(), stored + 1);
  // The comparison respects case: the capital P makes this a new entry, the fourth.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["expertise","Payroll law in the Gulf"])"),
                                           std::nullopt));
  EXPECT_EQ(own_draft().expertise.size(), 4u);
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["goal","sales"])"), std::nullopt));
  EXPECT_EQ(own_draft().goals, start.goals);
  // By place the entry is overwritten with no check for duplicates: hiring at index 0 becomes
  // sales, which leaves sales twice.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["goal","sales"])"), 0));
  EXPECT_EQ(own_draft().goals, (std::vector<plovern_core::strategy::member::Aim>(
                                   2, plovern_core::strategy::member::Aim::sales)));
  // The object form is accepted with `value` ahead of `kind`. The id `fear` matches, so its share
  // goes from 10 to 50 and its position stays.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"({"value":{"id":"fear","share":50},"kind":"org-pillar"})"),
                                           std::nullopt));
  // A pick may also come as an array of its fields in order. The share is left out and stays
  // unset, and the new id is appended.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["org-pillar",["new"]])"), std::nullopt));
  auto now = own_draft();
  EXPECT_EQ(now.org_pillars, (std::vector<plovern_core::strategy::member::Pick>{{"fear", 50}, {"calm", {}}, {"new", {}}}));
  EXPECT_EQ(now.role, "  Ann  ");
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["fact",{"text":"t"}])"), std::nullopt));
  EXPECT_EQ(own_draft().facts.size(), 2u);
  ASSERT_TRUE(state::remove_own_strategy_item(*state, MemberList::expertise, 0));
  EXPECT_EQ(own_draft().expertise.front(), "b");

  const auto before = stores();
  EXPECT_EQ(state::set_own_strategy_item(*state, member_item(R"(["pillar",{"id":"p"}])"), 3).error(),
            "There is no pillar at 3: the draft has 3 (0 to 2).");
  // An empty strategy in the map is still a draft, so the removal works on it and does not fall
  // back to the published one.
  keep_own({});
  EXPECT_EQ(state::remove_own_strategy_item(*state, MemberList::org_pillars, 0).error(),
            "There is no org pillar at 0: the draft has none.");
  EXPECT_EQ(stores(), before);
}

TEST_F(DraftEdits, WholePartsReplaceWhatTheyGiveAndLeaveTheRest) {
  auto org_change = [](const char* text) {
    return json::from_value<state::strategy::StrategyChange>(Json::parse(text));
  };
  state::OrgStrategyRecord start;
  start.positioning.category = "old";
  start.positioning.alternatives = {{"Excel", {}}};
  start.audiences.resize(1);
  start.pillars.resize(1);
  keep_org(start);
  // A part left out and a part given as null both mean no change, so the draft is stored again
  // just as it was.
  for (const char* same : {"{}", R"({"voice":null})"}) {
    ASSERT_TRUE(state::update_strategy_draft(*state, org_change(same).value()));
    EXPECT_EQ(org_draft(), start);
  }
  // A given part replaces the old one whole: the empty list clears the audiences, and a
  // positioning with just `oneLiner` loses its category and alternatives. Six pillars, two of them
  // with a share of 90, are stored as sent, so the client checks neither their number nor the sum
  // of 180.
  ASSERT_TRUE(state::update_strategy_draft(
      *state, org_change(R"({"audiences":[],"positioning":{"oneLiner":"x"},"designSystem":["a1"],)"
                         R"("pillars":[{"share":90},{"share":90},{},{},{},{}]})")
                  .value()));
  auto now = org_draft();
  EXPECT_TRUE(now.audiences.empty());
  EXPECT_FALSE(now.positioning.category);
  EXPECT_TRUE(now.positioning.alternatives.empty());
  EXPECT_EQ(now.pillars.size(), 6u);
  EXPECT_EQ(now.design_system, std::vector<std::string>{"a1"});
  // Unknown or ill-typed fields fail while the change is decoded, before an edit could start.
  EXPECT_EQ(org_change(R"({"tone":{}})").error(),
            "unknown field `tone`, expected one of `positioning`, `audiences`, `messaging`, `pillars`, `voice`, "
            "`style`, `examples`, `goals`, `channels`, `designSystem`");
  EXPECT_EQ(org_change(R"({"audiences":[{"primary":"yes"}]})").error(),
            "invalid type: string \"yes\", expected a boolean");

  auto own_change = [](const char* text) {
    return json::from_value<state::strategy::OwnStrategyChange>(Json::parse(text));
  };
  // No own draft exists yet, so even an empty change copies the published strategy into a new
  // draft.
  ASSERT_TRUE(state::update_own_strategy_draft(*state, own_change("{}").value()));
  EXPECT_EQ(own_draft().role, "  Ann  ");  // the published role, untouched
  // The role is trimmed, but the entries of a list sent whole are not, unlike an expertise item.
  // The org pillar's id is accepted without a match among the organisation's pillars.
  ASSERT_TRUE(state::update_own_strategy_draft(
      *state, own_change(R"({"role":" CFO\n","expertise":[" kept "],"goals":[],"orgPillars":[{"id":"nowhere"}]})")
                  .value()));
  auto own = own_draft();
  EXPECT_EQ(own.role, "CFO");
  EXPECT_EQ(own.expertise, std::vector<std::string>{" kept "});
  EXPECT_EQ(own.org_pillars.front().id, "nowhere");
  ASSERT_TRUE(state::update_own_strategy_draft(*state, own_change(R"({"role":"   ","instructions":""})").value()));
  EXPECT_FALSE(own_draft().role);
  EXPECT_EQ(own_change(R"({"role":5})").error(), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(own_change(R"({"goals":["growth"]})").error(),
            "unknown variant `growth`, expected one of `thought-leadership`, `hiring`, `sales`, `community`");

  // A store answered null is no draft, and still a change.
  server.once("PUT", "/v1/orgs/o1/strategy/draft", Reply::json(200, "null"));
  const auto told = window().size();
  EXPECT_FALSE(state::update_strategy_draft(*state, {}).value());
  EXPECT_EQ(window().size(), told + 1);
}

TEST_F(DraftEdits, AFailedReadStoresNothingAndDoesNotFallBack) {
  // A refused draft read is an error, not a missing draft, so the published strategy is not asked
  // for.
  server.once("GET", "/v1/orgs/o1/strategy/draft", Reply::refusal(403, "Only admins."));
  EXPECT_EQ(state::set_org_strategy_item(*state, org_item(R"(["category","x"])"), std::nullopt).error(),
            "Only admins.");
  // Here the draft read answers null, so the edit goes on to the published strategy and fails
  // there.
  server.once("GET", "/v1/orgs/o1/me/strategy", Reply::refusal(403, "Gone."));
  EXPECT_EQ(state::update_own_strategy_draft(*state, {}).error(), "Gone.");
  server.once("PUT", "/v1/orgs/o1/me/strategy/draft", Reply::refusal(422, "Too long."));
  EXPECT_EQ(state::set_own_strategy_item(*state, member_item(R"(["role","x"])"), std::nullopt).error(),
            "Too long.");
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/strategy"), 0u);
  EXPECT_TRUE(window().empty());
}

TEST_F(DraftEdits, EditsOfOneDraftWaitForEachOtherAndOfTwoDoNot) {
  // The first read of the org's draft is held: its edit holds the draft.
  Reply held = Reply::json(200, "null");
  held.hold = true;
  // Holds the first read alone; later ones reach the fixture's handler and see what has been
  // stored.
  server.once("GET", "/v1/orgs/o1/strategy/draft", held);
  auto first = std::async(std::launch::async, [&] {
    return state::set_org_strategy_item(*state, org_item(R"(["goal",{"what":"one"}])"), std::nullopt);
  });
  // The first edit must have sent its read, and so hold the draft, before the second starts.
  // Otherwise the order of the two goals would be left to chance.
  ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(30)));
  auto second = std::async(std::launch::async, [&] {
    return state::set_org_strategy_item(*state, org_item(R"(["goal",{"what":"two"}])"), std::nullopt);
  });
  std::stop_source stop;
  auto stopped = std::async(std::launch::async, [&] {
    return state::remove_org_strategy_item(*state, OrgList::goals, 0, stop.get_token());
  });
  // The member's draft is another: its edit runs to its end meanwhile.
  ASSERT_TRUE(state::set_own_strategy_item(*state, member_item(R"(["role","CFO"])"), std::nullopt));
  // The stop has to end the wait while the first edit still holds the draft, or the `get()` below
  // would block.
  stop.request_stop();
  EXPECT_EQ(stopped.get().error(), "The edit was stopped before it changed the draft.");
  // One read so far: the second edit is still waiting, and the stopped one ended without reading.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/strategy/draft"), 1u);
  server.release_held();
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(second.get());
  // Neither edit lost the other's goal.
  const auto goals = org_draft().goals;
  // The second edit read the draft after the first had stored it, so `two` was appended behind
  // `one`.
  ASSERT_EQ(goals.size(), 2u);
  EXPECT_EQ(goals[0].what, "one");
  EXPECT_EQ(goals[1].what, "two");
}

}  // namespace
}  // namespace plovern_lib
