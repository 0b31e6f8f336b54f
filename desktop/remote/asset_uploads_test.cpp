// The two roads of an upload against the stand-in cloud: the size decides,
// the parts go in order from a sparse file on disk, the completion lists the
// server's own numbers, a failed part is abandoned, and refusals send
// nothing.
#include "desktop/remote/asset_uploads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "desktop/state/asset_upload_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
namespace ra = remote::assets;

constexpr std::uint64_t part = ra::upload_part_bytes;
// The start of an upload in parts is posted here.
const std::string uploads_path = std::string(org_assets) + "/uploads";
// The asset id a.1 as it looks once encoded in a path. Parts, completion and abandon share this
// prefix.
const std::string upload_a1 = uploads_path + "/a%2E1";

// Sets up a server on which both roads succeed; a test that wants a failure puts a one-time answer
// over these with server.once.
class AssetUploadRoads : public AssetUploadTest {
 protected:
  // The base fixture is set up first, and the answers for this suite are added to its server.
  void SetUp() override {
    AssetUploadTest::SetUp();
    server.on("POST", org_assets, Reply::json(200, asset_answer()));
    // The unlisted member extra must not break decoding. The space in "up 1" shows the two ways
    // the name travels: up%201 in a query, unchanged in the completion's JSON.
    server.on("POST", uploads_path, Reply::json(200, R"({"asset":"a.1","upload":"up 1","extra":true})"));
    // The server numbers the parts its own way; the completion must say so.
    for (int k = 1; k <= 4; ++k)
      server.on("PUT", upload_a1 + "/" + std::to_string(k),
                Reply::json(200, R"({"part":)" + std::to_string(10 + k) + R"(,"etag":"e)" + std::to_string(k) + "\"}"));
    server.on("POST", upload_a1, Reply::json(200, asset_answer("a.1")));
    server.on("DELETE", upload_a1, Reply::json(200, "{}"));
  }
  // Takes a session anew for each call. Failing to get one is reported as a signed-out CloudError,
  // so a test sees one error type throughout.
  std::expected<ra::Asset, ra::UploadError> create(ra::AssetToAdd asset) {
    auto session = cloud::require_org_session(cloud);
    if (!session) return std::unexpected(ra::UploadError(cloud::CloudError::signed_out(session.error())));
    return ra::create_asset_record(*session, std::move(asset));
  }
  // The recorded size equals the real one here. Tests that need a mismatch change the record or
  // the file afterwards.
  ra::AssetToAdd on_disk(std::uint64_t size, std::string name = "clip.mp4") {
    const auto path = sparse_file(files.path() / name, size);
    return ra::AssetToAdd{name, "video/mp4", ra::Purpose::content, ra::Source::upload, std::nullopt,
                          ra::FileOnDisk{path, size}, {}};
  }
  // "METHOD target (body bytes)" for each request.
  std::vector<std::string> sent_sizes() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      out.push_back(r.method + " " + r.target + " (" + std::to_string(r.body.size()) + ")");
    return out;
  }
};

// The prefix tells which alternative the error holds, so a table of expected texts also checks
// that a disk failure isn't reported as a cloud failure.
std::string failure_text(const ra::UploadError& error) {
  if (const auto* unreadable = std::get_if<ra::Unreadable>(&error)) return "unreadable: " + unreadable->text;
  return "cloud: " + std::get<cloud::CloudError>(error).text;
}

