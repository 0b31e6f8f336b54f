// The real page, signed in, under a display (the CTest entry starts Xvfb):
// commands of the Leads, Strategy, Issues, Settings, Knowledge and account
// screens (the real file chooser shown, then cancelled) called from
// the page through the bridge and the command table, against the stand-in
// cloud with a real database in a temporary data folder and the updater
// against its test server. What the page gets, what the cloud saw, and the
// changes the page is told.
#include <fmt/format.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>

#include "desktop/account/session_file.h"
#include "desktop/app/app.h"
#include "desktop/app/invoke.h"
#include "desktop/db/database.h"
#include "desktop/platform/paths.h"
#include "desktop/remote/test_strategy.h"
#include "desktop/shell/gtk/gtk_shell.h"
#include "desktop/shell/gtk/page_calls.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/state/strategy.h"
#include "desktop/updater/test_updates.h"
#include "json/record.h"
#include "testing/cloud_server.h"

namespace plovern_lib::shell {
namespace {

using plovern_testing::Reply;

constexpr const char* pages_org = "/v1/orgs/o1";

std::string pages_lead(std::string_view id, int created) {
  return fmt::format(R"({{"id":"{}","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/{}",)"
                     R"("createdAt":{},"tagIds":[],"companyTagIds":[]}})",
                     id, id, created);
}
// A lead as the page gets it: every key, in the record's order.
std::string pages_lead_shown(std::string_view id, int created) {
  return fmt::format(
      R"({{"id":"{}","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/{}","name":null,)"
      R"("pictureUrl":null,"headline":null,"location":null,"createdAt":{},"removedAt":null,)"
      R"("archivedAt":null,"tagIds":[],"companyTagIds":[],"stage":null}})",
      id, id, created);
}

constexpr const char* pages_tag = R"({"createdAt":4,"id":"t1","name":"Jobs","description":"Hiring posts"})";
constexpr const char* pages_tag_shown =
    R"({"id":"t1","name":"Jobs","description":"Hiring posts","priority":null,"createdAt":4})";

// Its title crosses the bridge both ways: written escaped, shown as UTF-8.
constexpr const char* pages_issue =
    R"({"updatedAt":2,"id":"i1","number":42,"title":"Caf\u00e9 \ud83d\ude00","status":"done","priority":"none",)"
    R"("labels":[],"ideas":[],"subIssues":{"total":0,"done":0},"createdBy":"u1","createdAt":1})";
constexpr const char* pages_issue_shown =
    R"({"id":"i1","number":42,"title":")"
    "Caf\u00e9 \U0001F600"
    R"(","description":null,"status":"done",)"
    R"("priority":"none",)"
    R"("assigneeId":null,"dueOn":null,"labels":[],"parent":null,"project":null,"ideas":[],)"
    R"("subIssues":{"done":0,"total":0},"createdBy":"u1","startedAt":null,"completedAt":null,)"
    R"("createdAt":1,"updatedAt":2})";

constexpr const char* pages_idea =
    R"({"id":"d1","groupId":"g1","position":0,"body":"## Why we hire slowly\n\n- more","createdBy":"u1",)"
    R"("tags":[{"id":"t1","name":"Hiring","createdAt":1}],"refIds":[],"issues":[],"createdAt":1,"updatedAt":2})";

// What the state tells the window, forwarded to the shell until it is
// closed: a chat turn the page started runs on the pool and may end, and
// tell the window, after the page's work is done. Closed before the shell
// goes, so that nothing reaches a shell that is gone.
class WindowEvents {
 public:
  explicit WindowEvents(Shell& shell) : shell_(&shell) {}
  void emit(std::string_view event, Json payload) {
    std::lock_guard held(lock_);
    if (shell_) shell_->emit(event, std::move(payload));
  }
  void close() {
    std::lock_guard held(lock_);
    shell_ = nullptr;
  }

 private:
  std::mutex lock_;  // guards shell_, held across a forward
  Shell* shell_;
};

// Closes the window's events when it goes: declared after the shell, it goes
// first.
struct ClosedWithTheTest {
  std::shared_ptr<WindowEvents> events;
  ~ClosedWithTheTest() {
    if (events) events->close();
  }
};

