// The Publora key and owner operations against the stand-in cloud: what each
// checks before the session, the bodies it sends, what it tells the window,
// and that a key's value never reaches a sentence or the log.
#include "desktop/state/publora_keys.h"

#include <gtest/gtest.h>

#include "desktop/models/publora_host.h"
#include "desktop/state/channels.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/state/socials.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
using Owner = plovern_core::channels::Owner;

constexpr const char* keys_org = "/v1/orgs/o1";
constexpr const char* secret_key = "pub_SECRET-77-key";

// The second argument is pasted in as raw JSON, without quotes: "null" gives a null and "5" the
// number 5. The additional "extra" member shows that an unknown field is passed over, since the
// expected list further down ends at updatedAt.
std::string key_json(std::string_view id, std::string_view synced = "null") {
  return R"({"id":")" + std::string(id) +
         R"(","name":"Agency","hint":"pub_ab…cd","publishes":false,"status":"working","syncedAt":)" +
         std::string(synced) + R"(,"createdBy":"u1","createdAt":1,"updatedAt":2,"extra":true})";
}

// The host comes from the same constant as the models, so this sentence follows a change of host;
// the rest of the wording is fixed here and compared whole.
std::string looks_wrong() {
  return "that does not look like a Publora API key: copy it from " + std::string(models::publora_web_host) +
         ", under Settings, then API";
}

class PubloraKeys : public SignedInTest {
 protected:
  // The base goes first, because the routes below are put on the server it provides. Ids stand in
  // the routes in their encoded form: "k.1" must arrive as k%2E1 and "linkedin-Tz9/W" as
  // linkedin-Tz9%2FW. An operation that sent the id raw would miss its route and fail its row.
  void SetUp() override {
    SignedInTest::SetUp();
    const std::string o = keys_org;
    server.on("GET", o + "/publora/keys", Reply::json(200, "{\"keys\":[" + key_json("k1") + "," +
                                                              key_json("k2", "5") + "]}"));
    // The created key comes inside a "key" member beside "sameAs", unlike a change or a sync,
    // which answer the bare key.
    server.on("POST", o + "/publora/keys",
              Reply::json(200, R"({"key":)" + key_json("k3") + R"(,"sameAs":[)" + key_json("k1") + "]}"));
    server.on("PUT", o + "/publora/keys/k%2E1", Reply::json(200, key_json("k.1")));
    // An empty body with 200 has to count as removed, so a delete must not try to read the answer
    // as JSON.
    server.on("DELETE", o + "/publora/keys/k%2E1", Reply::json(200, ""));
    // A 404 here must come out as false and not as an error.
    server.on("DELETE", o + "/publora/keys/gone", Reply::refusal(404, "No such key."));
    server.on("POST", o + "/publora/keys/k%2E1/sync", Reply::json(200, key_json("k.1", "9")));
    // The owner is copied from the request into the answer, so a row sees what was really sent,
    // including an explicit null.
    server.on("PUT", o + "/channels/linkedin-Tz9%2FW/owner", [](const Recorded& r) {
      Json channel = {{"platform", "linkedin"}, {"platformId", "linkedin-Tz9/W"}};
      channel["owner"] = Json::parse(r.body)["owner"];
      return Reply::json(200, channel.dump());
    });
    // The name, picture and similar fields are left out on purpose: the row expects them back as
    // nulls.
    server.on("PUT", o + "/publora/accounts/a1/owner", [](const Recorded& r) {
      Json account = {{"id", "a1"},     {"platformId", "linkedin-x"}, {"platform", "linkedin"},
                      {"keyIds", {"k1"}}, {"seenAt", 3},                {"createdAt", 1},
                      {"updatedAt", 2}};
      account["owner"] = Json::parse(r.body)["owner"];
      return Reply::json(200, account.dump());
    });
  }
  // Cleared under the mutex that guards the list, so that each row compares only the events of its
  // own operation.
  void forget_told() {
    std::lock_guard lock(mutex);
    told.clear();
  }
  // Success and failure become one string, so a row can expect either with a single prefix. A
  // failure starts with "error: ", which no JSON form does.
  template <class T>
  static std::string text_of(const Result<T>& got) {
    if (!got) return "error: " + got.error();
    // A Result of void has nothing to dereference, so the choice has to be made while compiling.
    if constexpr (std::is_same_v<T, void>)
      return "null";
    else
      return plovern_core::json::to_json(*got).dump();
  }
};