TEST_F(AssetUploadRoads, TheSizeDecidesTheRoadAndThePartsGoInOrder) {
  const std::string start = "POST " + uploads_path + " (";
  const std::string parts_of_3 = "PUT " + upload_a1;
  struct Row {
    const char* what;
    std::uint64_t size;
    // The exact requests in order, with body sizes, so an extra or missing request fails the row.
    std::vector<std::string> sent;
  };
  // The sizes sit on both sides of the limit: 104,857,600 makes one request and one byte more
  // makes five. The 76 is the length of the start's JSON, whose sizes both have nine digits. The
  // 99 is the completion's: 26 characters up to the opening bracket, three parts of 23, two commas
  // and two closing brackets.
  const std::vector<Row> road_rows = {
      {"empty", 0, {"POST /v1/orgs/o1/assets?name=clip%2Emp4&purpose=content&source=upload (0)"}},
      {"exactly 100 MiB", 104'857'600,
       {"POST /v1/orgs/o1/assets?name=clip%2Emp4&purpose=content&source=upload (104857600)"}},
      {"one byte more", 104'857'601,
       {start + "76)", parts_of_3 + "/1?upload=up%201 (52428800)", parts_of_3 + "/2?upload=up%201 (52428800)",
        parts_of_3 + "/3?upload=up%201 (1)", "POST " + upload_a1 + " (99)"}},
      {"150 MiB", 157'286'400,
       {start + "76)", parts_of_3 + "/1?upload=up%201 (52428800)", parts_of_3 + "/2?upload=up%201 (52428800)",
        parts_of_3 + "/3?upload=up%201 (52428800)", "POST " + upload_a1 + " (99)"}},
  };
  for (const auto& row : road_rows) {
    // The server keeps its requests across rows, so each row compares only what came after this
    // count.
    const auto before = server.requests().size();
    auto created = create(on_disk(row.size));
    ASSERT_TRUE(created) << row.what << ": " << failure_text(created.error());
    EXPECT_EQ(created->id, "a.1") << row.what;
    auto all = sent_sizes();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), row.sent)
        << row.what;
  }
  // The start names the file; the completion lists what the server answered, in order.
  const auto requests = server.requests();
  // Finds the first start, which belongs to the row one byte over the limit; hence the 104857601
  // expected below.
  const auto started = std::find_if(requests.begin(), requests.end(), [&](const Recorded& r) {
    return r.method == "POST" && r.target == uploads_path;
  });
  ASSERT_NE(started, requests.end());
  // Compared as text, so the order of the members counts as well as their values.
  EXPECT_EQ(started->body, R"({"name":"clip.mp4","mime":"video/mp4","bytes":104857601,"purpose":"content"})");
  EXPECT_EQ(started->header("Content-Type"), "application/json");
  const auto completed = std::find_if(requests.begin(), requests.end(), [&](const Recorded& r) {
    return r.method == "POST" && r.target == upload_a1;
  });
  ASSERT_NE(completed, requests.end());
  // The numbers are 11 to 13, as the server answered, although the paths said 1 to 3.
  EXPECT_EQ(completed->body,
            R"({"upload":"up 1","parts":[{"part":11,"etag":"e1"},{"part":12,"etag":"e2"},{"part":13,"etag":"e3"}]})");
  for (const auto& r : requests) {
    if (r.method == "PUT") {
      EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
    }
  }
  // The last byte of a part read from disk is the file's own.
  const auto last = std::find_if(requests.begin(), requests.end(), [&](const Recorded& r) {
    // The 150 MiB row sends a third part to the same target, but a full one; the body size picks
    // out the one-byte part.
    return r.method == "PUT" && r.target == upload_a1 + "/3?upload=up%201" && r.body.size() == 1;
  });
  ASSERT_NE(last, requests.end());
  // The sparse file ends in z. Reading the third part from a wrong offset would give a different
  // byte or a different length.
  EXPECT_EQ(last->body, "z");
}

