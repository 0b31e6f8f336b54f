// Two edits of one item, one after the other, against a cloud that keeps
// the item and holds one read or one save of it: the second edit starts from
// what the first one saved, whatever else is on its way meanwhile. And the
// other writers of a keyed item (a layer list, a draft) wait for an edit of
// it in hand rather than landing between its read and its save.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "desktop/cloud/account.h"
#include "desktop/mcp/kept_item_test_support.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/remote/content_test_data.h"
#include "desktop/remote/test_work_items.h"
#include "desktop/skills/checks.h"
#include "desktop/skills/test_skills.h"
#include "desktop/state/skills.h"
#include "desktop/state/strategy.h"
#include "desktop/state/test_board.h"
#include "testing/eventually.h"

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using testing::Apply;
using testing::eventually;
using testing::Hold;
using testing::KeptItem;
using testing::merged;
using testing::Running;

constexpr const char* o = "/v1/orgs/o1";

// A draft's save sends its whole strategy.
Json drafted(const Json&, const Json& sent) {
  return Json{{"strategy", sent}, {"basedOn", nullptr}, {"updatedBy", "u1"}, {"updatedAt", 1}};
}

struct Family {
  const char* name;
  const char* path;  // after the org's
  std::function<Json()> item;
  Apply apply;
  const char* edit_tool;
  std::string first, second;
  const char* read_tool;
  std::string read_args;
  // What the item's JSON holds once both edits are stored.
  std::vector<std::string> stored;
};
void PrintTo(const Family& f, std::ostream* os) {
  *os << f.name;
}

std::string text_edit(const std::string& head, const char* old_text, const char* new_text) {
  return "{" + head + R"(,"edits":[{"old":")" + old_text + R"(","new":")" + new_text + R"("}]})";
}

Json with(const std::string& served, const char* key, const char* value) {
  Json out = Json::parse(served);
  out[key] = value;
  return out;
}

const std::vector<Family> families = {
    {"Idea",
     "/ideas/i1",
     [] { return with(testing::board::served_idea, "body", "one two"); },
     merged,
     "edit_idea",
     text_edit(R"("id":"i1")", "one", "ONE"),
     text_edit(R"("id":"i1")", "two", "TWO"),
     "get_idea",
     R"({"id":"i1"})",
     {R"("body":"ONE TWO")"}},
    {"Issue",
     "/issues/42",
     [] {
       return with(
           R"({"id":"i1","number":42,"title":"T","status":"todo","priority":"none","labels":[],"ideas":[],)"
           R"("subIssues":{"done":0,"total":0},"createdBy":"u1","createdAt":1,"updatedAt":2})",
           "description", "one two");
     },
     merged,
     "edit_issue",
     text_edit(R"("issue":"42")", "one", "ONE"),
     text_edit(R"("issue":"42")", "two", "TWO"),
     "get_issue",
     R"({"issue":"42"})",
     {R"("description":"ONE TWO")"}},
    {"Project",
     "/projects/j1",
     [] { return with(testing::work_items::served_project, "description", "one two"); },
     merged,
     "edit_project",
     text_edit(R"("id":"j1")", "one", "ONE"),
     text_edit(R"("id":"j1")", "two", "TWO"),
     "get_project",
     R"({"id":"j1"})",
     {R"("description":"ONE TWO")"}},
    {"Publication",
     "/publications/p1",
     [] { return with(testing::content::publication_json("p1"), "content", "one two"); },
     merged,
     "edit_publication",
     text_edit(R"("publicationId":"p1","part":"content")", "one", "ONE"),
     text_edit(R"("publicationId":"p1","part":"content")", "two", "TWO"),
     "get_publication",
     R"({"publicationId":"p1"})",
     {R"("content":"ONE TWO")"}},
    {"OrgStrategyItem",
     "/strategy/draft",
     [] { return drafted({}, Json::object()); },
     drafted,
     "set_org_strategy_item",
     R"({"item":{"kind":"category","value":"ONE"}})",
     R"({"item":{"kind":"one-liner","value":"TWO"}})",
     "get_org_strategy_draft",
     "{}",
     {R"("category":"ONE")", R"("oneLiner":"TWO")"}},
    {"MemberStrategyItem",
     "/me/strategy/draft",
     [] {
       return drafted({}, Json{{"role", "Ann"}});
     },
     drafted,
     "set_member_strategy_item",
     R"({"item":{"kind":"goal","value":"sales"}})",
     R"({"item":{"kind":"expertise","value":"TWO"}})",
     "get_member_strategy_draft",
     "{}",
     {R"("sales")", R"("TWO")"}},
};

