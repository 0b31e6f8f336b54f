// The asset library's tools against the stand-in cloud: what each sends and
// answers, what it refuses before sending, and how view_asset shows an image.
#include "desktop/mcp/assets.h"

#include <gtest/gtest.h>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/app_state.h"
#include "desktop/state/assets.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;

std::string tool_asset(std::string_view id, std::string_view kind, std::string_view mime, std::int64_t bytes) {
  return Json{{"id", id},          {"kind", kind},        {"name", "team.png"},  {"mime", mime},
              {"bytes", bytes},    {"purpose", "content"}, {"note", "Offsite"},  {"source", "upload"},
              {"tags", Json::array({Json{{"id", "t1"}, {"name", "Hiring"}, {"createdAt", 3}}})},
              {"createdBy", "u1"}, {"createdAt", 1},       {"updatedAt", 2}}
      .dump();
}

class AssetTools : public testing::SignedInTest {
 protected:
  void SetUp() override {
    // Must come first: the lines below use the state, folder and server of the base fixture.
    SignedInTest::SetUp();
    // Points downloads into the fixture's folder, so a test never writes to the real Downloads
    // folder of whoever runs it.
    state->extension.downloads = folder.path() / "Downloads";
    const std::string o = "/v1/orgs/o1";
    server.on("GET", o + "/assets", Reply::json(200, R"({"assets":[],"next":"n2"})"));
    // The capitals and the parameter in this type are there for the view_asset test, which expects
    // them untouched in the record but a plain `image/png` on the image.
    server.on("GET", o + "/assets/a1", Reply::json(200, tool_asset("a1", "image", "Image/PNG; q=1", 8)));
    server.on("GET", o + "/assets/v1", Reply::json(200, tool_asset("v1", "video", "video/mp4", 8)));
    // Exactly 8 bytes, the size that the record of a1 gives.
    server.on("GET", o + "/assets/a1/file", Reply::text(200, "PNG-8byt", "image/png"));
    server.on("GET", o + "/assets/a1/link", Reply::json(200, R"({"path":"/v1/orgs/o-1/assets/a-1/file?expires=5","expires":5})"));
    server.on("PUT", o + "/assets/a1", Reply::json(200, tool_asset("a1", "image", "image/png", 8)));
    server.on("DELETE", o + "/assets/a1", Reply::json(204, ""));
    // Covers both the record and its link, so each read of zz is refused.
    for (const char* tail : {"", "/link"}) server.on("GET", o + "/assets/zz" + tail, Reply::refusal(404, "No such asset."));
    server.on("PUT", o + "/assets/zz", Reply::refusal(404, "No such asset."));
    // Its file answers, so a download of it fails on its record alone.
    server.on("GET", o + "/assets/zz/file", Reply::text(200, "x", "text/plain"));
    server.on("DELETE", o + "/assets/zz", Reply::refusal(404, "No such asset."));
  }
  // The call's result, or {"rpc": code, "message": …} for a protocol error.
  Json call(std::string_view name, std::string_view args) {
    const Tool* tool = full_tool_set().find(name);
    EXPECT_NE(tool, nullptr) << name;
    // EXPECT_NE only records the failure and carries on, so this return keeps a null tool from
    // being called.
    if (!tool) return Json();
    // The empty braces are a stop token that can never ask for a stop.
    auto outcome = tool->call(*state, CallArgs{Json::parse(args), ""}, {});
    if (!outcome) return Json{{"rpc", outcome.error().code}, {"message", outcome.error().message}};
    return *outcome;
  }
};

