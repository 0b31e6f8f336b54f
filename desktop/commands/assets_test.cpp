// The asset library's window commands against the stand-in cloud: what each
// reads and sends, and what the page sees.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/assets.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// As the server answers it: the optional parts left out.
constexpr const char* bare_asset =
    R"({"id":"a.1","kind":"image","name":"team.png","mime":"image/png","bytes":48213,"purpose":"content",)"
    R"("source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2,"extra":true})";
// As the page sees it: every key, in order.
constexpr const char* shown_asset =
    R"({"id":"a.1","kind":"image","name":"team.png","mime":"image/png","bytes":48213,"purpose":"content",)"
    R"("shippedAt":null,"note":null,"alt":null,"source":"upload","sourceUrl":null,"tags":[],"inUse":null,)"
    R"("createdBy":"u1","createdAt":1,"updatedAt":2})";

// Sets up the library's endpoints for two ids: "a.1", which exists and whose dot is escaped as %2E
// in each path, and "gone", which answers 404 wherever it is asked for.
class AssetCommands : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
    // Points the downloads at the test's own folder, so download_asset doesn't write into the
    // user's.
    state->extension.downloads = folder.path() / "Downloads";
    // Registered without a query, yet it also answers the filtered requests below, whose queries
    // are checked from what was recorded.
    server.on("GET", "/v1/orgs/o1/assets", Reply::json(200, std::string(R"({"assets":[)") + bare_asset + "]}"));
    server.on("GET", "/v1/orgs/o1/assets/a%2E1", Reply::json(200, bare_asset));
    server.on("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
    server.on("GET", "/v1/orgs/o1/assets/a%2E1/link", Reply::json(200, R"({"path":"/l?x=1","expires":9})"));
    server.on("GET", "/v1/orgs/o1/assets/gone/link", Reply::refusal(404, "No such asset."));
    server.on("PUT", "/v1/orgs/o1/assets/a%2E1", Reply::json(200, bare_asset));
    server.on("PUT", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
    server.on("DELETE", "/v1/orgs/o1/assets/a%2E1", Reply::json(204, ""));
    server.on("DELETE", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
    // The same size as the "bytes" in bare_asset, so the file matches what its asset says.
    server.on("GET", "/v1/orgs/o1/assets/a%2E1/file", plovern_testing::serve_file({.size = 48213}));
  }
  ManagedState managed;
};

TEST_F(AssetCommands, EachSendsWhatItsOperationSends) {
  const std::string o = "/v1/orgs/o1";
  const std::string no_such = "error: " + std::string(state::no_such_asset);
  // An answer longer than one character is compared whole; a lone "{" asks just that the call
  // succeeded with an object, for rows that are about the request.
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;
    std::string answer;
  };
  // The order of the rows is fixed by the checks after the loop, which pick requests by position.
  // In the filters, a null kind or from is left out of the query, while false and an empty tag are
  // sent, and each list asks for limit=50. A missing asset is null when fetched, false when
  // removed, and an error when linked or changed.
  const std::vector<Row> rows = {
      {"assets", {{"filter", Json::object()}}, {"GET " + o + "/assets?limit=50"},
       std::string(R"({"assets":[)") + shown_asset + R"(],"next":null})"},
      {"assets",
       {{"filter", {{"kind", "video"}, {"purpose", "design-system"}, {"shipped", false}, {"tag", ""}, {"search", "a&b c"}}},
        {"from", "n/1"}},
       {"GET " + o + "/assets?kind=video&purpose=design-system&shipped=false&tag=&search=a%26b%20c&from=n%2F1&limit=50"},
       "{"},
      {"assets", {{"filter", {{"kind", nullptr}, {"shipped", true}}}, {"from", nullptr}},
       {"GET " + o + "/assets?shipped=true&limit=50"}, "{"},
      {"asset", {{"id", "a.1"}}, {"GET " + o + "/assets/a%2E1"}, shown_asset},
      {"asset", {{"id", "gone"}}, {"GET " + o + "/assets/gone"}, "null"},
      {"asset_link", {{"id", "a.1"}}, {"GET " + o + "/assets/a%2E1/link"},
       R"({"url":")" + server.url() + R"(/l?x=1","expires":9})"},
      {"asset_link", {{"id", "gone"}}, {"GET " + o + "/assets/gone/link"}, no_such},
      {"update_asset", {{"id", "a.1"}, {"change", {{"note", nullptr}}}}, {"PUT " + o + "/assets/a%2E1"}, shown_asset},
      {"update_asset", {{"id", "a.1"}, {"change", Json::object()}}, {"PUT " + o + "/assets/a%2E1"}, shown_asset},
      {"update_asset", {{"id", "gone"}, {"change", {{"alt", "x"}}}}, {"PUT " + o + "/assets/gone"}, no_such},
      {"remove_asset", {{"id", "a.1"}}, {"DELETE " + o + "/assets/a%2E1"}, "true"},
      {"remove_asset", {{"id", "gone"}}, {"DELETE " + o + "/assets/gone"}, "false"},
      {"download_asset", {{"id", "a.1"}}, {"GET " + o + "/assets/a%2E1", "GET " + o + "/assets/a%2E1/file"},
       Json((folder.path() / "Downloads" / "team.png").string()).dump()},
  };
  for (const auto& row : rows) {
    // Requests pile up over all the rows, so each row looks at those sent since this point.
    const auto before = server.requests().size();
    const std::string got = shown(call_command(managed, row.command, row.args));
    if (row.answer.size() > 1)
      EXPECT_EQ(got, row.answer) << row.command;
    else
      EXPECT_TRUE(got.starts_with(row.answer)) << row.command << ": " << got;
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target);
    // The expected lists are written in sorted order, so the two requests of download_asset
    // compare equal whichever was recorded first.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, row.requests) << row.command;
  }
  // Seven requests come before the first update, one for each earlier row, so 7 and 8 are the two
  // changes to a.1. A null note has to arrive as an explicit null, which is different from the
  // empty change, sent as {}.
  EXPECT_EQ(Json::parse(server.requests()[7].body), Json::parse(R"({"note":null})"));
  EXPECT_EQ(server.requests()[8].body, "{}");
  // Changes and removals, the removal of nothing included, tell the window.
  EXPECT_EQ(window(), std::vector<std::string>(4, R"(monitor-changed ["assets"])"));
}