class KeyedEdits : public testing::ToolTest, public ::testing::WithParamInterface<Family> {
 protected:
  std::size_t reads(const Family& f) const { return server.count("GET", std::string(o) + f.path); }
  std::size_t saves(const Family& f) const { return server.count("PUT", std::string(o) + f.path); }
  void expect_both_stored(const Family& f, KeptItem& kept) {
    const std::string now = kept.now().dump();
    for (const auto& piece : f.stored)
      EXPECT_NE(now.find(piece), std::string::npos) << piece << " is not in " << now;
  }
  // The family's item, kept by the stand-in at its path.
  KeptItem& keep(const Family& f) {
    kept_.emplace(f.item(), f.apply);
    kept_->serve(server, std::string(o) + f.path);
    return *kept_;
  }

 private:
  std::optional<KeptItem> kept_;
};

// An outside read of the item sets out while the first edit saves and is
// held by the cloud: the second edit, sent once the first has answered,
// reads afresh instead of joining it and starting from the text that save
// replaced.
TEST_P(KeyedEdits, TheNextEditReadsAfreshNotFromAReadSentBeforeTheLastSave) {
  const Family& f = GetParam();
  KeptItem& kept = keep(f);

  kept.hold_next_save();
  Running first([&] { return ask(f.edit_tool, f.first); });
  EXPECT_TRUE(eventually([&] { return saves(f) == 1; }));
  const auto read_before = reads(f);
  kept.hold_next_read();
  Running outside([&] { return ask(f.read_tool, f.read_args); });
  EXPECT_TRUE(eventually([&] { return reads(f) == read_before + 1; }));
  kept.release_save();
  EXPECT_FALSE(first.answer().starts_with("error")) << first.answer();

  Running second([&] { return ask(f.edit_tool, f.second); });
  // Short of the client's 20 s limit on a request, past which a joined read
  // would be sent again and pass.
  EXPECT_TRUE(eventually([&] { return second.ended(); }, 15s))
      << "the second edit waits for the outside read";
  kept.release_read();
  EXPECT_FALSE(second.answer().starts_with("error")) << second.answer();
  outside.answer();
  expect_both_stored(f, kept);
}

// The first edit is stopped while the cloud holds its save, which the cloud
// then applies: the stopped edit answers at once, and the next edit of the
// item waits for that save's end before it reads, so the late save never
// undoes it.
TEST_P(KeyedEdits, AStoppedEditsSaveEndsBeforeTheNextEditReads) {
  const Family& f = GetParam();
  KeptItem& kept = keep(f);

  kept.hold_next_save();
  std::stop_source stop;
  Running first([&] { return ask(f.edit_tool, f.first, stop.get_token()); });
  EXPECT_TRUE(eventually([&] { return saves(f) == 1; }));
  stop.request_stop();

  const auto read_before = reads(f);
  Running second([&] { return ask(f.edit_tool, f.second); });
  // The stopped edit answers without waiting for its save, which the
  // client carries on holding the item's key: the next edit waits, unread.
  EXPECT_TRUE(eventually([&] { return first.ended(); })) << "the stopped edit waits for its save";
  EXPECT_TRUE(first.answer().starts_with("error")) << first.answer();
  EXPECT_TRUE(eventually([&] { return state->edits.waiting() == 1 || second.ended(); }));
  EXPECT_FALSE(second.ended()) << "the second edit went on before the first one's save ended";
  EXPECT_EQ(reads(f), read_before) << "the second edit read before the first one's save ended";
  kept.release_save();
  EXPECT_FALSE(second.answer().starts_with("error")) << second.answer();
  expect_both_stored(f, kept);
}

// A stop that comes before the save is sent still sends nothing.
TEST_P(KeyedEdits, AnEditStoppedBeforeItsSaveSendsNone) {
  const Family& f = GetParam();
  KeptItem& kept = keep(f);
  kept.hold_next_read();
  std::stop_source stop;
  Running first([&] { return ask(f.edit_tool, f.first, stop.get_token()); });
  EXPECT_TRUE(eventually([&] { return reads(f) == 1; }));
  stop.request_stop();
  const std::string answer = first.answer();
  kept.release_read();
  EXPECT_TRUE(answer.starts_with("error")) << answer;
  EXPECT_EQ(saves(f), 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, KeyedEdits, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.name); });