// Signed in to the org "o1" with the token "tok", the session in a real
// "session.json" and a real database in a temporary data folder; the
// updater over the fixture's update server, a newer release on offer.
class GtkPages : public updates::fixture::Updater {
 protected:
  void SetUp() override {
    Updater::SetUp();
    if (IsSkipped()) return;
    const auto session = data.path() / "session.json";
    std::ofstream(session, std::ios::binary) << R"({"token":"tok","org":"o1"})";
    ::chmod(session.c_str(), 0600);
    server_.manifest = server_.manifest_for("2.18.0", good_signature());
  }

  // The state the page's commands reach; what it notifies goes to the page.
  std::shared_ptr<AppState> signed_in(Shell& shell) {
    auto database = std::make_shared<db::Database>();
    auto connection = db::open_database_file(data.path());
    EXPECT_TRUE(connection) << connection.error().message;
    if (connection) database->replace(std::move(*connection));
    auto client = std::make_shared<CloudClient>(
        std::make_shared<cloud::CloudConnection>(server.url()), "Plovern on box",
        std::make_unique<account::FileSessionStore>(data.path() / "session.json"));
    Workers workers{.writer = std::make_shared<WriterHandle>(), .differ = std::make_shared<DifferHandle>()};
    window_events = std::make_shared<WindowEvents>(shell);
    auto notifier = make_change_notifier([events = window_events](std::string_view event, Json payload) {
      events->emit(event, std::move(payload));
    });
    auto state = std::make_shared<AppState>(
        std::move(database), std::make_shared<MonitorHandle>(), std::make_shared<KnowledgeStore>(),
        std::make_shared<SkillsStore>(), std::move(notifier), std::move(workers), nullptr, fs::path(),
        fs::path(), "0.0.0", std::make_shared<Updates>(settings()), std::move(client));
    state->diff_progress = std::make_shared<DiffProgressSlot>();
    return state;
  }

  // What the cloud saw since `before` requests, as "METHOD target body".
  std::vector<std::string> seen_since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests_since(before))
      out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  }

  std::shared_ptr<WindowEvents> window_events;
  testing::TestFolder data;
  plovern_testing::CloudServer server;
  plovern_lib::testing::StrategyStandIn strategies{server,
                                                   plovern_core::json::to_json(state::OrgStrategyRecord{}),
                                                   plovern_core::json::to_json(state::OwnStrategyRecord{})};
};

// One call from the page: its arguments as the page writes them, what the
// cloud saw (in any order where `at_once`), the page's outcome exactly, and
// the last change the page was told of afterwards.
// The asset the stand-in makes of an upload.
constexpr const char* pages_asset =
    R"({"id":"a.1","kind":"file","name":"a b.txt","mime":"text/plain","bytes":3,"purpose":"content",)"
    R"("source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";

struct PageRow {
  const char* command;
  std::string args;
  std::vector<std::string> seen;
  std::string outcome;
  std::string told = "none yet";
  bool at_once = false;
};

// The file chooser GTK shows for a dialog command, found among the
// toplevel windows while the dialog's own loop runs, and cancelled.
struct ShownChooser {
  std::string title;
  bool several = false;
  bool found = false;
  int polls = 0;
};