// All rows run in order against one server whose list of requests keeps growing, so the checks
// after the loop depend on the number and order of the rows.
TEST_F(AssetTools, EachSendsWhatItsOperationSends) {
  const std::string o = "/v1/orgs/o1";
  struct Row {
    const char* tool;
    const char* args;
    const char* sent;      // "METHOD target", the last request
    const char* answered;  // a part of the answer's text
  };
  // The list rows show how arguments turn into a query. Limits of 0 and 250 go out as 1 and 100,
  // the cursor is sent as `from`, an empty tag is still sent, and a null shipped is dropped.
  const std::vector<Row> rows = {
      {"list_assets", "{}", "GET /v1/orgs/o1/assets?limit=50", R"({"assets":[],"next":"n2"})"},
      {"list_assets", R"({"limit":0})", "GET /v1/orgs/o1/assets?limit=1", "n2"},
      {"list_assets", R"({"limit":100})", "GET /v1/orgs/o1/assets?limit=100", "n2"},
      {"list_assets", R"({"limit":250,"cursor":"n2","tag":"","shipped":false})",
       "GET /v1/orgs/o1/assets?shipped=false&tag=&from=n2&limit=100", "n2"},
      {"list_assets", R"({"kind":"file","purpose":"reference","search":"logo","shipped":null})",
       "GET /v1/orgs/o1/assets?kind=file&purpose=reference&search=logo&limit=50", "n2"},
      {"get_asset", R"({"id":"a1"})", "GET /v1/orgs/o1/assets/a1",
       R"("note":"Offsite","alt":null,"source":"upload","sourceUrl":null,"tags":[{"id":"t1","name":"Hiring","createdAt":3}],"inUse":null,)"},
      {"get_asset", R"({"id":"zz"})", "GET /v1/orgs/o1/assets/zz", state::no_such_asset.data()},
      {"get_asset_link", R"({"id":"a1"})", "GET /v1/orgs/o1/assets/a1/link", "/v1/orgs/o-1/assets/a-1/file?expires=5\",\"expires\":5}"},
      {"get_asset_link", R"({"id":"zz"})", "GET /v1/orgs/o1/assets/zz/link", state::no_such_asset.data()},
      {"update_asset", R"({"id":"a1","change":{"alt":null,"name":null}})", "PUT /v1/orgs/o1/assets/a1", R"("id":"a1")"},
      {"update_asset", R"({"id":"zz","change":{}})", "PUT /v1/orgs/o1/assets/zz", state::no_such_asset.data()},
      {"remove_asset", R"({"id":"a1"})", "DELETE /v1/orgs/o1/assets/a1", R"({"removed":true})"},
      {"remove_asset", R"({"id":"zz"})", "DELETE /v1/orgs/o1/assets/zz", R"({"removed":false})"},
      {"download_asset", R"({"id":"zz"})", "GET /v1/orgs/o1/assets/zz/file", state::no_such_asset.data()},
  };
  for (const auto& row : rows) {
    const Json got = call(row.tool, row.args);
    const std::string text = got["content"][0]["text"];
    EXPECT_NE(text.find(row.answered), std::string::npos) << row.tool << " " << row.args << ": " << text;
    // A successful answer carries the same data twice, as text and as structuredContent, and the
    // two must agree. Removing zz is checked here too, since `{"removed":false}` is not an error.
    if (!got["isError"].get<bool>()) {
      EXPECT_EQ(Json::parse(text), got["structuredContent"]) << row.tool;
    }
    std::vector<std::string> sent;
    for (const auto& r : server.requests()) sent.push_back(r.method + " " + r.target);
    // Looks through everything sent so far, not just the newest request, so a tool that sends more
    // than one request may send them in any order.
    EXPECT_NE(std::find(sent.begin(), sent.end(), row.sent), sent.end()) << row.tool << " " << row.args;
  }
  // Index 9 is the update of a1: five list calls, two gets and two links come before it, at one
  // request each. A row added above it moves the index. The body shows that a null name is left
  // out while a null alt is sent.
  EXPECT_EQ(server.requests()[9].body, R"({"alt":null})");
  // Counts the notices of all the rows together, so a new row that changes assets may alter the 3.
  EXPECT_EQ(window(), std::vector<std::string>(3, R"(monitor-changed ["assets"])"));

  // Stands outside the table because the expected path depends on the fixture's folder. Nothing
  // named team.png is there yet, so the name gets no number.
  const Json saved = call("download_asset", R"({"id":"a1"})");
  EXPECT_EQ(saved["structuredContent"], (Json{{"path", (folder.path() / "Downloads" / "team.png").string()}}));
}