// The rows run one after another on the same signed-in state. Requests and events are compared
// whole, so an extra one fails a row just as a missing one does; the answer is compared by its
// beginning only.
TEST_F(PubloraKeys, EachOperationSendsItsRequestAndTellsItsKinds) {
  using state::KeyChange;
  const std::string o = keys_org;
  struct Row {
    const char* name;
    std::function<std::string(AppState&)> run;
    // A request without a body ends in a space, since the three parts are always joined by two. An
    // empty list means that nothing may be sent.
    std::vector<std::string> requests;  // "METHOD target body"
    std::string answer;                 // a prefix
    std::vector<std::string> told;
  };
  const std::string settings = R"(monitor-changed ["settings"])";
  const std::string both = R"(monitor-changed ["settings","channels"])";
  // The rows that differ in small ways carry the rules. A new key loses its white space, U+3000
  // included, while its name goes out untouched; a key of white space only is sent as the empty
  // text. Removing ".." sends nothing, answers false and still tells both kinds, whereas syncing
  // "." is an error that tells nothing.
  const std::vector<Row> rows = {
      {"list", [](AppState& s) { return text_of(state::fetch_publora_keys(s)); },
       {"GET " + o + "/publora/keys "}, R"([{"id":"k1","name":"Agency","hint":"pub_ab…cd",)"
       R"("publishes":false,"status":"working","syncedAt":null,"createdBy":"u1","createdAt":1,"updatedAt":2},)"
       R"({"id":"k2")", {}},
      {"bring, trimmed", [](AppState& s) { return text_of(state::create_publora_key(s, " Agency ", "\n pub_x\u3000")); },
       {"POST " + o + R"(/publora/keys {"name":" Agency ","key":"pub_x"})"}, R"({"key":{"id":"k3")", {settings}},
      {"bring white space only", [](AppState& s) { return text_of(state::create_publora_key(s, "A", " \t ")); },
       {"POST " + o + R"(/publora/keys {"name":"A","key":""})"}, R"({"key":)", {settings}},
      {"change nothing", [](AppState& s) { return text_of(state::save_publora_key_change(s, "k.1", KeyChange{})); },
       {"PUT " + o + "/publora/keys/k%2E1 {}"}, R"({"id":"k.1")", {both}},
      {"change one part", [](AppState& s) { return text_of(state::save_publora_key_change(s, "k.1", KeyChange{std::nullopt, std::nullopt, false})); },
       {"PUT " + o + R"(/publora/keys/k%2E1 {"publishes":false})"}, R"({"id":"k.1")", {both}},
      {"change all", [](AppState& s) { return text_of(state::save_publora_key_change(s, "k.1", KeyChange{"EU", "pub_y", true})); },
       {"PUT " + o + R"(/publora/keys/k%2E1 {"name":"EU","key":"pub_y","publishes":true})"}, R"({"id":"k.1")", {both}},
      {"remove", [](AppState& s) { return text_of(state::delete_publora_key_record(s, "k.1")); },
       {"DELETE " + o + "/publora/keys/k%2E1 "}, "true", {both}},
      {"remove a gone key", [](AppState& s) { return text_of(state::delete_publora_key_record(s, "gone")); },
       {"DELETE " + o + "/publora/keys/gone "}, "false", {both}},
      {"remove an unusable id", [](AppState& s) { return text_of(state::delete_publora_key_record(s, "..")); },
       {}, "false", {both}},
      {"sync", [](AppState& s) { return text_of(state::resync_publora_key(s, "k.1")); },
       {"POST " + o + "/publora/keys/k%2E1/sync {}"}, R"({"id":"k.1","name":"Agency","hint":"pub_ab…cd","publishes":false,"status":"working","syncedAt":9)", {settings}},
      {"sync an unusable id", [](AppState& s) { return text_of(state::resync_publora_key(s, ".")); },
       {}, "error: there is no such key", {}},
      {"channel nobody's", [](AppState& s) { return text_of(state::save_channel_owner(s, "linkedin-Tz9/W", std::nullopt)); },
       {"PUT " + o + R"(/channels/linkedin-Tz9%2FW/owner {"owner":null})"},
       R"({"platform":"linkedin","platformId":"linkedin-Tz9/W","displayName":null,"username":null,)"
       R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":null})",
       {R"(monitor-changed ["channels"])"}},
      {"channel the org's", [](AppState& s) { return text_of(state::save_channel_owner(s, "linkedin-Tz9/W", Owner{plovern_core::channels::owner::Org{}})); },
       {"PUT " + o + R"(/channels/linkedin-Tz9%2FW/owner {"owner":{"kind":"org"}})"}, "{", {R"(monitor-changed ["channels"])"}},
      {"account a member's", [](AppState& s) { return text_of(state::save_publora_account_owner(s, "a1", Owner{plovern_core::channels::owner::Member{"u2"}})); },
       {"PUT " + o + R"(/publora/accounts/a1/owner {"owner":{"kind":"member","memberId":"u2"}})"},
       R"({"id":"a1","platformId":"linkedin-x","platform":"linkedin","name":null,"username":null,)"
       R"("pictureUrl":null,"profileUrl":null,"connectionStatus":null,"owner":{"kind":"member","memberId":"u2"},)"
       R"("keyIds":["k1"],"seenAt":3,"createdAt":1,"updatedAt":2})", {both}},
      {"account of an unusable id", [](AppState& s) { return text_of(state::save_publora_account_owner(s, "", std::nullopt)); },
       {}, "error: there is no such account", {}},
  };
  for (const auto& row : rows) {
    // The server keeps counting over all rows, so the count taken here marks where this row's own
    // requests begin.
    const auto before = server.requests().size();
    forget_told();
    const std::string got = row.run(*state);
    EXPECT_TRUE(got.starts_with(row.answer)) << row.name << ": " << got;
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target + " " + r.body);
    EXPECT_EQ(sent, row.requests) << row.name;
    EXPECT_EQ(window(), row.told) << row.name;
  }
}

