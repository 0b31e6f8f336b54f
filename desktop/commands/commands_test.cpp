#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "desktop/backup/progress.h"
#include "desktop/cloud/changes.h"
#include "desktop/commands/rows.h"
#include "desktop/commands/test_calls.h"
#include "desktop/log/log.h"
#include "desktop/pictures/test_images.h"
#include "desktop/shell/headless_shell.h"
#include "testing/source_files.h"
#include "desktop/state/account_test_fixture.h"
#include "json/secret_sample.h"

namespace plovern_lib::testing {
namespace {

// Here for its argument type: the secret fields of Key decide how a refusal is worded. Every case
// that uses this row is refused while its argument is read, so the body is not reached.
Result<bool> keep_key(AppState&, plovern_core::json::secret_sample::Key, std::stop_token) { return true; }

using plovern_testing::Reply;

// Names come in table order with repeats kept, which lets the caller find a name listed twice.
std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (const auto& table : commands::area_tables())
    for (const auto& row : table) names.emplace_back(row.name);
  return names;
}

// The tables and command_names.txt must hold the same names, one to a line in the file. Adding or
// removing a command means changing the file and both counts below.
TEST(CommandTable, HoldsExactlyTheWindowsNames) {
  std::ifstream in(plovern_testing::desktop_source_file("commands/testdata/command_names.txt"));
  std::vector<std::string> listed;
  for (std::string line; std::getline(in, line);) listed.push_back(line);
  // A file that cannot be opened gives no lines, so the test stops here with 0 against 293 and not
  // with a long list of differences.
  ASSERT_EQ(listed.size(), 293u);
  auto names = table_names();
  EXPECT_EQ(names.size(), 293u);
  // The set drops repeats: with one name listed twice, 293 rows would leave 292 entries.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name twice";
  std::sort(listed.begin(), listed.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, listed);
  std::set<std::string> at_once;
  for (const auto& table : commands::area_tables())
    for (const auto& row : table) {
      if (row.kind == commands::Kind::at_once) at_once.emplace(row.name);
      // Names have 3 to 27 characters and none has 24. The next test relies on this when it asks
      // for names of 0, 2, 24 and 28 characters, so a command outside these lengths needs a change
      // in both places.
      EXPECT_GE(row.name.size(), 3u);
      EXPECT_LE(row.name.size(), 27u);
      EXPECT_NE(row.name.size(), 24u);
      // Addresses are compared, so the lookup must return the table's own row and not a copy or
      // another row of the same name.
      ASSERT_EQ(commands::find_command(row.name), &row);
    }
  // Moving a command to or from the at_once kind fails here until this set is changed with it.
  EXPECT_EQ(at_once, (std::set<std::string>{"say", "diff_progress", "cancel_upload", "presences", "backup"}));
}

// An unknown name is not taken at all, which differs from a refusal: a known command without the
// app's state is taken and answers with an error, as the next test shows.
TEST(CommandTable, OtherNamesAreNotTaken) {
  ManagedState managed;
  // The names are near misses: other case, a space before or after, a beginning cut short, a
  // letter too many. The explicit length 4 keeps the NUL in the last one, which would otherwise be
  // plain "say".
  for (const std::string& name : std::vector<std::string>{
           "Say", " say", "say ", "SAY", "state", "said", "", "sa", "status_", "no_such_command",
           std::string(24, 'a'), std::string(28, 'a'), std::string("say\0", 4)}) {
    // No answer is due, so the wait is kept short.
    auto called = call_command(managed, name, Json::object(), std::chrono::milliseconds(50));
    EXPECT_FALSE(called.taken) << name;
    EXPECT_EQ(called.answers, 0) << name;
  }
}

// The state is looked for before the arguments are read: `say` is called here without its `said`,
// yet the refusal names the state. Commands of both kinds are in the list.
TEST(CommandTable, WithoutTheAppsStateTheCommandIsRefusedNamingIt) {
  ManagedState managed;
  for (const char* name :
       {"cancel_upload", "sessions", "status", "say", "runs", "run_details", "feed", "count_feed", "export_logs",
        "add_asset_bytes"})
    EXPECT_EQ(
        shown(call_command(managed, name, {{"id", "x"}})),
        fmt::format("error: The command `{}` needs the app's state (`state`), which is not ready.", name));
}

// A row whose operation fails by a fault, and one that blocks until told.
std::atomic<int> faults{0};
// One row gives both outcomes: "throw" leaves the operation by an exception, and any other word
// succeeds.
Result<bool> faulty(AppState&, const std::string& how, std::stop_token) {
  ++faults;
  if (how == "throw") throw std::runtime_error("the list ran out");
  return true;
}

// The ManagedState is held by pointer so that signed_in can put a fresh one in its place. `call`
// uses whichever is there at that moment.
class Commands : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    managed = std::make_unique<ManagedState>();
    managed->manage(state);
  }
  // A state over this session, handed to a fresh shell's managed state.
  void signed_in(std::string_view session) {
    // The session is kept first, so that the state handed over below is the one that works with
    // it.
    keep_session(session);
    managed = std::make_unique<ManagedState>();
    managed->manage(state);
  }
  // No shell is passed, so a command that needs the window's dialogs is refused when called this
  // way.
  Called call(std::string name, Json args = Json::object()) {
    return call_command(*managed, std::move(name), args);
  }
  std::unique_ptr<ManagedState> managed;
};