TEST_F(AssetTools, ViewAssetShowsAnImageAfterItsRecord) {
  const Json got = call("view_asset", R"({"id":"a1"})");
  // Asserts instead of expecting, because the lines below index into a content list that an error
  // would not fill in the same way.
  ASSERT_FALSE(got["isError"].get<bool>()) << got.dump();
  EXPECT_FALSE(got.contains("structuredContent"));
  ASSERT_EQ(got["content"].size(), 2u);
  EXPECT_EQ(Json::parse(got["content"][0]["text"].get<std::string>())["mime"], "Image/PNG; q=1");
  // The 8 bytes encode in threes: `PNG` gives `UE5H`, `-8b` gives `LThi`, and the two left over,
  // `yt`, give `eXQ=`.
  EXPECT_EQ(got["content"][1], (Json{{"type", "image"}, {"data", "UE5HLThieXQ="}, {"mimeType", "image/png"}}));
  // A video is refused with a readable result, not a protocol error. The record alone decides it,
  // so the count below finds no request for the file.
  const Json video = call("view_asset", R"({"id":"v1"})");
  EXPECT_TRUE(video["isError"].get<bool>());
  EXPECT_EQ(video["content"][0]["text"],
            "team.png is a video: only an image can be looked at; its name, note and alt text say what it is");
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/assets/v1/file"), 0u);
}

TEST_F(AssetTools, UnreadableArgumentsSendNothing) {
  struct Row {
    const char* tool;
    const char* args;
    const char* message;
  };
  // The rows cover a missing key, an unknown key, an unknown variant and a wrong type, both at the
  // top level and inside `change`. Tags are changed through `tagIds`, so `tags` is refused there.
  for (const auto& row : std::vector<Row>{
           {"get_asset", "{}", "missing field `id`"},
           {"view_asset", "{}", "missing field `id`"},
           {"remove_asset", "{}", "missing field `id`"},
           {"download_asset", "{}", "missing field `id`"},
           {"get_asset_link", "{}", "missing field `id`"},
           {"get_asset", R"({"id":"a1","kind":"image"})", "unknown field `kind`"},
           {"list_assets", R"({"limits":5})", "unknown field `limits`"},
           {"list_assets", R"({"kind":"photo"})", "unknown variant `photo`"},
           {"update_asset", R"({"id":"a1"})", "missing field `change`"},
           {"update_asset", R"({"id":"a1","change":{"tags":[]}})", "unknown field `tags`"},
           {"update_asset", R"({"id":"a1","change":{"purpose":"logo"}})", "unknown variant `logo`"},
           {"update_asset", R"({"id":"a1","change":null})", "invalid type"},
           {"update_asset", R"({"id":"a1","change":"x"})", "invalid type"},
       }) {
    const Json got = call(row.tool, row.args);
    // -32602 is JSON-RPC's code for invalid params. A call that went through has no `rpc` key,
    // reads as 0 and fails here.
    EXPECT_EQ(got.value("rpc", 0), -32602) << row.tool << " " << row.args << ": " << got.dump();
    const std::string message = got.value("message", "");
    EXPECT_TRUE(message.starts_with("failed to deserialize parameters: ")) << message;
    EXPECT_NE(message.find(row.message), std::string::npos) << row.tool << " " << row.args << ": " << message;
  }
  // Checked once after all the rows: a single request from any of them would show.
  EXPECT_TRUE(server.requests().empty());
}

TEST(AssetToolList, InTheRegistryOrder) {
  std::vector<std::string> names;
  // Walks the table itself, so the names come in the order of registration, with add_asset in its
  // place among them.
  for (const auto& row : asset_tools) names.emplace_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"list_assets", "get_asset", "get_asset_link", "view_asset", "add_asset",
                                             "update_asset", "remove_asset", "download_asset"}));
  const auto& set = full_tool_set();
  // view_asset answers with text and an image and no structured content, so it has no schema to
  // offer.
  EXPECT_EQ(set.find("view_asset")->output_schema, nullptr);
  // Both tools read the same argument record, so their input schemas must be equal.
  EXPECT_EQ(set.find("get_asset")->input_schema(), set.find("remove_asset")->input_schema());
  EXPECT_EQ(set.find("remove_asset")->output_schema(), rows::output_schema<Removed>());
}

}  // namespace
}  // namespace plovern_lib::mcp
