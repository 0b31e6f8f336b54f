// The window's commands on visits, Publora keys, channels and accounts
// against the stand-in cloud: what each reads and sends and what it answers,
// and the argument errors that send nothing and never quote a key.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

// Each route below starts with this path, and the rows expect it in what is sent, so it has to
// name the org the fixture is signed in to.
constexpr const char* window_org = "/v1/orgs/o1";
// A key as the cloud sends it, without syncedAt.
constexpr const char* window_key_json =
    R"({"id":"k1","name":"Agency","hint":"pub_ab…cd","publishes":true,"status":"working","createdBy":"u1",)"
    R"("createdAt":1,"updatedAt":2})";
// The same key as the window writes it to the page: syncedAt is filled in as null, between status
// and createdBy. Answers are compared as text, so the place of a field counts as much as its
// value.
constexpr const char* window_key_written =
    R"({"id":"k1","name":"Agency","hint":"pub_ab…cd","publishes":true,"status":"working","syncedAt":null,)"
    R"("createdBy":"u1","createdAt":1,"updatedAt":2})";
// Sets up the cloud's answers for the visit, key, channel and account commands and hands the
// signed-in state to a window. The tests then make calls through that window and look at what
// reached the server.
class VisitCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The state comes from the base fixture, so it is handed over only after the base set-up has
    // run. The commands are called with this object and reach the state through it.
    managed.manage(state);
    const std::string o = window_org;
    server.on("GET", o + "/me/visits", Reply::json(200, member_visits_answer));
    // The member id is u/2. Its slash is expected as %2F, since a bare slash would split the id
    // into two path segments.
    server.on("GET", o + "/members/u%2F2/visits", Reply::json(200, member_visits_answer));
    server.on("PUT", o + "/me/settings", Reply::json(200, member_settings_answer));
    server.on("GET", o + "/publora/keys", Reply::json(200, std::string(R"({"keys":[)") + window_key_json + "]}"));
    server.on("POST", o + "/publora/keys",
              Reply::json(200, std::string(R"({"key":)") + window_key_json + R"(,"sameAs":[]})"));
    server.on("PUT", o + "/publora/keys/k1", Reply::json(200, window_key_json));
    server.on("DELETE", o + "/publora/keys/k1", Reply::json(200, ""));
    // The refusal for k2 lets the first test check that deleting a key that does not exist answers
    // false, where k1 answers true.
    server.on("DELETE", o + "/publora/keys/k2", Reply::refusal(404, "No such key."));
    server.on("POST", o + "/publora/keys/k1/sync", Reply::json(200, window_key_json));
    server.on("GET", o + "/channels", Reply::json(200, R"({"channels":[{"platform":"bluesky","platformId":"b-1"}]})"));
    server.on("PUT", o + "/channels/b-1/owner", Reply::json(200, R"({"platform":"bluesky","platformId":"b-1"})"));
    server.on("GET", o + "/publora/accounts", Reply::json(200, R"({"accounts":[]})"));
    server.on("PUT", o + "/publora/accounts/a1/owner",
              Reply::json(200, R"({"id":"a1","platformId":"p","platform":"tiktok","keyIds":[],"seenAt":1,)"
                               R"("createdAt":1,"updatedAt":1})"));
  }
  ManagedState managed;
};