// Writers of a keyed item beside an edit of it whose save the cloud holds:
// the second waits for the first, and both changes stand.
class KeyedWriters : public testing::ToolTest {
 protected:
  // Runs `first`, holds its save until `second` has been sent (and waits
  // for the key, or ends), then lets it go.
  void one_beside_the_other(KeptItem& kept, const std::string& save_path,
                            const std::function<std::string()>& first,
                            const std::function<std::string()>& second) {
    kept.hold_next_save();
    Running one(first);
    EXPECT_TRUE(eventually([&] { return server.count("PUT", save_path) == 1; }));
    Running two(second);
    EXPECT_TRUE(eventually([&] { return state->edits.waiting() == 1 || two.ended(); }));
    kept.release_save();
    EXPECT_FALSE(one.answer().starts_with("error")) << one.answer();
    EXPECT_FALSE(two.answer().starts_with("error")) << two.answer();
  }
};

TEST_F(KeyedWriters, TwoChangesOfOneLayerListBothStand) {
  const std::string layers = std::string(o) + "/repositories/r1/layers";
  server.on("GET", std::string(o) + "/repositories",
            Reply::json(200, R"({"repositories":[{"id":"r1","owner":"acme","name":"app","description":"d",)"
                             R"("context":null,"createdAt":1,"updatedAt":2}]})"));
  // The list as sent is kept, a new layer given the next id.
  auto ids = std::make_shared<std::atomic<int>>(2);
  KeptItem kept(Json::parse(R"({"layers":[{"id":"l1","name":"Schema","description":"SQL under api/"},)"
                            R"({"id":"l2","name":"UI","description":"web/"}]})"),
                [ids](const Json&, const Json& sent) {
                  Json out = sent;
                  for (auto& layer : out["layers"])
                    if (!layer.contains("id") || layer["id"].is_null())
                      layer["id"] = "l" + std::to_string(++*ids);
                  return out;
                });
  kept.serve(server, layers);
  one_beside_the_other(
      kept, layers,
      [&] {
        return ask("update_repository_layer",
                   R"({"repository":"acme/app","layer":"l1","name":"Migrations"})");
      },
      [&] {
        return ask("add_repository_layer", R"({"repository":"acme/app","name":"Models","description":"m"})");
      });
  const std::string now = kept.now().dump();
  EXPECT_NE(now.find(R"("name":"Migrations")"), std::string::npos) << now;
  EXPECT_NE(now.find(R"("name":"Models")"), std::string::npos) << now;
}

TEST_F(KeyedWriters, ADiscardBesideAnItemEditLeavesNoDraft) {
  const std::string draft = std::string(o) + "/strategy/draft";
  KeptItem kept(drafted({}, Json::object()), drafted);
  kept.serve(server, draft);
  server.on("DELETE", draft, [&](const Recorded&) {
    kept.set(nullptr);
    return Reply::json(200, "{}");
  });
  one_beside_the_other(
      kept, draft,
      [&] { return ask("set_org_strategy_item", R"({"item":{"kind":"category","value":"ONE"}})"); },
      [&] { return ask("discard_org_strategy_draft"); });
  // The discard answered {"draft":null}, and the item's save did not bring
  // the draft back after it.
  EXPECT_EQ(kept.now(), Json(nullptr));
}

// A writer of a draft, run beside an edit of the same side's draft; `side`
// is its path after the org's.
struct DraftWriter {
  const char* name;
  const char* side;
  std::function<std::string(AppState&)> write;
};
void PrintTo(const DraftWriter& w, std::ostream* os) {
  *os << w.name;
}

template <class T>
std::string error_of(const Result<T>& result) {
  return result ? std::string() : "error: " + result.error();
}

const std::vector<DraftWriter> draft_writers = {
    {"Save", "/strategy", [](AppState& s) { return error_of(state::store_org_strategy_draft(s, {})); }},
    {"Edit", "/strategy", [](AppState& s) { return error_of(state::update_strategy_draft(s, {})); }},
    {"Discard", "/strategy", [](AppState& s) { return error_of(state::clear_org_strategy_draft(s)); }},
    {"Publish", "/strategy", [](AppState& s) { return error_of(state::publish_org_strategy_draft(s)); }},
    {"StorePublished", "/strategy", [](AppState& s) { return error_of(state::store_org_strategy(s, {})); }},
    {"OwnEdit", "/me/strategy",
     [](AppState& s) { return error_of(state::update_own_strategy_draft(s, {})); }},
    {"OwnPublish", "/me/strategy",
     [](AppState& s) { return error_of(state::publish_own_strategy_draft(s)); }},
};