// Covers missing keys, misspelled fields, unknown words and wrong types. Misspelled fields are
// refused rather than ignored, so "knd" can't quietly turn into an unfiltered list.
TEST_F(AssetCommands, UnreadableArgumentsSendNothing) {
  struct Row {
    const char* command;
    Json args;
    std::string sentence;
  };
  for (const auto& row : std::vector<Row>{
           {"assets", Json::object(), "command assets missing required key filter"},
           {"assets", {{"filter", {{"knd", "image"}}}}, "unknown field `knd`"},
           {"assets", {{"filter", {{"kind", "photo"}}}}, "unknown variant `photo`"},
           {"assets", {{"filter", {{"shipped", "yes"}}}}, "invalid type"},
           {"update_asset", {{"id", "a.1"}}, "command update_asset missing required key change"},
           {"update_asset", {{"id", "a.1"}, {"change", {{"tags", Json::array()}}}}, "unknown field `tags`"},
           {"update_asset", {{"id", "a.1"}, {"change", {{"purpose", "logo"}}}}, "unknown variant `logo`"},
           {"update_asset", {{"id", "a.1"}, {"change", "note"}}, "invalid type"},
           {"asset", Json::object(), "command asset missing required key id"},
           {"download_asset", {{"id", 7}}, "invalid type"},
       }) {
    const std::string got = shown(call_command(managed, row.command, row.args));
    EXPECT_TRUE(got.starts_with("error: invalid args `")) << row.command << ": " << got;
    // The sentence is looked for anywhere in the answer, since the argument's name stands before
    // it.
    EXPECT_NE(got.find(row.sentence), std::string::npos) << row.command << ": " << got;
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib::testing
