/*
 * These tests run the chat calls against a scripted server and check what comes back, which
 * requests went out, what the window was told and what was left on disk. Small helpers build the
 * JSON replies, and the fixture swaps the opener for one that records its requests. Within a test
 * the server, session, agent and knowledge folder are shared by all steps, so later checks often
 * rest on what earlier steps did or left undone.
 */
#include "desktop/state/chats.h"

#include <fstream>

#include "desktop/platform/base64.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace fs = std::filesystem;
namespace json = plovern_core::json;
using models::ChatSince;
using plovern_testing::Reply;
using testing::SignedInTest;

// Replies carry this chat whatever id was asked for, so a test can ask for "c.1" and be answered
// with "c1".
constexpr const char* chat = R"({"id":"c1","title":"Hi","createdAt":1,"updatedAt":2})";

// `files` is JSON already, with its objects joined by commas; left out, it gives an empty array.
// Nothing is escaped when spliced in, so ids and names must be passed as they would stand inside a
// JSON string.
std::string message(std::string_view id, std::string_view files = "") {
  return R"({"id":")" + std::string(id) + R"(","chatId":"c1","role":"user","text":"t","images":[],"files":[)" +
         std::string(files) + R"(],"createdAt":5})";
}
std::string sent_file(std::string_view id, std::string_view name) {
  return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
         R"(","mediaType":"text/plain","bytes":3})";
}
std::string shown(const std::string& messages) {
  return std::string(R"({"chat":)") + chat + R"(,"messages":[)" + messages + "]}";
}

class Chats : public SignedInTest {
 protected:
  void SetUp() override {
    // The base goes first, since the folder and opener set below could be lost if its own setup
    // ran after them.
    SignedInTest::SetUp();
    state->knowledge->folder = folder.path() / "knowledge";
    // The request is recorded before refuse_open is looked at, so a refused opening still shows in
    // `opened`. The flag is read at each call, so a test can flip it midway.
    state->opener = [this](const platform::OpenRequest& request) -> Result<void> {
      opened.push_back(request);
      if (refuse_open) return std::unexpected(std::string("no program opens it"));
      return {};
    };
  }
  // Mirrors the layout of kept files: chats, then the chat's id, the message's id and the file's
  // name.
  fs::path kept(std::string_view rest) const { return folder.path() / "knowledge" / "chats" / rest; }
  std::vector<platform::OpenRequest> opened;
  bool refuse_open = false;
};

TEST_F(Chats, ListShowAndTheUnexpectedShape) {
  // The unknown key "x" is let through and dropped, as the text compared below shows.
  server.once("GET", "/v1/orgs/o1/chats", Reply::json(200, std::string(R"({"chats":[)") + chat + R"(],"x":1})"));
  auto chats = state::fetch_chats(*state);
  ASSERT_TRUE(chats) << chats.error();
  EXPECT_EQ(json::to_text(*chats), R"([{"id":"c1","title":"Hi","createdAt":1,"updatedAt":2}])");
  // The key is "chat" where "chats" is needed: a 200 status alone does not make an answer good,
  // and the failure must reach the log as well as the caller.
  server.once("GET", "/v1/orgs/o1/chats", Reply::json(200, R"({"chat":[]})"));
  EXPECT_EQ(state::fetch_chats(*state).error(), "the server answered 200 OK in an unexpected shape");
  const auto failed = log.of("api-failed");
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back().message, "the server answered 200 OK in an unexpected shape");
  server.once("GET", "/v1/orgs/o1/chats", Reply::refusal(404, "No chats here."));
  EXPECT_EQ(state::fetch_chats(*state).error(), "No chats here.");
}