// Runs each command in turn against the one server and checks both sides of it: the requests that
// went out and the start of the answer the page sees.
TEST_F(VisitCommands, EachSendsWhatItsOperationSends) {
  const std::string o = window_org;
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;  // "METHOD target body", in order
    std::string answer;                 // a prefix of what the page sees
  };
  // Several rows differ only in how a value is absent. For the plan and the channel's owner, a
  // missing argument and a null both send an explicit null. In a key change, a null name is left
  // out of the body, so only publishes goes out. In the accounts filter a null platform is left
  // out, yet an empty key is still sent as "key=". The filter may also be a list read by place:
  // ["twitter", "k 1"] becomes platform=twitter&key=k%201. A new key is trimmed, so " pub_abcd\n"
  // is sent as "pub_abcd".
  const std::vector<Row> rows = {
      {"count_visits", {{"ignored", 1}}, {"GET " + o + "/me/visits "}, R"({"plan":"premium","profiles":)"},
      {"count_member_visits", {{"memberId", "u/2"}}, {"GET " + o + "/members/u%2F2/visits "}, R"({"plan":"premium",)"},
      {"set_linkedin_plan", Json::object(), {"PUT " + o + R"(/me/settings {"linkedinPlan":null})"}, "null"},
      {"set_linkedin_plan", {{"plan", nullptr}}, {"PUT " + o + R"(/me/settings {"linkedinPlan":null})"}, "null"},
      {"set_linkedin_plan", {{"plan", "premium"}}, {"PUT " + o + R"(/me/settings {"linkedinPlan":"premium"})"}, "null"},
      {"publora_keys", Json::object(), {"GET " + o + "/publora/keys "}, std::string("[") + window_key_written + "]"},
      {"add_publora_key", {{"name", "Agency"}, {"key", " pub_abcd\n"}},
       {"POST " + o + R"(/publora/keys {"name":"Agency","key":"pub_abcd"})"},
       std::string(R"({"key":)") + window_key_written + R"(,"sameAs":[]})"},
      {"update_publora_key", {{"id", "k1"}, {"change", Json::object()}}, {"PUT " + o + "/publora/keys/k1 {}"}, R"({"id":"k1")"},
      {"update_publora_key", {{"id", "k1"}, {"change", {{"name", nullptr}, {"publishes", true}}}},
       {"PUT " + o + R"(/publora/keys/k1 {"publishes":true})"}, R"({"id":"k1")"},
      {"delete_publora_key", {{"id", "k1"}}, {"DELETE " + o + "/publora/keys/k1 "}, "true"},
      {"delete_publora_key", {{"id", "k2"}}, {"DELETE " + o + "/publora/keys/k2 "}, "false"},
      {"sync_publora_key", {{"id", "k1"}}, {"POST " + o + "/publora/keys/k1/sync {}"}, R"({"id":"k1")"},
      {"channels", {{"ignored", true}}, {"GET " + o + "/channels "},
       R"([{"platform":"bluesky","platformId":"b-1","displayName":null,"username":null,"profileImageUrl":null,)"
       R"("profileUrl":null,"connectionStatus":null,"owner":null}])"},
      {"set_channel_owner", {{"channel", "b-1"}}, {"PUT " + o + R"(/channels/b-1/owner {"owner":null})"}, R"({"platform":"bluesky")"},
      {"set_channel_owner", {{"channel", "b-1"}, {"owner", {{"memberId", "u2"}, {"kind", "member"}}}},
       {"PUT " + o + R"(/channels/b-1/owner {"owner":{"kind":"member","memberId":"u2"}})"}, "{"},
      {"publora_accounts", {{"filter", Json::object()}}, {"GET " + o + "/publora/accounts "}, "[]"},
      {"publora_accounts", {{"filter", {{"platform", "linkedin"}}}}, {"GET " + o + "/publora/accounts?platform=linkedin "}, "[]"},
      {"publora_accounts", {{"filter", {"twitter", "k 1"}}}, {"GET " + o + "/publora/accounts?platform=twitter&key=k%201 "}, "[]"},
      {"publora_accounts", {{"filter", {{"platform", nullptr}, {"key", ""}}}}, {"GET " + o + "/publora/accounts?key= "}, "[]"},
      {"set_publora_account_owner", {{"id", "a1"}, {"owner", {{"kind", "org"}}}},
       {"PUT " + o + R"(/publora/accounts/a1/owner {"owner":{"kind":"org"}})"},
       R"({"id":"a1","platformId":"p","platform":"tiktok","name":null,"username":null,"pictureUrl":null,)"
       R"("profileUrl":null,"connectionStatus":null,"owner":null,"keyIds":[],"seenAt":1,"createdAt":1,"updatedAt":1})"},
  };
  for (const auto& row : rows) {
    // The server keeps the requests of earlier rows, so the count before the call marks where this
    // row's own begin.
    const auto before = server.requests().size();
    const std::string got = shown(call_command(managed, row.command, row.args));
    // Only the start is compared, so a row can give as little as "{" where just the kind of answer
    // matters. An empty text would match whatever came back, even an error.
    EXPECT_TRUE(got.starts_with(row.answer)) << row.command << " " << row.args.dump() << ": " << got;
    std::vector<std::string> sent;
    // A request without a body still gets the second blank, which is why the expected GET and
    // DELETE texts end in one.
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target + " " + r.body);
    // Whole lists are compared, so a request too many, one missing or a changed order fails the
    // row.
    EXPECT_EQ(sent, row.requests) << row.command << " " << row.args.dump();
  }
}

