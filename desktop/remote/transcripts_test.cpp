/*
 * Tests the stored transcript from its JSON file to the answers callers see. The first two tests
 * need no server: one compares a whole conversion with an expected file, the other changes a good
 * transcript one key at a time to find which shapes are refused. The last test sets canned replies
 * on the fixture's server and reads them through the state and mcp functions, then checks that a
 * signed-out read sends no request.
 */
#include "desktop/remote/transcripts.h"

#include "desktop/mcp/transcript.h"
#include "desktop/state/proposals.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::testing_support::read_json_file;
using plovern_testing::Reply;

std::string data_file(std::string_view relative) {
  return plovern_testing::desktop_source_file(relative).string();
}

TEST(StoredTranscripts, Conversion) {
  const auto stored = read_json_file(data_file("remote/testdata/stored_transcript.json"));
  auto expected = read_json_file(data_file("remote/testdata/transcript.expected.json"));
  // The messages pass through the conversion unchanged, so those of the first two attempts are
  // copied from the input here; the third attempt is compared with the expected file as it stands.
  for (std::size_t i = 0; i < 2; ++i) expected["attempts"][i]["messages"] = stored["attempts"][i]["messages"];
  auto read = remote::read_stored_transcript(stored);
  ASSERT_TRUE(read) << read.error();
  // Comparing the dumped text makes the order of keys count, and a failure shows both documents in
  // full.
  EXPECT_EQ(json::to_json(*read).dump(2), expected.dump(2));
  // The cost is held as a double, so a whole amount is written with its fraction.
  EXPECT_EQ(json::to_text(read->attempts[0].end->cost_usd), "2.0");
}

TEST(StoredTranscripts, OtherShapesFail) {
  const auto good = read_json_file(data_file("remote/testdata/stored_transcript.json"));
  // Each case changes its own copy, so no change leaks into the next one.
  auto with = [&](auto change) {
    Json value = good;
    change(value);
    return value;
  };
  // Only images and an attempt's reason may be left out. Unknown keys are refused at the top level
  // and in an attempt alike, and one bad attempt fails the whole transcript.
  struct Case {
    const char* name;
    Json value;
    bool reads;
  } cases[] = {
      {"no images", with([](Json& v) { v.erase("images"); }), true},
      {"reason missing", with([](Json& v) { v["attempts"][0].erase("reason"); }), true},
      {"extra top-level key", with([](Json& v) { v["model"] = "x"; }), false},
      {"extra attempt key", with([](Json& v) { v["attempts"][0]["steps"] = Json::array(); }), false},
      {"outcome object with a value", with([](Json& v) {
         v["attempts"][0]["outcome"] = {{"refused", 1}};
       }),
       false},
      {"outcome capitalised", with([](Json& v) { v["attempts"][0]["outcome"] = "Refused"; }), false},
      {"outcome a number", with([](Json& v) { v["attempts"][0]["outcome"] = 1; }), false},
      {"no attempts", with([](Json& v) { v.erase("attempts"); }), false},
      {"no schema", with([](Json& v) { v.erase("schema"); }), false},
      {"tools not a list", with([](Json& v) { v["tools"] = "Read"; }), false},
      {"messages not a list", with([](Json& v) { v["attempts"][2]["messages"] = Json::object(); }), false},
      {"an array", Json::array(), false},
      {"null", Json(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = remote::read_stored_transcript(c.value);
    EXPECT_EQ(read.has_value(), c.reads);
    if (!read) {
      EXPECT_EQ(read.error(), "the stored transcript is not in its expected shape");
    }
  }
}

class TranscriptReads : public testing::SignedInTest {};

TEST_F(TranscriptReads, FromTheServer) {
  const auto stored = read_json_file(data_file("remote/testdata/stored_transcript.json"));
  server.on("GET", "/v1/orgs/o1/proposals/p1/transcript", Reply::json(200, stored.dump()));
  // The slash in the id p/2 is sent as %2F, which keeps the id within one path segment.
  server.on("GET", "/v1/orgs/o1/proposals/p%2F2/transcript", Reply::refusal(404, "No transcript."));
  // Valid JSON without the required keys: the fetch succeeds and the conversion refuses it.
  server.on("GET", "/v1/orgs/o1/proposals/p3/transcript", Reply::json(200, R"({"system":"s"})"));
  // Two JSON values in one body are no single document, so this fails in the fetch already, with a
  // different sentence from p3.
  server.on("GET", "/v1/orgs/o1/proposals/p4/transcript", Reply::json(200, "{} {}"));
  auto read = state::read_proposal_transcript(*state, "p1");
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->attempts.size(), 3u);
  EXPECT_FALSE(state::read_proposal_transcript(*state, "p/2").value());
  EXPECT_EQ(state::read_proposal_transcript(*state, "p3").error(),
            "the stored transcript is not in its expected shape");
  EXPECT_EQ(state::read_proposal_transcript(*state, "p4").error(),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(window().empty());

  auto answer = mcp::get_proposal_transcript(*state, "p1");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(json::to_text(*answer).starts_with(R"({"transcript":{"system":"# You write comments",)"));
  // The state read answers none for the 404; the mcp call turns that none into an error naming the
  // proposal.
  EXPECT_EQ(mcp::get_proposal_transcript(*state, "p/2").error(),
            "proposal p/2 has no transcript: still being written, or written before transcripts were kept");
  EXPECT_EQ(mcp::get_proposal_transcript(*state, "p3").error(),
            "the stored transcript is not in its expected shape");
  const auto& schema = *json::output_schema<mcp::TranscriptResult>();
  // The transcript is described by reference, so the types it is built from must all be among the
  // $defs.
  EXPECT_EQ(schema["properties"]["transcript"]["$ref"], "#/$defs/Transcript") << schema.dump();
  for (const char* def : {"Transcript", "Attempt", "Step", "End", "Outcome"})
    EXPECT_TRUE(schema["$defs"].contains(def)) << def;

  keep_session("");
  // Counted before the read, so that equal counts afterwards prove the failure came without a
  // request.
  const auto before = server.requests().size();
  EXPECT_EQ(state::read_proposal_transcript(*state, "p1").error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace plovern_lib