TEST_F(Chats, ChangesQueryAndAnswering) {
  // The dot of "c.1" is percent-encoded in the path, so the route has to be registered in that
  // form.
  server.on("GET", "/v1/orgs/o1/chats/c%2E1/messages",
            Reply::json(200, std::string(R"({"chat":)") + chat + R"(,"messages":[)" + message("m2") + "]}"));
  // 150 ids must all travel in one query, neither cut short nor split over several requests.
  std::vector<std::string> many;
  for (int i = 0; i < 150; ++i) many.push_back("t" + std::to_string(i));
  std::string many_query = "t0";
  for (int i = 1; i < 150; ++i) many_query += "%2Ct" + std::to_string(i);
  // An empty field leaves its parameter out altogether. Ids are joined by an encoded comma, so "a"
  // and "b c" become a%2Cb%20c.
  struct Case {
    ChatSince since;
    std::string query;
  } cases[] = {
      {{}, ""},
      {{.after = "m.1", .refresh = {}}, "?after=m%2E1"},
      {{.after = {}, .refresh = {"a", "b c"}}, "?refresh=a%2Cb%20c"},
      {{.after = "m1", .refresh = {"a", "b"}}, "?after=m1&refresh=a%2Cb"},
      {{.after = {}, .refresh = many}, "?refresh=" + many_query},
  };
  for (const auto& c : cases) {
    auto changes = state::chat_changes(*state, "c.1", c.since);
    ASSERT_TRUE(changes && *changes) << c.query;
    EXPECT_FALSE((*changes)->answering);
    EXPECT_EQ(sent().back(), "GET /v1/orgs/o1/chats/c%2E1/messages" + c.query);
  }
  {
    // The busy set is changed under the agent's lock, and the block ends so that the lock is
    // released before chat_changes runs on this same thread.
    std::lock_guard hold(state->agent->lock);
    state->agent->busy_chats.insert("c.1");
  }
  auto changes = state::chat_changes(*state, "c.1", {});
  ASSERT_TRUE(changes && *changes);
  // The first 70 characters take in the whole chat object and stop inside the "messages" key,
  // which pins the field order without spelling out the message.
  EXPECT_EQ(json::to_text(**changes).substr(0, 70),
            R"({"chat":{"id":"c1","title":"Hi","createdAt":1,"updatedAt":2},"messages)");
  EXPECT_TRUE((*changes)->answering);
  // Only "c.1" was marked busy, so the true above came from the id asked for and not from the "c1"
  // in the reply.
  EXPECT_FALSE(is_chat_answering(*state->agent, "c1"));

  server.on("GET", "/v1/orgs/o1/chats/gone/messages", Reply::refusal(404, "No such chat."));
  EXPECT_EQ(state::chat_changes(*state, "gone", {}).value(), std::nullopt);
  const auto before = server.requests().size();
  // An id of ".." gives the same empty answer as a 404, but without any request, as the unchanged
  // count shows.
  EXPECT_EQ(state::chat_changes(*state, "..", {}).value(), std::nullopt);
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(Chats, DeletingTellsTheWindowOfTheChats) {
  // Three replies are queued on one route and used in order: 204 gives true, 404 gives false, and
  // 409 gives an error.
  server.once("DELETE", "/v1/orgs/o1/chats/c1", Reply::json(204, ""));
  server.once("DELETE", "/v1/orgs/o1/chats/c1", Reply::refusal(404, "No such chat."));
  server.once("DELETE", "/v1/orgs/o1/chats/c1", Reply::refusal(409, "It is answering."));
  EXPECT_EQ(state::delete_org_chat(*state, "c1"), true);
  EXPECT_EQ(state::delete_org_chat(*state, "c1"), false);
  EXPECT_EQ(state::delete_org_chat(*state, "c1").error(), "It is answering.");
  // Two events for three calls: both true and false tell the window, the refusal does not.
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["chats"])"));
}

TEST_F(Chats, ASignedOutAnswerForgetsTheSessionOnEveryCall) {
  using Call = std::function<std::string()>;
  const std::pair<std::string, Call> calls[] = {
      {"GET /v1/orgs/o1/chats", [&] { return state::fetch_chats(*state).error(); }},
      {"GET /v1/orgs/o1/chats/c1/messages", [&] { return state::chat_changes(*state, "c1", {}).error(); }},
      {"DELETE /v1/orgs/o1/chats/c1", [&] { return state::delete_org_chat(*state, "c1").error(); }},
      {"GET /v1/orgs/o1/chats/c1", [&] { return state::fetch_message_file(*state, "c1", "f1").error(); }},
  };
  for (const auto& [route, call] : calls) {
    // The session is written again for each round, because the 401 of the round before removed it.
    keep_session(R"({"token":"tok","org":"o1"})");
    state->opener = [](const platform::OpenRequest&) -> Result<void> { return {}; };
    // Splits at the first space: "GET /v1/orgs/o1/chats" gives the method "GET" and the path after
    // it.
    const auto space = route.find(' ');
    // The 401 is queued once, so the different error from the second call comes from the session
    // being gone, not from the server refusing again.
    server.once(route.substr(0, space), route.substr(space + 1), Reply::refusal(401, "Signed out."));
    EXPECT_EQ(call(), "Signed out.") << route;
    EXPECT_EQ(session_text(), std::nullopt) << route;
    EXPECT_EQ(call(), testing::signed_out) << route;
  }
}