TEST_F(AssetUploadRoads, TheSingleRequestCarriesTheNameTypeAndAddressInTheQuery) {
  // The body is in memory this time, and the name holds characters that would break a query
  // unescaped: the space becomes %20, & becomes %26, = becomes %3D and the dot %2E.
  auto created = create(ra::AssetToAdd{"a b&c=d.png", "image/png", ra::Purpose::design_system, ra::Source::url,
                                       "https://x.io/a?b=1", std::string(300'000, 'p'), {}});
  ASSERT_TRUE(created) << failure_text(created.error());
  const auto requests = server.requests();
  // One request in all: getting the session sends nothing to this server.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target,
            "/v1/orgs/o1/assets?name=a%20b%26c%3Dd%2Epng&purpose=design-system&source=url"
            "&sourceUrl=https%3A%2F%2Fx%2Eio%2Fa%3Fb%3D1");
  EXPECT_EQ(requests[0].header("Content-Type"), "image/png");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-signed-in");
  EXPECT_EQ(requests[0].body.size(), 300'000u);
}

TEST_F(AssetUploadRoads, ProgressCountsPositionsInTheWholeFile) {
  std::vector<std::uint64_t> seen;
  auto asset = on_disk(104'857'601);
  asset.progress = [&seen](std::uint64_t sent) { seen.push_back(sent); };
  ASSERT_TRUE(create(std::move(asset)));
  // A full part of 52,428,800 bytes is reported in steps of 262,144, which makes 200 calls; two
  // such parts and the single byte make 401.
  ASSERT_EQ(seen.size(), 401u);  // 200 pieces in each full part, one for the last byte
  EXPECT_EQ(seen[0], 262'144u);
  EXPECT_EQ(seen[1], 524'288u);
  // The 200th call ends part 1, and the next must go on from there. Without the added offset it
  // would fall back to 262,144.
  EXPECT_EQ(seen[199], part);
  EXPECT_EQ(seen[200], part + 262'144u);
  // The last report equals the file's size, so a progress display can reach its end.
  EXPECT_EQ(seen.back(), 104'857'601u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(AssetUploadRoads, FailuresAndWhatEachLeavesSent) {
  const std::string part1 = "PUT " + upload_a1 + "/1?upload=up%201";
  const std::string part2 = "PUT " + upload_a1 + "/2?upload=up%201";
  const std::string abandon = "DELETE " + upload_a1 + "?upload=up%201";
  const std::string start = "POST " + uploads_path;
  struct Row {
    const char* what;
    // Prepares the server's answers just before the row's upload.
    std::function<void()> serve;
    // Builds the asset only when its row runs. Rows reuse the file name clip.mp4 and some delete
    // or alter the file, so assets built up front would spoil each other.
    std::function<ra::AssetToAdd()> asset;
    // Method and target only; the sizes are covered by the test of the two roads.
    std::vector<std::string> sent;
    std::string failure;
  };
  auto big = [this] { return on_disk(104'857'601); };
  const std::vector<Row> failure_rows = {
      {"part 2 fails", [this] { server.once("PUT", upload_a1 + "/2", Reply::refusal(500, "down")); }, big,
       {start, part1, part2, abandon}, "cloud: down"},
      {"a part's answer is no part", [this] { server.once("PUT", upload_a1 + "/1", Reply::json(200, R"({"part":70000,"etag":"e"})")); },
       big, {start, part1, abandon}, "cloud: the server answered 200 OK in an unexpected shape"},
      {"the start names no upload", [this] { server.once("POST", uploads_path, Reply::json(200, R"({"asset":"a.1"})")); },
       big, {start}, "cloud: the server answered 200 OK in an unexpected shape"},
      {"the start is refused", [this] { server.once("POST", uploads_path, Reply::refusal(409, "busy")); }, big,
       {start}, "cloud: busy"},
      {"the completion is refused, nothing abandoned",
       [this] { server.once("POST", upload_a1, Reply::refusal(422, "parts missing")); }, big,
       {start, part1, part2, "PUT " + upload_a1 + "/3?upload=up%201", "POST " + upload_a1}, "cloud: parts missing"},
      {"the abandon fails too", [this] {
         // The part's failure must be the one reported, with "also down" from the DELETE dropped.
         server.once("PUT", upload_a1 + "/1", Reply::refusal(500, "down"));
         server.once("DELETE", upload_a1, Reply::refusal(500, "also down"));
       },
       big, {start, part1, abandon}, "cloud: down"},
      {"a file gone before its parts", [] {},
       [this] {
         // The recorded size still selects the road in parts, and the start goes out before the
         // file is first read. The upload then exists on the server, so an abandon follows.
         auto a = on_disk(104'857'601);
         std::filesystem::remove(std::get<ra::FileOnDisk>(a.body).path);
         return a;
       },
       {start, abandon}, "unreadable: No such file or directory"},
      {"a file gone before the single request", [] {},
       [this] {
         // On the single road the file is read before the request is made, so nothing is sent.
         auto a = on_disk(10);
         std::filesystem::remove(std::get<ra::FileOnDisk>(a.body).path);
         return a;
       },
       {}, "unreadable: No such file or directory"},
      {"a file that grew", [] {},
       [this] {
         // The file holds 10 bytes but the record says 9, so the read that allows one extra byte
         // finds it and the upload is refused.
         auto a = on_disk(10);
         std::get<ra::FileOnDisk>(a.body).size = 9;
         return a;
       },
       {}, "unreadable: the file changed while it was read"},
      {"a folder", [] {},
       [this] {
         // A folder can be opened for reading, so it is the file type check that refuses it, not
         // open.
         return ra::AssetToAdd{"f", "text/plain", ra::Purpose::content, ra::Source::upload, std::nullopt,
                               ra::FileOnDisk{files.path(), 4}, {}};
       },
       {}, "unreadable: it is not a regular file"},
      {"a type that would split the header", [] {},
       [] {
         // The bytes are in memory and readable; the media type alone causes the refusal.
         return ra::AssetToAdd{"f", "text/plain\r\nX-Evil: 1", ra::Purpose::content, ra::Source::upload,
                               std::nullopt, std::string("abc"), {}};
       },
       {}, "cloud: the request can't carry that header"},
  };
  for (const auto& row : failure_rows) {
    row.serve();
    const auto before = server.requests().size();
    auto created = create(row.asset());
    ASSERT_FALSE(created) << row.what;
    EXPECT_EQ(failure_text(created.error()), row.failure) << row.what;
    std::vector<std::string> sent;
    // Read even for rows that expect nothing, so a request sent before a refusal would show up.
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target);
    EXPECT_EQ(sent, row.sent) << row.what;
  }
}

TEST_F(AssetUploadRoads, AShortenedFileIsSentAsItReadsNow) {
  auto asset = on_disk(10);
  const auto path = std::get<ra::FileOnDisk>(asset.body).path;
  // The record still says 10 while the file now has 4 bytes. The read asks for up to 11, gets 4,
  // and that isn't more than 10, so the upload goes ahead.
  std::filesystem::resize_file(path, 4);
  ASSERT_TRUE(create(std::move(asset)));
  ASSERT_EQ(server.requests().size(), 1u);
  // The four bytes come from the sparse file's start, which reads as zeros; the z at its end was
  // cut off.
  EXPECT_EQ(server.requests()[0].body, std::string(4, '\0'));
}

TEST(AssetFileSpans, ReadsWhatLiesInTheSpanAndNoMore) {
  TestFolder folder;
  const auto path = folder.path() / "f";
  std::ofstream(path, std::ios::binary) << "0123456789";
  struct Case {
    std::uint64_t offset, count;
    std::string read;
  };
  // In turn: inside the file, across its end, exactly at its end, beyond it, and a count one
  // larger than the file. A span that reaches past the end gives what there is, possibly nothing,
  // and is no error.
  const Case span_cases[] = {{0, 4, "0123"}, {8, 4, "89"}, {10, 4, ""}, {20, 4, ""}, {0, 11, "0123456789"}};
  for (const auto& c : span_cases) {
    auto read = ra::read_file_span(path, c.offset, c.count);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.read) << c.offset << "+" << c.count;
  }
  const auto fifo = folder.path() / "fifo";
  // No writer has this FIFO open, so an open without O_NONBLOCK would hang the test here instead
  // of reaching the type check.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ra::read_file_span(fifo, 0, 4).error().text, "it is not a regular file");
}

}  // namespace
}  // namespace plovern_lib::testing