gboolean cancel_shown_chooser(gpointer data) {
  auto* shown = static_cast<ShownChooser*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at && !shown->found; at = at->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(at->data) || !gtk_widget_get_mapped(GTK_WIDGET(at->data))) continue;
    const char* title = gtk_window_get_title(GTK_WINDOW(at->data));
    shown->title = title ? title : "";
    shown->several = gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(at->data));
    shown->found = true;
    gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_CANCEL);
  }
  g_list_free(windows);
  return shown->found || ++shown->polls > 400 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(GtkPages, SignedInCommandsThroughTheBridge) {
  if (platform::environment("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
  const std::string o = pages_org;
  server.on("GET", o + "/tags", Reply::json(200, std::string(R"({"tags":[)") + pages_tag + "]}"));
  server.on("GET", o + "/leads/all",
            Reply::json(200, "{\"leads\":[" + pages_lead("a", 1) + "," + pages_lead("b", 2) + "]}"));
  server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  server.on(
      "POST", o + "/leads",
      Reply::json(200, "{\"leads\":[" + pages_lead("c", 3) + R"(],"rejected":["x"],"blacklisted":[]})"));
  server.on("GET", o + "/ideas",
            Reply::json(200, std::string(R"({"ideas":[)") + pages_idea + R"(],"next":"d2"})"));
  server.on("GET", o + "/issues",
            Reply::json(200, std::string(R"({"issues":[)") + pages_issue + R"(],"next":"i2"})"));
  server.on("PUT", o + "/issues/%2342", Reply::json(200, pages_issue));
  const std::string pages_chat = R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})";
  const std::string pages_message = R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})";
  server.on("POST", o + "/chats", Reply::json(200, pages_chat));
  server.on("GET", o + "/chats/c1", Reply::json(200, R"({"chat":)" + pages_chat + R"(,"messages":[]})"));
  server.on("POST", o + "/chats/c1/messages", Reply::json(200, pages_message));
  server.on("POST", o + "/assets", Reply::json(200, pages_asset));
  server.on("GET", o + "/me/settings",
            Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                             R"("scheduling":true,"advanced":false,"timeZone":"Europe/Berlin","folders":[],)"
                             R"("instructions":"Write plainly.","pace":{"pausedUntil":null,"minGapMinutes":10,)"
                             R"("maxGapMinutes":20,"mostADay":null,"strikes":0}})"));
  server.on("GET", o + "/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  strategies.publish(0, {{"style", {{"avoid", {"delve"}}}}});
  strategies.set_draft(0, {{"positioning", {{"category", "Payroll"}}}});

  const AppContext context = make_app_context(AssetSet::embedded());
  auto shell = make_gtk_shell(context, {});
  ASSERT_TRUE(shell) << "GTK did not start";
  App app{*shell, context, {"plovern"}, {}, {}, {}, {}};
  auto state = signed_in(*shell);
  const ClosedWithTheTest closed{window_events};
  // A carried extension, and Claude Desktop's config holding an entry of an
  // older executable.
  state->extension.folder = data.path() / "extension";
  fs::create_directories(state->extension.folder);
  std::ofstream(state->extension.folder / "manifest.json") << R"({"name":"Plovern","version":"1.2.0"})";
  const fs::path config = data.path() / "config";
  fs::create_directories(config / "Claude");
  std::ofstream(config / "Claude" / "claude_desktop_config.json")
      << R"({"mcpServers":{"other":{},"plovern":{"command":"/old/plovern","args":["--mcp"]}}})";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  state->knowledge->folder = data.path() / "knowledge";
  fs::create_directories(state->knowledge->folder / "files");
  fs::create_directories(state->knowledge->folder / "links");
  app.managed.manage(std::move(state));
  ShownChooser shown;

  // Calls `row` from the page and checks it; answers the outcome.
  const auto called = [&](const PageRow& row) {
    SCOPED_TRACE(std::string(row.command) + " " + row.args);
    eval(*shell, "document.getElementById('changes').textContent = 'none yet'; true");
    const auto before = server.requests().size();
    const std::string got = call_from_page(*shell, row.command, row.args);
    if (!row.outcome.empty()) {
      EXPECT_EQ(got, row.outcome);
    }
    auto seen = seen_since(before);
    auto want = row.seen;
    if (row.at_once) {
      std::ranges::sort(seen);
      std::ranges::sort(want);
    }
    EXPECT_EQ(seen, want);
    const std::string told = Json(row.told).dump();
    EXPECT_EQ(wait_for(*shell, "document.getElementById('changes').textContent", told), told);
    return got;
  };

  // The same, the outcome read as JSON (discarded when it is not).
  const auto parsed = [&](const PageRow& row) { return Json::parse(called(row), nullptr, false); };

  int code = run_page(*shell, app, [&] {
    // Settings: the tags, a refused limit that sends nothing, and the update on offer.
    const std::vector<PageRow> settings_rows = {
        {"tags", "{}", {"GET " + o + "/tags "}, std::string(R"({"ok":[)") + pages_tag_shown + "]}"},
        {"set_daily_limit",
         "{limit: 0}",
         {},
         R"({"error":"the limit is at least 1 a day: turn it off for no limit"})"},
        {"set_daily_limit",
         "{limit: '5'}",
         {},
         R"({"error":"invalid args `limit` for command `set_daily_limit`: invalid type: string \"5\", )"
         R"(expected u32"})"},
        {"check_for_update", "{}", {}, R"({"ok":{"state":"ready","version":"2.18.0"}})"},
        // The panel has not reported its version yet; our entry is there, out of date.
        {"extension_versions", "{}", {}, R"({"ok":{"bundled":"1.2.0","installed":null,"current":false}})"},
        {"claude_desktop", "{}", {}, R"({"ok":{"installed":true,"added":true,"current":false}})"},
    };
    for (const auto& row : settings_rows) called(row);
    // A file's raw bytes through the bridge, its name percent-encoded and
    // its header's name in any case.
    const std::vector<PageRow> upload_rows = {
        {"add_skill_bytes", "{name: 'x'}", {}, R"({"error":"send the file's bytes as the call's body"})"},
        {"add_skill_bytes",
         "new TextEncoder().encode('plain text'), {headers: {'X-Name': 'my%20notes.txt'}}",
         {},
         R"({"error":"my notes.txt is no skill: Plovern takes a skill as a .zip or .skill of its folder, or its )"
         R"(SKILL.md"})"},
    };
    for (const auto& row : upload_rows) called(row);
    // An upload into the library: the bytes go as they are, the page hears
    // its progress and then that the library changed.
    eval(*shell, "window.__progress = []; window.__plovern.listen('upload-progress', "
                 "p => window.__progress.push(p)); true");
    Json uploaded = parsed({"upload_asset_bytes",
                            "new TextEncoder().encode('abc'), {headers: {'X-Upload': 'u1', 'X-Purpose': "
                            "'content', 'X-Name': 'a%20b.txt'}}",
                            {"POST " + o + "/assets?name=a%20b%2Etxt&purpose=content&source=upload abc"},
                            "",
                            R"(monitor-changed ["assets"])"});
    EXPECT_EQ(uploaded["ok"]["outcome"], "added") << uploaded.dump();
    EXPECT_EQ(uploaded["ok"]["asset"]["id"], "a.1") << uploaded.dump();
    EXPECT_EQ(wait_for(*shell, "JSON.stringify(window.__progress)", Json(R"([{"upload":"u1","sent":3,"total":3}])").dump()),
              Json(R"([{"upload":"u1","sent":3,"total":3}])").dump());
    EXPECT_EQ(server_.manifest_gets.load(), 1);
    EXPECT_EQ(server_.release_gets.load(), 1);

    // Leads: two pages of one, the second by the first's cursor from the
    // snapshot the first fetched; then a paste added.
    const std::vector<std::string> snapshot = {"GET " + o + "/leads/all ", "GET " + o + "/runs/candidates ",
                                               "GET " + o + "/tags "};
    Json first = parsed({"list_leads", "{query: {limit: 1}}", snapshot, "", "none yet", true});
    EXPECT_EQ(first["ok"]["leads"], Json::parse("[" + pages_lead_shown("a", 1) + "]"));
    EXPECT_EQ(first["ok"]["total"], 2);
    EXPECT_TRUE(first["ok"]["next"].is_string()) << first.dump();
    const std::string cursor = first["ok"]["next"].is_string() ? first["ok"]["next"] : "";
    called({"list_leads",
            "{query: {limit: 1, cursor: " + Json(cursor).dump() + "}}",
            {},
            R"({"ok":{"leads":[)" + pages_lead_shown("b", 2) + R"(],"total":2,"next":null}})"});
    called({"add_leads",
            R"({text: "https://www.linkedin.com/in/c, x"})",
            {"POST " + o + R"(/leads {"text":"https://www.linkedin.com/in/c\nx","details":[]})"},
            R"({"ok":{"leads":[)" + pages_lead_shown("c", 3) + R"(],"rejected":["x"],"blocked":[]}})",
            R"(monitor-changed ["leads"])"});

    // The "@" search over one kind.
    called({"search_references",
            R"({query: " hire ", kind: "idea"})",
            {"GET " + o + "/ideas?search=hire&limit=10 "},
            R"({"ok":{"found":[{"kind":"idea","id":"d1","title":"Why we hire slowly","detail":"Hiring"}],)"
            R"("next":"d2"}})"});

    // Strategy: what is published, the draft, and a text checked
    // against the brief with its span in code points (the emoji is one).
    Json published = parsed({"strategy", "{}", {"GET " + o + "/strategy "}, "", "none yet"});
    EXPECT_EQ(published["ok"]["strategy"]["style"]["avoid"], Json::parse(R"(["delve"])")) << published.dump();
    EXPECT_EQ(published["ok"]["version"]["number"], 1) << published.dump();
    Json draft = parsed({"strategy_draft", "{}", {"GET " + o + "/strategy/draft "}, ""});
    EXPECT_EQ(draft["ok"]["strategy"]["positioning"]["category"], "Payroll") << draft.dump();
    Json checked = parsed({"check_text",
                           "{text: '\\u{1F600} delve', task: 'comment'}",
                           {"GET " + o + "/strategy ", "GET " + o + "/me/strategy "},
                           "",
                           "none yet",
                           true});
    EXPECT_EQ(checked["ok"].size(), 1u) << checked.dump();
    EXPECT_EQ(checked["ok"][0]["kind"], "avoided-word");
    EXPECT_EQ(checked["ok"][0]["span"], Json::parse(R"({"from":2,"to":7})"));

    // Issues: a page, and a change with a null description.
    called({"issues",
            "{filter: {statuses: ['todo', 'done']}}",
            {"GET " + o + "/issues?status=todo%2Cdone&limit=50 "},
            std::string(R"({"ok":{"issues":[)") + pages_issue_shown + R"(],"next":"i2"}})"});
    called({"update_issue",
            "{key: '#42', change: {status: 'done', description: null, labelIds: []}}",
            {"PUT " + o + R"(/issues/%2342 {"description":null,"status":"done","labelIds":[]})"},
            std::string(R"({"ok":)") + pages_issue_shown + "}",
            R"(monitor-changed ["issues","ideas"])"});

    // Knowledge: the view brought up to date, then the real file chooser
    // shown over the window and cancelled, which sends nothing.
    called({"knowledge",
            "{}",
            {"GET " + o + "/knowledge ", "GET " + o + "/me/settings "},
            R"({"ok":{"instructions":"Write plainly.","folders":[],"files":[],"links":[]}})",
            "none yet",
            true});
    // The real chooser each dialog command shows over the window, cancelled:
    // it sends nothing. What was shown, as "title, one or several".
    const auto cancelled = [&](const PageRow& row) {
      shown = ShownChooser{};
      const guint poll = g_timeout_add(50, cancel_shown_chooser, &shown);
      called(row);
      if (!shown.found && shown.polls <= 400) g_source_remove(poll);
      return !shown.found ? std::string("none shown") : shown.title + (shown.several ? ", several" : ", one");
    };
    EXPECT_EQ(cancelled({"choose_knowledge_files", "{}", {}, R"({"ok":[]})"}), "Upload files to Plovern, several");
    // The account's picture: one file, closed without one, answers null.
    EXPECT_EQ(cancelled({"pick_picture", "{}", {}, R"({"ok":null})"}), "Choose your picture, one");
    // A chat started, then a message sent in it; the agent's turn goes on
    // in the background, so only the send's own requests are checked.
    called({"start_chat", "{}", {"POST " + o + "/chats {}"}, R"({"ok":)" + pages_chat + "}",
            R"(monitor-changed ["chats"])"});
    const auto before_send = server.requests().size();
    const std::string sent =
        call_from_page(*shell, "send_message", "{chatId: 'c1', text: 'Hi', attachments: [], images: [], files: []}");
    EXPECT_EQ(sent, R"({"ok":{"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,)"
                    R"("toolOutput":null,"proposalId":null,"images":[],"files":[],"page":null,"attachments":[],)"
                    R"("compacted":null,"createdAt":5}})");
    const auto send_seen = seen_since(before_send);
    ASSERT_GE(send_seen.size(), 2u);
    EXPECT_EQ(send_seen[0], "GET " + o + "/chats/c1 ");
    EXPECT_TRUE(send_seen[1].starts_with("POST " + o + R"(/chats/c1/messages {"role":"user","text":"Hi",)"))
        << send_seen[1];
    EXPECT_EQ(call_from_page(*shell, "send_message", "{chatId: 'c1', text: ' ', attachments: [], images: []}"),
              R"({"error":"invalid args `files` for command `send_message`: command send_message missing required key files"})");
  });
  EXPECT_EQ(code, 0);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace plovern_lib::shell
