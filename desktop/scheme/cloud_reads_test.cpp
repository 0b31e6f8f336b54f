/*
 * Runs scheme requests through the real cloud source against a local test server, so routing,
 * session checks, block reads and answer headers are tested together. The fixture's server answers
 * by path and records what it received. Each test compares the scheme's answer and, where it
 * matters, the requests that were or were not sent.
 */
#include "desktop/scheme/cloud_reads.h"

#include <gtest/gtest.h>

#include "desktop/cloud/test_fixture.h"
#include "desktop/scheme/asset_range.h"
#include "desktop/state/assets.h"
#include "desktop/state/test_state.h"

namespace plovern_lib::scheme {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

class SchemeCloud : public cloud::CloudTest {
 protected:
  // Serves `file` at `path`, honouring one "bytes=a-b" range as a server does.
  void serve_file(const std::string& path, std::string file) {
    // The handler keeps its own copy of the file, because it runs after this function has
    // returned.
    server.on("GET", path, [file](const Recorded& r) {
      auto range = r.header("Range");
      Reply reply = Reply::text(200, file, "application/pdf");
      if (!range) return reply;
      auto asked = read_byte_range(*range);
      if (!asked || asked->form != ByteRange::Form::span) return reply;
      if (asked->start >= file.size()) {
        Reply past = Reply::text(416, "", "application/pdf");
        past.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.size()));
        return past;
      }
      // The file is not empty here, since the start lies below its size, so the subtraction cannot
      // wrap. For a file of 2097652 bytes, a request for 2097152-3145727 ends at 2097651 and
      // yields 500 bytes.
      const std::uint64_t last = std::min<std::uint64_t>(asked->end, file.size() - 1);
      Reply part = Reply::text(206, file.substr(asked->start, last - asked->start + 1), "application/pdf");
      part.headers.emplace_back("Content-Range", "bytes " + std::to_string(asked->start) + "-" +
                                                     std::to_string(last) + "/" +
                                                     std::to_string(file.size()));
      return part;
    });
  }
  // The source as set-up makes it: files read through the state's blocks.
  Answer serve(std::string path, Headers headers = {}) {
    // Made on the first request and kept, so later requests in one test go through the same state.
    if (!state) state = testing::make_test_state(client);
    CloudSource source(client, [this](std::string_view id, std::optional<std::string_view> range) {
      return state::read_asset_bytes(*state, id, range);
    });
    return serve_scheme_request(&source, Request{std::move(path), std::move(headers)});
  }
  std::shared_ptr<AppState> state;
  static std::string header(const Answer& a, std::string_view name) {
    for (const auto& [k, v] : a.headers)
      if (k == name) return v;
    return "(none)";
  }
};

TEST_F(SchemeCloud, MemberPicture) {
  server.on("GET", "/v1/orgs/org%201/members/u_1/picture", Reply::text(200, "JPEG", "image/jpeg"));
  Answer got = serve("/pictures/u_1", {{"range", "bytes=0-1"}});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "JPEG");
  EXPECT_EQ(header(got, "content-type"), "image/jpeg");
  auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), std::string("Bearer ") + cloud::test_token);
  EXPECT_EQ(sent[0].header("Range"), std::nullopt);  // a picture's range is not passed on
}

// The server's 401 becomes a bare 404 whose body is the sentence, as with other failed reads. The
// session must be gone both from the client and from the store.
TEST_F(SchemeCloud, SignedOutPictureForgetsTheSession) {
  server.on("GET", "/v1/orgs/org%201/members/u_1/picture", Reply::json(401, "{}"));
  Answer got = serve("/pictures/u_1");
  EXPECT_EQ(got.status, 404);
  EXPECT_EQ(got.body, "You're signed out. Sign in again.");
  EXPECT_TRUE(got.headers.empty());
  EXPECT_FALSE(client->session());
  EXPECT_FALSE(store->kept());
  // Now without a session nothing is sent.
  EXPECT_EQ(serve("/pictures/u_1").body, "You're signed out. Sign in again.");
  // Still the one request from the first call: the second stopped at the session check.
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(SchemeCloud, NoWorkingOrg) {
  client->start_session(cloud::Saved{cloud::test_token, ""});
  Answer got = serve("/abc");
  EXPECT_EQ(got.status, 404);
  EXPECT_EQ(got.body, "Choose the org you work in first.");
  // The read fails on the missing org although a token was given, so the server hears nothing.
  EXPECT_TRUE(requests().empty());
}

TEST_F(SchemeCloud, UnreachableServer) {
  server.stop();
  Answer got = serve("/pictures/u_1");
  EXPECT_EQ(got.status, 404);
  // Only the start is compared, because the connection error's own text follows it.
  EXPECT_TRUE(got.body.joined().starts_with("Plovern couldn't reach its server, check your connection: ")) << got.body;
}

TEST_F(SchemeCloud, AssetWholeAndByBlocks) {
  std::string file(2 * block_size + 500, '\0');
  // The pattern repeats every 251 bytes, which does not divide the block size, so a block put in
  // another's place would show up as wrong bytes.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 % 251);
  serve_file("/v1/orgs/org%201/assets/a_1/file", file);

  Answer whole = serve("/a_1");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, file);

  // The range starts in block 0, covers block 1 and ends in block 2, giving 1049501 bytes joined
  // from three blocks.
  Answer part = serve("/a_1", {{"Range", "bytes=1048000-2097500"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, file.substr(1048000, 2097500 - 1048000 + 1));
  EXPECT_EQ(header(part, "content-range"), "bytes 1048000-2097500/" + std::to_string(file.size()));
  EXPECT_EQ(header(part, "content-type"), "application/pdf");
  EXPECT_EQ(header(part, "access-control-allow-origin"), "*");

  // In a file of 2097652 bytes the last ten are 2097642 to 2097651.
  Answer tail = serve("/a_1", {{"Range", "bytes=-10"}});
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, file.substr(file.size() - 10));

  Answer past = serve("/a_1", {{"Range", "bytes=99999999-"}});
  EXPECT_EQ(past.status, 416);
  EXPECT_EQ(header(past, "content-range"), "bytes */" + std::to_string(file.size()));

  // The blocks were asked as whole mebibytes.
  std::vector<std::string> ranges;
  // The whole-file request carried no Range and is left out. The checks look for a block anywhere
  // in the list, so they do not depend on the order of the requests. Block 2 is asked for to its
  // full end, although the file stops after 500 of its bytes.
  for (const auto& r : requests())
    if (auto h = r.header("Range")) ranges.push_back(*h);
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=1048576-2097151"), ranges.end());
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=2097152-3145727"), ranges.end());
}

TEST_F(SchemeCloud, AssetBlockFailureIsItsSentence) {
  server.on("GET", "/v1/orgs/org%201/assets/a_1/file", Reply::text(500, "oops"));
  // The 500 met while reading a block reaches the window as the cloud client's sentence under a
  // 404.
  Answer got = serve("/a_1", {{"Range", "bytes=0-10"}});
  EXPECT_EQ(got.status, 404);
  EXPECT_EQ(got.body, "Plovern's server failed (500). Try again.");
}

}  // namespace
}  // namespace plovern_lib::scheme