class DraftWriterAcrossASwitch : public KeyedWriters, public ::testing::WithParamInterface<DraftWriter> {};

// The working org changes while the writer waits for the first org's draft,
// which an edit holds: once it has that key it writes the draft the key is
// for, and nothing it sends reaches the other org's.
TEST_P(DraftWriterAcrossASwitch, WritesTheDraftWhoseKeyItWaitedFor) {
  const DraftWriter& w = GetParam();
  const std::string side = std::string(o) + w.side;
  const bool own = std::string_view(w.side) == "/me/strategy";
  KeptItem kept(drafted({}, Json::object()), drafted);
  kept.serve(server, side + "/draft");
  server.on("DELETE", side + "/draft", Reply::json(200, "{}"));
  server.on("PUT", side, Reply::json(200, R"({"strategy":{},"version":null})"));

  kept.hold_next_save();
  Running holder([&] {
    return own ? error_of(state::update_own_strategy_draft(*state, {}))
               : error_of(state::update_strategy_draft(*state, {}));
  });
  EXPECT_TRUE(eventually([&] { return server.count("PUT", side + "/draft") == 1; }));
  Running writer([&] { return w.write(*state); });
  ASSERT_TRUE(eventually([&] { return state->edits.waiting() == 1 || writer.ended(); }));
  const auto before = server.requests().size();
  ASSERT_TRUE(cloud::set_working_org(*cloud, "o2"));
  kept.release_save();
  EXPECT_EQ(holder.answer(), "");
  EXPECT_EQ(writer.answer(), "");
  const auto after = server.requests_since(before);
  EXPECT_FALSE(after.empty()) << "the writer sent nothing";
  for (const auto& r : after) EXPECT_TRUE(r.target.starts_with(o)) << r.method << " " << r.target;
}

INSTANTIATE_TEST_SUITE_P(Writers, DraftWriterAcrossASwitch, ::testing::ValuesIn(draft_writers),
                         [](const auto& info) { return std::string(info.param.name); });

// update_skill sends back the skill's other files as it downloaded them: an
// upload of the skill landing between its download and its upload would be
// replaced by the old files.
TEST_F(KeyedWriters, AnUploadBesideAnUpdateOfTheSkillStands) {
  namespace sk = skills::testing;
  const std::string skills_at = std::string(o) + "/skills";
  const std::string versions = skills_at + "/s1/versions";
  server.on("GET", skills_at, Reply::json(200, sk::skills_json({sk::skill_json("s1", "pdf", "v1")})));
  std::mutex mutex;  // guards archive
  std::string archive = sk::skill_archive("pdf");
  server.on("GET", versions + "/v1", [&](const Recorded&) {
    std::lock_guard lock(mutex);
    return Reply::text(200, archive, "application/zip");
  });
  Hold save_hold;
  std::atomic<bool> hold_next{true};
  server.on("POST", versions, [&](const Recorded& r) {
    if (hold_next.exchange(false)) save_hold.wait();
    std::lock_guard lock(mutex);
    archive = r.body;
    return Reply::json(200, sk::skill_json("s1", "pdf", "v1"));
  });
  const std::string uploaded = sk::skill_zip_of(
      {sk::unix_file("pdf/SKILL.md", sk::skill_md("pdf")), sk::unix_file("pdf/ref/new.md", "new")});

  using Answer = Result<state::skills::Skill>;
  Running<Answer> updating(
      [&] { return state::skills::replace_skill_text(*state, "pdf", sk::skill_md("pdf")); });
  EXPECT_TRUE(eventually([&] { return server.count("POST", versions) == 1; }));
  Running<Answer> sending([&] { return state::skills::unpack_skill_upload(*state, "pdf.zip", uploaded); });
  EXPECT_TRUE(eventually([&] { return state->edits.waiting() == 1 || sending.ended(); }));
  save_hold.release();
  const Answer& updated = updating.answer();
  const Answer& sent = sending.answer();
  ASSERT_TRUE(updated) << updated.error();
  ASSERT_TRUE(sent) << sent.error();
  std::lock_guard lock(mutex);
  auto now = skills::check_skill_archive(archive);
  ASSERT_TRUE(now) << now.error();
  std::vector<std::string> paths;
  for (const auto& file : now->files) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"SKILL.md", "ref/new.md"}));
}

}  // namespace
}  // namespace plovern_lib