// Each row has an argument that is missing or of a wrong form. The call has to be refused while
// its arguments are read, before an operation can send a request.
TEST_F(VisitCommands, ArgumentErrorsSendNothingAndQuoteNoKey) {
  // Has a part that occurs nowhere else in the rows, so finding SECRET in an error or in the log
  // means that a key leaked into it.
  const std::string secret = "pub_SECRET_77";
  struct Row {
    const char* command;
    Json args;
    std::string error;
  };
  // Builds the full sentence as shown() gives it, with "error: " in front. The key is that of the
  // whole argument, even when the fault lies in a field inside it: a wrong "key" within a change
  // is reported under `change`.
  auto invalid = [](std::string_view key, std::string_view command, std::string_view reason) {
    return "error: invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
           std::string(reason);
  };
  // Where a key could be the wrong value, the error names only its kind: 77 as a key gives "a
  // number", while 7 as a memberId gives "integer `7`". An unknown field in a change is likewise
  // not named, but `team` in a filter is. A change given as a list is refused whole, whatever its
  // length, while a filter list is refused here only for its third element. Names of variants are
  // matched exactly, so "Premium" and "LinkedIn" fail for their capitals.
  const std::vector<Row> rows = {
      {"add_publora_key", {{"name", "A"}}, invalid("key", "add_publora_key", "command add_publora_key missing required key key")},
      {"add_publora_key", {{"key", secret}}, invalid("name", "add_publora_key", "command add_publora_key missing required key name")},
      {"add_publora_key", {{"name", "A"}, {"key", 77}}, invalid("key", "add_publora_key", "invalid type: a number, expected a string")},
      {"update_publora_key", {{"id", "k1"}, {"change", secret}},
       invalid("change", "update_publora_key", "invalid type: a string, expected struct KeyChange")},
      {"update_publora_key", {{"id", "k1"}, {"change", {{"key", 5}}}},
       invalid("change", "update_publora_key", "invalid type: a number, expected a string")},
      {"update_publora_key", {{"id", "k1"}, {"change", {{"value", secret}}}},
       invalid("change", "update_publora_key", "an unknown field, expected one of `name`, `key`, `publishes`")},
      // A list is not read by place where a key could land in the name.
      {"update_publora_key", {{"id", "k1"}, {"change", {secret}}},
       invalid("change", "update_publora_key", "invalid type: sequence, expected struct KeyChange")},
      {"update_publora_key", {{"id", "k1"}, {"change", {{"publishes", "yes"}}}},
       invalid("change", "update_publora_key", "invalid type: string \"yes\", expected a boolean")},
      {"update_publora_key", {{"id", "k1"}, {"change", {"a", secret, true, 1}}},
       invalid("change", "update_publora_key", "invalid type: sequence, expected struct KeyChange")},
      {"update_publora_key", {{"id", "k1"}}, invalid("change", "update_publora_key", "command update_publora_key missing required key change")},
      {"delete_publora_key", Json::object(), invalid("id", "delete_publora_key", "command delete_publora_key missing required key id")},
      {"count_member_visits", {{"memberId", 7}}, invalid("memberId", "count_member_visits", "invalid type: integer `7`, expected a string")},
      {"set_linkedin_plan", {{"plan", "Premium"}},
       invalid("plan", "set_linkedin_plan", "unknown variant `Premium`, expected one of `free`, `premium`, `sales-navigator`")},
      {"set_channel_owner", {{"channel", "b-1"}, {"owner", {{"kind", "member"}}}},
       invalid("owner", "set_channel_owner", "missing field `memberId`")},
      {"set_channel_owner", {{"channel", "b-1"}, {"owner", {{"kind", "team"}}}},
       invalid("owner", "set_channel_owner", "unknown variant `team`, expected `org` or `member`")},
      {"set_channel_owner", {{"owner", nullptr}}, invalid("channel", "set_channel_owner", "command set_channel_owner missing required key channel")},
      {"publora_accounts", Json::object(), invalid("filter", "publora_accounts", "command publora_accounts missing required key filter")},
      {"publora_accounts", {{"filter", {{"platform", "LinkedIn"}}}},
       invalid("filter", "publora_accounts",
               "unknown variant `LinkedIn`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
               "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`")},
      {"publora_accounts", {{"filter", {{"team", 1}}}},
       invalid("filter", "publora_accounts", "unknown field `team`, expected `platform` or `key`")},
      {"publora_accounts", {{"filter", {nullptr, nullptr, nullptr}}},
       invalid("filter", "publora_accounts", "invalid length 3, expected fewer elements in array")},
      {"set_publora_account_owner", {{"owner", {{"kind", "org"}}}},
       invalid("id", "set_publora_account_owner", "command set_publora_account_owner missing required key id")},
  };
  for (const auto& row : rows) {
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_EQ(got, row.error) << row.args.dump();
    // Kept apart from the exact comparison, so that a row whose expected sentence is edited to
    // quote the key still fails.
    EXPECT_EQ(got.find("SECRET"), std::string::npos) << row.args.dump();
  }
  // Looked at once after the loop, which covers every row, since the server's list is not reset
  // between them.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
}

// Checks what a window without a session answers: the signed-out sentence for reading and writing
// commands alike, and no request to the cloud.
TEST_F(VisitCommands, OperationsFailWithTheirSentences) {
  // The session file has to be gone before start(), so that the state comes up signed out.
  std::filesystem::remove(session_path());
  start();
  // The fixture's own window was given its state before the restart, so a new one takes the state
  // as it is now.
  ManagedState signed_out_window;
  signed_out_window.manage(state);
  // The arguments here are well formed, so that the missing session is the only reason left for a
  // refusal.
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"count_visits", Json::object()}, {"set_linkedin_plan", {{"plan", "free"}}},
           {"publora_keys", Json::object()}, {"delete_publora_key", {{"id", "k1"}}},
           {"channels", Json::object()}, {"publora_accounts", {{"filter", Json::object()}}},
       })
    EXPECT_EQ(shown(call_command(signed_out_window, command, args)), std::string("error: ") + signed_out) << command;
  // The key's check comes before the session.
  EXPECT_TRUE(shown(call_command(signed_out_window, "add_publora_key", {{"name", "A"}, {"key", "a b"}}))
                  .starts_with("error: that does not look like a Publora API key"));
  // Covers the refused key as well as the signed-out calls.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