TEST_F(PubloraKeys, AKeyThatLooksWrongIsRefusedBeforeTheSessionAndNeverEchoed) {
  struct Row {
    const char* name;
    // The two paths differ in trimming: " pub_SECRET " is refused as a change, because a changed
    // value is checked with its spaces on.
    bool bring;  // else a change of the value
    std::string key;
    bool refused;
  };
  const std::vector<Row> rows = {
      {"an address", true, "https://app.example/pub_SECRET", true},
      {"a space inside", true, "pub_SECRET 77", true},
      {"a no-break space inside", true, "pub_SECRET\u00a077", true},
      {"spaces at the ends of a change", false, " pub_SECRET ", true},
      {"a line break ending a change", false, "pub_SECRET\n", true},
      {"an address in a change", false, "x://pub_SECRET", true},
      {"the empty text in a change", false, "", false},
  };
  // The same rows run signed in and then signed out. Getting the same refusal without a session
  // proves that the value is checked first.
  for (bool signed_in : {true, false}) {
    if (!signed_in) {
      // With the session file gone, starting again gives a state that is signed out, which the
      // accepted row relies on for its second pass.
      std::filesystem::remove(session_path());
      start();
    }
    for (const auto& row : rows) {
      const auto before = server.requests().size();
      const std::string got =
          row.bring ? text_of(state::create_publora_key(*state, "A", row.key))
                    : text_of(state::save_publora_key_change(*state, "k.1", state::KeyChange{std::nullopt, row.key, std::nullopt}));
      if (row.refused) {
        EXPECT_EQ(got, "error: " + looks_wrong()) << row.name;
        EXPECT_EQ(server.requests().size(), before) << row.name;
      } else {
        // The empty text passes the check, so its outcome depends on the session alone: an answer
        // when signed in, an error when not.
        EXPECT_EQ(got.starts_with("error: "), !signed_in) << row.name << ": " << got;
      }
      // Checked for accepted rows too, so neither an answer nor an error may repeat the value.
      EXPECT_EQ(got.find("SECRET"), std::string::npos) << row.name;
    }
  }
  // Read once after both passes, so it covers what was logged signed in and signed out.
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
}

// All three bodies arrive with status 200, so only the reading of them can fail, and each failure
// must give the same sentence whatever the cause.
TEST_F(PubloraKeys, AnswersThatDoNotReadFailInTheUnexpectedShape) {
  const std::string o = keys_org;
  const std::string shape = "error: the server answered 200 OK in an unexpected shape";
  for (const auto& [name, body] : std::vector<std::pair<const char*, std::string>>{
           {"an unknown status", R"({"keys":[)" + std::string(key_json("k1")).replace(
                                     key_json("k1").find("working"), 7, "paused") + "]}"},
           {"no keys", R"({"items":[]})"},
           {"something after", R"({"keys":[]} x)"},
       }) {
    // This answer is meant for the one fetch that follows, in place of the list that SetUp put on
    // the same route.
    server.once("GET", o + "/publora/keys", Reply::json(200, body));
    EXPECT_EQ(text_of(state::fetch_publora_keys(*state)), shape) << name;
  }
  // The array form and a status given as an object read as well.
  server.once("GET", o + "/publora/keys",
              Reply::json(200, R"([[["k","n","h",true,{"refused":null},null,"u",1,2]]])"));
  // The outermost array is the answer, the next its list of keys and the innermost one key, whose
  // nine places follow the order of the fields expected here. The status {"refused":null} is
  // written back as the plain word.
  EXPECT_EQ(text_of(state::fetch_publora_keys(*state)),
            R"([{"id":"k","name":"n","hint":"h","publishes":true,"status":"refused","syncedAt":null,)"
            R"("createdBy":"u","createdAt":1,"updatedAt":2}])");
}

}  // namespace
}  // namespace plovern_lib::testing
