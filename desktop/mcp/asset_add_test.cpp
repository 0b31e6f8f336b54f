// The add_asset tool as a session calls it: its arguments refused before
// anything is fetched, then the fetched file stored with its note, and the
// length cases seen as the agent sees them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/state/asset_upload_fixture.h"
#include "testing/dev_build.h"
#include "testing/web_host.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Plays two servers: the cloud that stores the assets, and `web_host`, which serves the files to
// fetch.
class AddAssetTool : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    server.on("POST", org_assets, Reply::json(200, asset_answer()));
    // Answers the second request, the one that puts the note on the new asset; the dot of the id
    // a.1 is written %2E in its path. Its "noted" differs from the "Primary" sent, so the row
    // below shows that the tool returns this later answer.
    server.on("PUT", fmt::format("{}/a%2E1", org_assets), Reply::json(200, asset_answer("a.1", "noted")));
  }
  // `rest` is pasted in after the address, so it must begin with a comma or be empty.
  std::string args(std::string_view path, std::string_view rest = R"(,"purpose":"content")") const {
    return R"({"url":")" + web_host.url() + std::string(path) + "\"" + std::string(rest) + "}";
  }
  plovern_testing::WebHost web_host;
};

TEST_F(AddAssetTool, ReadsItsArgumentsStrictlyThenAddsTheFetchedFile) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  const std::string bad = "rpc -32602 failed to deserialize parameters: ";
  struct Row {
    const char* what;
    std::string args;
    std::string answer;  // a prefix
    // Requests to the cloud only, without the fetch: a stored file counts 1, its note 1 more, and
    // a blank note none.
    std::size_t cloud_requests;
  };
  // The file of exactly 100 MiB passes, and one byte more is told as 101 MB, rounded up. The
  // chunked file announces no length, so its size shows only while it is read; it too is refused
  // before the cloud hears of it.
  const std::vector<Row> tool_rows = {
      {"no purpose", args("/library/file/a.txt", ""), bad + "missing field `purpose`", 0},
      {"no url", R"({"purpose":"content"})", bad + "missing field `url`", 0},
      {"a word not a purpose", args("/library/file/a.txt", R"(,"purpose":"logo")"), bad + "unknown variant `logo`", 0},
      {"a key not declared", args("/library/file/a.txt", R"(,"purpose":"content","tags":[])"),
       bad + "unknown field `tags`", 0},
      {"added with its note", args("/library/file/a.txt", R"(,"purpose":"content","name":null,"note":"Primary")"),
       R"({"id":"a.1","kind":"file","name":"f","mime":"text/plain","bytes":3,"purpose":"content","shippedAt":null,"note":"noted")",
       2},
      {"a blank note makes no change", args("/library/file/a.txt", R"(,"purpose":"content","note":"  ")"),
       R"({"id":"a.1")", 1},
      {"exactly 100 MiB announced", args("/library/exact.bin"), R"({"id":"a.1")", 1},
      {"one byte more", args("/library/over.bin"), "error: over.bin is 101 MB: a file is at most 100 MB", 0},
      {"no length, past the cap", args("/library/chunked-over.bin"),
       "error: chunked-over.bin is 101 MB: a file is at most 100 MB", 0},
      {"not a web address", R"({"url":"file:///etc/passwd","purpose":"content"})",
       "error: file:///etc/passwd isn't a web address", 0},
  };
  for (const auto& row : tool_rows) {
    // The count runs on across the rows, so each row is judged by the difference.
    const auto before = count_sent();
    const auto got = ask("add_asset", row.args);
    EXPECT_TRUE(got.starts_with(row.answer)) << row.what << ": " << got;
    EXPECT_EQ(count_sent() - before, row.cloud_requests) << row.what;
  }
}

}  // namespace
}  // namespace plovern_lib::testing