TEST_F(Chats, OpeningAMessageFile) {
  const std::string o = "/v1/orgs/o1";
  const auto data = platform::encode_base64("abc");
  // The search has to pass a message with no files (m0) and another file of the same message (f0)
  // before it reaches f1 in m1.
  server.on("GET", o + "/chats/c1",
            Reply::json(200, shown(message("m0") + "," + message("m1", sent_file("f0", "a.txt") + "," +
                                                                          sent_file("f1", "notes.txt")) +
                                   "," + message("m2", sent_file("f2", "gone.txt") + "," +
                                                           sent_file("f3", "empty.txt") + "," +
                                                           sent_file("f4", "bad.txt")))));
  server.on("GET", o + "/chats/nope", Reply::refusal(404, "No such chat."));
  server.on("GET", o + "/message-files/f1",
            Reply::json(200, R"({"name":"notes.txt","mediaType":"text/plain","data":")" + data + R"("})"));
  server.on("GET", o + "/message-files/f2", Reply::refusal(404, "Gone."));
  server.on("GET", o + "/message-files/f3", Reply::json(200, R"({"name":"e","mediaType":"t","data":""})"));
  // The extra key makes this reply an unexpected shape, unlike the chat list, where one is
  // ignored.
  server.on("GET", o + "/message-files/f4",
            Reply::json(200, R"({"name":"e","mediaType":"t","data":"QQ==","extra":1})"));
  // `gets` is the exact list of requests expected, in order. The order of the cases matters too:
  // the first f1 case downloads and keeps the file, and the last finds that copy and asks only for
  // the chat. The f3 error names "e", which is the name in the file's own reply, not the chat's
  // "empty.txt".
  struct Case {
    std::string chat, file, answer;
    std::vector<std::string> gets;
    bool opens;
  } cases[] = {
      {"nope", "f1", "No chat of yours has that id.", {o + "/chats/nope"}, false},
      {"c1", "f9", "No message of this chat has that file.", {o + "/chats/c1"}, false},
      {"c1", "f2", "gone.txt is no longer kept.", {o + "/chats/c1", o + "/message-files/f2"}, false},
      {"c1", "f3", "file 1, e, is empty or over 10 MB", {o + "/chats/c1", o + "/message-files/f3"}, false},
      {"c1", "f4", "the server answered 200 OK in an unexpected shape", {o + "/chats/c1", o + "/message-files/f4"},
       false},
      {"c1", "f1", "", {o + "/chats/c1", o + "/message-files/f1"}, true},
      {"c1", "f1", "", {o + "/chats/c1"}, true},  // kept now: opened without fetching
  };
  for (const auto& c : cases) {
    const auto before = server.requests().size();
    // Cleared each round, so after the loop `opened` holds just the request of the last case.
    opened.clear();
    const auto answer = state::fetch_message_file(*state, c.chat, c.file);
    EXPECT_EQ(answer ? std::string() : answer.error(), c.answer) << c.file;
    std::vector<std::string> gets;
    for (const auto& rec : server.requests_since(before)) gets.push_back(rec.target);
    EXPECT_EQ(gets, c.gets) << c.file;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.file;
  }
  const auto path = kept("c1/m1/notes.txt");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (platform::OpenRequest{platform::OpenKind::file, path.string()}));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
  // None of the failed files of m2 left even a folder behind.
  EXPECT_FALSE(fs::exists(kept("c1/m2")));

  refuse_open = true;
  EXPECT_EQ(state::fetch_message_file(*state, "c1", "f1").error(), "notes.txt could not be opened: no program opens it");
  // The copy outlives a failed opening, so another try need not download it.
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(Chats, NamesFromOutsideNeverLeaveTheChatsFolder) {
  const std::string o = "/v1/orgs/o1";
  const std::string bad_names[] = {"../up.txt", "/etc/passwd", R"(a\\b.txt)", "a\\u0000b", ".", ".."};
  for (const auto& name : bad_names) {
    server.once("GET", o + "/chats/c1", Reply::json(200, shown(message("m1", sent_file("f1", name)))));
    const auto answer = state::fetch_message_file(*state, "c1", "f1");
    ASSERT_FALSE(answer) << name;
    // Only the ending is compared, because the error begins with the file's name, which differs
    // each round.
    EXPECT_TRUE(answer.error().ends_with("cannot name a file here")) << answer.error();
  }
  // The message's id becomes a folder name in the path, so it is held to the same rule as the
  // file's name.
  for (const char* message_id : {"..", ".", "a/b", "a\\\\b"}) {
    server.once("GET", o + "/chats/c1", Reply::json(200, shown(message(message_id, sent_file("f1", "a.txt")))));
    EXPECT_FALSE(state::fetch_message_file(*state, "c1", "f1")) << message_id;
  }
  // A chat id that would climb out is not even asked for.
  const auto before = server.requests().size();
  for (const char* chat_id : {"..", "."}) EXPECT_FALSE(state::fetch_message_file(*state, chat_id, "f1"));
  EXPECT_EQ(server.requests().size(), before);
  // Unlike "..", the id "a/b" can be asked for, as one encoded segment, but it cannot name a
  // folder here, so the call fails after the chat is read.
  server.on("GET", o + "/chats/a%2Fb", Reply::json(200, shown(message("m1", sent_file("f1", "a.txt")))));
  EXPECT_FALSE(state::fetch_message_file(*state, "a/b", "f1"));
  // Looks back over every request of the test: no file's bytes were asked for, so the names were
  // turned down before any download.
  for (const auto& r : server.requests()) EXPECT_FALSE(r.target.starts_with(o + "/message-files")) << r.target;
  EXPECT_TRUE(opened.empty());
  // The knowledge folder was never created, which shows that nothing was written under it.
  EXPECT_FALSE(fs::exists(folder.path() / "knowledge"));
}

}  // namespace
}  // namespace plovern_lib