TEST_F(Commands, AFaultInATaskAnswersItsSentenceAndTheNextCallGoesOn) {
  // Static, so the row is still there if a task reads it after dispatch_row has returned.
  static constexpr commands::Command row = commands::command<&faulty>("faulty", "how");
  for (const char* how : {"throw", "fine"}) {
    // The callback shares ownership of the promise, so an answer that comes after this pass of the
    // loop has ended still has somewhere to go.
    auto answered = std::make_shared<std::promise<Answer>>();
    shell::Call c{"faulty", {{"how", how}}, "main", true, [answered](Answer a) { answered->set_value(a); },
                  nullptr, {}, {}};
    // This row is in no table, so it is dispatched directly and not looked up by name.
    commands::dispatch_row(row, *managed, c);
    auto future = answered->get_future();
    // The limit turns an answer that never comes into a failure; a plain get() would hang the run.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto got = future.get();
    if (std::string_view(how) == "throw")
      EXPECT_EQ(got, Answer(std::unexpected("Plovern failed unexpectedly: the list ran out")));
    else
      EXPECT_EQ(got, Answer(Json(true)));
  }
}

// A token, a key or a password of any kind but a string is named by its
// kind, never quoted; the argument is named as any other is.
TEST_F(Commands, ASecretArgumentIsNamedByItsKindOnly) {
  signed_in(R"({"token":"tok","org":"o1"})");
  struct Secret {
    const char* command;
    Json args;  // beside the secret
    const char* key;
  };
  // The arguments beside the secret must read, because the first one that fails ends the reading
  // and would be named instead. change_password has two secrets, so each takes a turn as the bad
  // one.
  const Secret secrets[] = {
      {"set_apify_token", Json::object(), "token"},
      {"set_github_token", Json::object(), "token"},
      {"set_publora_key", Json::object(), "key"},
      {"add_publora_key", {{"name", "Agency"}}, "key"},
      {"sign_in", {{"email", "ann@x.io"}}, "password"},
      {"accept_invitation", {{"code", "c1"}}, "password"},
      {"change_password", {{"password", "new-one"}}, "current"},
      {"change_password", {{"current", "old-one"}}, "password"},
  };
  struct Given {
    Json value;
    const char* named;
  };
  // The word expected for each kind of value. For set_github_token given true, the whole refusal
  // is "invalid args `token` for command `set_github_token`: invalid type: a boolean, expected a
  // string".
  const Given given[] = {
      {7391739173917391739ULL, "a number"},
      {-739173917391739173LL, "a number"},
      {73917391.5, "a number"},
      {true, "a boolean"},
      {Json::array({7391739173917391739ULL}), "sequence"},
      {{{"v", 7391739173917391739ULL}}, "map"},
  };
  for (const auto& s : secrets) {
    for (const auto& g : given) {
      Json args = s.args;
      args[s.key] = g.value;
      auto got = call(s.command, args);
      // Two layers are checked: that an answer came at all, and that it is an error. Without both,
      // reading error() below would be invalid.
      ASSERT_TRUE(got.answer && !*got.answer) << s.command << " " << args.dump();
      EXPECT_EQ(got.answer->error(),
                fmt::format("invalid args `{}` for command `{}`: invalid type: {}, expected a string", s.key,
                            s.command, g.named));
    }
  }
  // The change that holds a key reads it as a secret too.
  auto got = call("update_publora_key", {{"id", "k1"}, {"change", {{"key", 7391739173917391739ULL}}}});
  ASSERT_TRUE(got.answer && !*got.answer);
  EXPECT_EQ(
      got.answer->error(),
      "invalid args `change` for command `update_publora_key`: invalid type: a number, expected a string");
  // A key given as a field's name in the change, or in a list given for it.
  const std::pair<Json, std::string> changes[] = {
      {{{"sk-live-73917", "x"}}, "an unknown field, expected one of `name`, `key`, `publishes`"},
      {Json::array({"sk-live-73917"}), "invalid type: sequence, expected struct KeyChange"},
      {Json::array({7391739173917391739ULL}), "invalid type: sequence, expected struct KeyChange"},
  };
  // In a record that holds a secret, even a field's name may be the secret, so an unknown one is
  // reported without quoting it. A record without secrets does quote it, as update_account does
  // with `age` in the next test.
  for (const auto& [change, reason] : changes) {
    got = call("update_publora_key", {{"id", "k1"}, {"change", change}});
    ASSERT_TRUE(got.answer && !*got.answer) << change.dump();
    EXPECT_EQ(got.answer->error(), "invalid args `change` for command `update_publora_key`: " + reason);
  }
  // What is no secret is still quoted.
  got = call("sign_in", {{"email", 7391739173917391739ULL}, {"password", "pw"}});
  ASSERT_TRUE(got.answer && !*got.answer);
  EXPECT_NE(got.answer->error().find("integer `7391739173917391739`"), std::string::npos)
      << got.answer->error();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Commands, TheFirstArgumentThatDoesNotReadRefusesTheCallBeforeAnyRequest) {
  signed_in(R"({"token":"tok","org":"o1"})");
  struct Case {
    const char* name;
    Json args;
    std::string refusal;  // whole; or its start when it ends ": " or `shows` is given
    std::string shows = {};  // what the reason quotes
  };
  // The placeholders are numbered because the command and the argument each appear twice, in
  // changing order. With "sign_in" and "email" it gives "invalid args `email` for command
  // `sign_in`: command sign_in missing required key email".
  const std::string missing = "invalid args `{1}` for command `{0}`: command {0} missing required key {1}";
  // Arguments are read in the order of the command's row, and the first failure is the one
  // reported. With only a bad password given, sign_in names the missing `email`; once the email
  // reads, it names `password`. Arguments sent as a list count as having no keys, so org_members
  // misses `org`.
  const Case cases[] = {
      {"sign_in", Json::object(), fmt::format(fmt::runtime(missing), "sign_in", "email")},
      {"sign_in", {{"password", 5}}, fmt::format(fmt::runtime(missing), "sign_in", "email")},
      {"sign_in",
       {{"email", "ann@x.io"}, {"password", 5}},
       "invalid args `password` for command `sign_in`: invalid type: a number, expected a string"},
      {"sign_in",
       {{"email", Json::array()}},
       "invalid args `email` for command `sign_in`: invalid type: sequence, expected a string"},
      {"set_member_role",
       {{"org", "o1"}, {"user", "u2"}, {"role", "boss"}},
       "invalid args `role` for command `set_member_role`: unknown variant `boss`, expected ",
       "`boss`"},
      {"update_account",
       {{"change", {{"name", "Ann"}, {"age", 3}}}},
       "invalid args `change` for command `update_account`: unknown field `age`, expected ",
       "`age`"},
      {"cancel_upload",
       {{"id", nullptr}},
       "invalid args `id` for command `cancel_upload`: invalid type: null, expected a string"},
      {"cancel_upload",
       {{"id", 7}},
       "invalid args `id` for command `cancel_upload`: invalid type: integer `7`, expected a string"},
      {"say",
       {{"said", {{"type", "open"}, {"item", {{"kind", "idea"}, {"id", "i"}}}, {"data", "x"}}}},
       "invalid args `said` for command `say`: "},
      {"org_members", Json::array(), fmt::format(fmt::runtime(missing), "org_members", "org")},
  };
  for (const auto& c : cases) {
    auto got = call(c.name, c.args);
    ASSERT_TRUE(got.answer && !*got.answer) << c.name << " " << c.args.dump() << " " << shown(got);
    EXPECT_TRUE(got.answer->error().starts_with(c.refusal)) << got.answer->error();
    // A refusal given as a beginning must be followed by something, so the lengths are compared; a
    // whole one must match exactly. The texts ending in "expected " belong to the first group
    // through `shows`.
    if (c.refusal.ends_with(": ") || !c.shows.empty())
      EXPECT_GT(got.answer->error().size(), c.refusal.size()) << "the reader's reason is given";
    else
      EXPECT_EQ(got.answer->error(), c.refusal);
    if (!c.shows.empty()) {
      EXPECT_NE(got.answer->error().find(c.shows), std::string::npos) << got.answer->error();
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

// A row whose argument holds a secret: the refusal never quotes it, while
// the record's other fields quote what they found.
TEST_F(Commands, ArgumentRefusalsNameSecretsAString) {
  // `pin` is a number but counts as secret, so the "4242" given for it is called "a string", while
  // the plain `uses` quotes its "many". A string or a list given for the whole record is named by
  // kind too, since it may hold the token.
  const std::pair<Json, std::string> cases[] = {
      {Json("sk-live-42"), "invalid type: a string, expected struct Key"},
      {Json{{"name", "ours"}, {"pin", "4242"}}, "invalid type: a string, expected u32"},
      {Json{{"name", "ours"}, {"uses", "many"}}, "invalid type: string \"many\", expected u32"},
      {Json{{"name", "ours"}, {"token", Json::array({"sk-live-42"})}},
       "invalid type: sequence, expected a string"},
      {Json{{"name", "ours"}, {"sk-live-42", 1}},
       "an unknown field, expected one of `name`, `token`, `pin`, `uses`"},
      {Json::array({"ours", "sk-live-42"}), "invalid type: sequence, expected struct Key"},
  };
  static constexpr commands::Command row = commands::command<&keep_key>("keep_key", "given");
  for (const auto& [given, reason] : cases) {
    shell::Call one;
    one.command = "keep_key";
    one.args = Json{{"given", given}};
    std::optional<Answer> got;
    // Capturing a local by reference is enough here: running the row directly must give the answer
    // before run returns, and the check right after it depends on that.
    one.respond = [&](Answer answer) { got = std::move(answer); };
    row.run(row, state, one, {});
    ASSERT_TRUE(got && !*got) << given;
    EXPECT_EQ(got->error(), "invalid args `given` for command `keep_key`: " + reason);
  }
}

TEST_F(Commands, PickPictureAsksTheShellsChooserThenSetsThePicture) {
  signed_in(R"({"token":"tok","org":null})");
  const auto png = folder.path() / "me.png";
  // A real PNG on disk, because the last row goes all the way from the chosen path to the upload.
  std::ofstream(png, std::ios::binary) << pictures::testing::png_file(4, 4, 3, 8, [](std::uint32_t, std::uint32_t) {
    return pictures::testing::Pixel{0, 0, 255};
  });
  server.on("PUT", "/v1/me/picture", Reply::json(200, R"({"id":"u1","email":"a","name":"A","pictureAt":7})"));
  const std::string not_local = "sftp://host/me.png is not a file on this computer";
  struct Row {
    const char* what;
    // Three outcomes are nested here. No value leaves the shell unscripted, which acts as a closed
    // dialog; a FileChoice holding an error is a pick that is no local file; one holding a path is
    // a picture.
    std::optional<shell::FileChoice> choice;  // none: closed without a file
    std::size_t sent;
    std::string answer;
  };
  const Row rows[] = {
      {"closed", std::nullopt, 0, "null"},
      {"no local file", shell::FileChoice(std::unexpected(not_local)), 0, "error: could not use that file: " + not_local},
      {"a picture", shell::FileChoice(std::optional<std::filesystem::path>(png)), 1,
       R"({"id":"u1","email":"a","name":"A","pictureAt":7})"},
  };
  shell::HeadlessShell shell;
  for (const auto& row : rows) {
    if (row.choice) shell.script_file_choice(*row.choice);
    const auto before = server.requests().size();
    EXPECT_EQ(shown(call_command(*managed, "pick_picture", {}, std::chrono::seconds(30), &shell)), row.answer)
        << row.what;
    // The chooser must be asked with the same title and endings in every row, including those that
    // send nothing.
    EXPECT_EQ(shell.requests().back(), "choose_file Choose your picture Images png jpg jpeg gif webp") << row.what;
    EXPECT_EQ(server.requests().size() - before, row.sent) << row.what;
  }
  // Without the window's dialogs it is refused, naming itself.
  EXPECT_EQ(shown(call("pick_picture")),
            "error: The command `pick_picture` needs the window's dialogs, which are not there.");
}

// The steps build on one another and cannot be reordered freely: sign in to o2, switch to o1, fail
// to switch to o9, create and enter o2, sign out. Each works on the session the earlier ones left.
TEST_F(Commands, AccountCommandsAnswerTheirOperations) {
  // Signed out: the operation's own sentence, as a plain string.
  EXPECT_EQ(shown(call("sessions")), "error: You're signed out. Sign in again.");
  // For `account`, being signed out is an ordinary answer, while `sessions` fails on it.
  EXPECT_EQ(shown(call("account")), R"({"state":"signed-out"})");

  server.on(
      "POST", "/v1/sessions",
      Reply::json(200,
                  R"({"token":"tok-NEW","user":{"id":"u1","email":"ann@x.io","name":"Ann"},"orgId":"o2"})"));
  serve_account();
  server.on("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, "{}"));
  server.on("PUT", "/v1/orgs/o2/me/settings", Reply::json(200, "{}"));
  auto signed_in = call("sign_in", {{"email", "ann@x.io"}, {"password", "pw"}, {"unread", true}});
  ASSERT_TRUE(signed_in.answer && *signed_in.answer) << shown(signed_in);
  EXPECT_EQ((**signed_in.answer)["org"], "o2");

  auto switched = call("switch_org", {{"org", "o1"}});
  ASSERT_TRUE(switched.answer && *switched.answer) << shown(switched);
  EXPECT_EQ((**switched.answer)["org"], "o1");
  // The switch changes the org in the kept session and leaves the token from the sign-in as it
  // was.
  EXPECT_EQ(session_text(), R"({"token":"tok-NEW","org":"o1"})");
  ASSERT_EQ(log.of("org-switched").size(), 1u);
  EXPECT_EQ(log.of("org-switched")[0].message, "Working in o1");
  EXPECT_EQ(shown(call("switch_org", {{"org", "o9"}})), "error: You're not a member of that org.");
  // Still one entry: the refused switch to o9 logged nothing.
  EXPECT_EQ(log.of("org-switched").size(), 1u);

  // The server wraps the list in "members", while the page reads the bare list.
  server.on("GET", "/v1/orgs/o2/members",
            Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@x.io","name":"Ann","pictureAt":null,)"
                             R"("role":"admin","createdAt":5}]})"));
  EXPECT_EQ(
      shown(call("org_members", {{"org", "o2"}})),
      R"([{"userId":"u1","email":"ann@x.io","name":"Ann","pictureAt":null,"role":"admin","createdAt":5}])");

  server.on("POST", "/v1/orgs", Reply::json(200, R"({"id":"o2","name":"Two","role":"admin"})"));
  auto created = call("create_org", {{"name", "Two"}});
  ASSERT_TRUE(created.answer && *created.answer) << shown(created);
  // Creating an org also moves into it: the session was in o1 just before.
  EXPECT_EQ((**created.answer)["org"], "o2");
  EXPECT_EQ(log.of("org-created").size(), 1u);

  server.on("DELETE", "/v1/sessions/current", Reply::json(200, "{}"));
  EXPECT_EQ(shown(call("sign_out")), "null");
  // Signing out removes the kept session altogether and does not leave an empty one.
  EXPECT_EQ(session_text(), std::nullopt);
}

TEST_F(Commands, CallsOfOneCommandRunSideBySide) {
  signed_in(R"({"token":"tok","org":"o1"})");
  Reply slow = Reply::json(200, R"({"sessions":[]})");
  // Four calls one after another would take at least 1200 ms, over the limit of 1000 checked
  // below; side by side they need little more than 300.
  slow.delay = std::chrono::milliseconds(300);
  server.on("GET", "/v1/sessions", slow);
  auto started = std::chrono::steady_clock::now();
  std::vector<std::future<Called>> calls;
  // `call` waits for its answer, so each call gets a thread of its own. From one thread they could
  // not overlap.
  for (int i = 0; i < 4; ++i)
    calls.push_back(std::async(std::launch::async, [this] { return call("sessions"); }));
  for (auto& c : calls) EXPECT_EQ(shown(c.get()), "[]");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

TEST_F(Commands, AnAsynchronousCommandIsTakenBeforeItsBodyHasRun) {
  signed_in(R"({"token":"tok","org":"o1"})");
  Reply held = Reply::json(200, R"({"sessions":[]})");
  // The server keeps this reply back until release_held, so an answer before that point cannot
  // come from a finished request.
  held.hold = true;
  server.on("GET", "/v1/sessions", held);
  auto answered = std::make_shared<std::promise<Answer>>();
  shell::Call c{"sessions", Json::object(), "main", true, [answered](Answer a) { answered->set_value(a); },
                nullptr, {}, {}};
  // Dispatched directly, because `call` would wait for the answer. The command must be taken while
  // its request is still open.
  EXPECT_TRUE(commands::dispatch(*managed, c));
  auto future = answered->get_future();
  EXPECT_EQ(future.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  server.release_held();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(future.get(), Answer(Json::array()));
}

// ---------------------------------------------------------------- at once

TEST_F(Commands, SayQueuesTheMessageAsTheFeedSendsIt) {
  // The hub's callback does nothing: the test reads what `say` queues from the hub's receiver.
  auto hub = std::make_shared<cloud::LiveHub>([](const cloud::LiveEvent&) {});
  state->live = hub;
  struct Case {
    Json said;
    std::string queued;  // empty: refused, nothing queued
  };
  // What is queued is written afresh, not passed through: {"id","kind"} comes out as kind then id,
  // with "type" in front. Refused are an "open" with `data` it does not take, an `upTo` that is a
  // fraction or a string, the kinds member and asset, an unknown type and a bare string.
  const Case cases[] = {
      {{{"type", "close"}}, R"(live:{"type":"close"})"},
      {Json::parse(R"({"item":{"id":"i1","kind":"org-strategy"},"type":"open"})"),
       R"(live:{"type":"open","item":{"kind":"org-strategy","id":"i1"}})"},
      {Json::parse(R"({"upTo":-1,"data":"d\"q","type":"compact"})"),
       R"(live:{"type":"compact","data":"d\"q","upTo":-1})"},
      {Json::parse(R"({"type":"update","data":"x"})"), R"(live:{"type":"update","data":"x"})"},
      {Json::parse(R"({"type":"open","item":{"kind":"idea","id":"i"},"data":"x"})"), ""},
      {Json::parse(R"({"type":"compact","data":"x","upTo":1.5})"), ""},
      {Json::parse(R"({"type":"compact","data":"x","upTo":"7"})"), ""},
      {Json::parse(R"({"type":"open","item":{"kind":"member","id":"m"}})"), ""},
      {Json::parse(R"({"type":"open","item":{"kind":"asset","id":"a"}})"), ""},
      {Json::parse(R"({"type":"shout"})"), ""},
      {Json("close"), ""},
  };
  auto receiver = hub->take_receiver();
  for (const auto& c : cases) {
    auto got = call("say", {{"said", c.said}});
    // Popped after refused calls as well, to show that nothing was queued and to keep each message
    // with its own case.
    auto text = receiver.pop();
    if (c.queued.empty()) {
      EXPECT_TRUE(got.answer && !*got.answer) << c.said.dump();
      EXPECT_EQ(text, std::nullopt) << c.said.dump();
    } else {
      EXPECT_EQ(shown(got), "null") << c.said.dump();
      EXPECT_EQ(text, c.queued);
    }
  }
  EXPECT_EQ(shown(call("presences")), "[]");
  // Presences are read from the hub, so the list is empty until the hub is given one.
  hub->set_presences({{"Ann", "ann@x.io", {cloud::ItemKind::lead, "l1"}}});
  EXPECT_EQ(shown(call("presences")),
            R"([{"member":"Ann","email":"ann@x.io","item":{"kind":"lead","id":"l1"}}])");
}

TEST_F(Commands, SayAfterTheFeedIsGoneFails) {
  auto hub = std::make_shared<cloud::LiveHub>([](const cloud::LiveEvent&) {});
  state->live = hub;
  // Closing the receiver stands for a feed that has ended. The message itself is well formed, so
  // the closed feed is what the refusal comes from.
  hub->close_receiver();
  EXPECT_EQ(shown(call("say", {{"said", {{"type", "close"}}}})),
            "error: The app's connection to the org has stopped.");
}

// Without a background, or with one that has no record, there is nothing to move and the answer is
// "done". It turns to "needed" once a record is in place.
TEST_F(Commands, BackupAnswersWhereTheMoveStands) {
  EXPECT_EQ(shown(call("backup")), R"({"needed":false,"status":{"state":"done"},"tables":[]})");
  state->background = Background{};
  EXPECT_EQ(shown(call("backup")), R"({"needed":false,"status":{"state":"done"},"tables":[]})");
  auto moving = std::make_shared<std::atomic<bool>>(true);
  auto record = std::make_shared<backup::BackupRecord>(
      folder.path(), nullptr, moving, [] {}, backup::Marker{});
  state->background->record = record;
  EXPECT_EQ(shown(call("backup")), R"({"needed":true,"status":{"state":"needed"},"tables":[]})");
  // The numbers 3, 2 and 1 are read back as total, sent and merged, in that order, and the pair
  // becomes a skipped entry with its id and reason.
  record->report_move_status(
      backup::state::Waiting{{backup::WaitingOn::run, backup::WaitingOn::chat}},
      {backup::TableReport{backup::MovedTable::leads, 3, 2, 1, {{"l9", "taken already"}}}});
  EXPECT_EQ(
      shown(call("backup")),
      R"({"needed":true,"status":{"state":"waiting","on":["run","chat"]},"tables":[)"
      R"({"table":"leads","total":3,"sent":2,"merged":1,"skipped":[{"id":"l9","reason":"taken already"}]}]})");
  // Only the status is compared here. The enum's activity_tags is written "activity-tags", with a
  // hyphen.
  record->set_backup_state(backup::state::Sending{backup::MovedTable::activity_tags, 5, 9});
  EXPECT_EQ(Json::parse(shown(call("backup")))["status"],
            Json::parse(R"({"state":"sending","table":"activity-tags","sent":5,"total":9})"));
}

TEST_F(Commands, DiffProgressAnswersTheLatestReport) {
  EXPECT_EQ(shown(call("diff_progress")), "null");
  {
    // The report is shared, so it is written under its lock, and the scope ends before the call
    // that reads it.
    std::lock_guard lock(state->diff_progress->lock);
    state->diff_progress->progress = differ::progress::Progress{"d1", "Placing files 2 of 3", 4, 9};
  }
  EXPECT_EQ(shown(call("diff_progress")),
            R"({"diff":"d1","step":"Placing files 2 of 3","read":4,"patches":9})");
  {
    std::lock_guard lock(state->diff_progress->lock);
    state->diff_progress->progress.reset();
  }
  EXPECT_EQ(shown(call("diff_progress")), "null");
}

TEST_F(Commands, CancelUploadStopsForgetsOrCancelsInAdvance) {
  auto running = std::make_shared<tasks::Cancel>();
  {
    std::lock_guard lock(state->uploads.lock);
    state->uploads.signals["up1"] = running;
  }
  {
    std::lock_guard lock(state->chosen_files.lock);
    state->chosen_files.paths["tok1"] = "/tmp/a.png";
    state->chosen_files.paths["both"] = "/tmp/b.png";
    state->uploads.signals["both"] = std::make_shared<tasks::Cancel>();
  }
  struct Case {
    const char* id;
    bool answer;
  };
  // The order is part of the test. The first "up1" fires the running upload and the first "tok1"
  // forgets the chosen file; asked again, neither is known, so the answer is false and the id is
  // remembered as cancelled in advance. "none" goes that way at once. "both" is an upload and a
  // chosen file, and one call clears the two.
  for (auto [id, answer] : {Case{"up1", true}, Case{"up1", false}, Case{"tok1", true}, Case{"tok1", false},
                            Case{"both", true}, Case{"none", false}}) {
    EXPECT_EQ(shown(call("cancel_upload", {{"id", id}})), answer ? "true" : "false") << id;
  }
  EXPECT_TRUE(running->fired());
  std::lock_guard lock(state->uploads.lock);
  // These are exactly the ids that were answered false at some point. "both" was found on its
  // single call, so it is not among them.
  EXPECT_EQ(state->uploads.cancelled, (std::set<std::string>{"up1", "tok1", "none"}));
  EXPECT_TRUE(state->uploads.signals.empty());
  std::lock_guard chosen(state->chosen_files.lock);
  EXPECT_TRUE(state->chosen_files.paths.empty());
}

}  // namespace
}  // namespace plovern_lib::testing
