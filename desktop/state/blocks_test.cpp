// Ranged reads of asset files from 1 MiB blocks against the stand-in cloud:
// what each range answers, and which block requests it costs.
#include "desktop/state/blocks.h"

#include <gtest/gtest.h>

#include <thread>

#include "desktop/state/app_state.h"
#include "desktop/state/assets.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib {
namespace {

using plovern_testing::file_bytes;
using plovern_testing::Reply;
using plovern_testing::ServedFile;
using scheme::block_size;
using scheme::FetchedFile;
using testing::SignedInTest;

constexpr std::uint64_t block_mib = block_size;

class Blocks : public SignedInTest {
 protected:
  static std::string file_path(std::string_view id, std::string_view org = "o1") {
    return "/v1/orgs/" + std::string(org) + "/assets/" + std::string(id) + "/file";
  }
  void serve(std::string_view id, ServedFile file) { server.on("GET", file_path(id), plovern_testing::serve_file(file)); }
  // A file of `size` whose every block but the first is held until let go.
  void serve_held_past_the_first_block(std::string_view id, std::uint64_t size) {
    auto file = plovern_testing::serve_file({.size = size});
    server.on("GET", file_path(id), [file](const plovern_testing::Recorded& r) {
      auto reply = file(r);
      reply.hold = r.header("Range") != "bytes=0-1048575";
      return reply;
    });
  }
  Result<FetchedFile> read(std::string_view id, std::optional<std::string_view> range) {
    return state::read_asset_bytes(*state, id, range);
  }
  // The Range headers sent since `before`, "(none)" for a request without one.
  std::vector<std::string> ranges_since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests_since(before)) out.push_back(r.header("Range").value_or("(none)"));
    std::sort(out.begin(), out.end());
    return out;
  }
  void forget_blocks() {
    std::lock_guard lock(state->blocks.lock);
    state->blocks.slots.clear();
    state->blocks.order.clear();
  }
  static std::string block(std::uint64_t n) {
    return "bytes=" + std::to_string(n * block_mib) + "-" + std::to_string(n * block_mib + block_mib - 1);
  }
};

TEST_F(Blocks, RangesOfATenByteFile) {
  serve("a1", {.size = 10});
  struct Row {
    std::optional<std::string> range;
    std::uint16_t status;
    std::uint64_t first, count;  // of the file, in the body
    std::optional<std::string> content_range;
    std::vector<std::string> sent;
  };
  const std::string b0 = block(0);
  const std::vector<Row> rows = {
      // Without a range the whole file still goes by blocks, answered 200.
      {std::nullopt, 200, 0, 10, std::nullopt, {b0}},
      {"bytes=0-1", 206, 0, 2, "bytes 0-1/10", {b0}},
      {"bytes=0-0", 206, 0, 1, "bytes 0-0/10", {b0}},
      {"bytes=5-", 206, 5, 5, "bytes 5-9/10", {b0}},
      {"bytes=-5", 206, 5, 5, "bytes 5-9/10", {b0}},
      {"bytes=-50", 206, 0, 10, "bytes 0-9/10", {b0}},
      {"bytes=0-99999999", 206, 0, 10, "bytes 0-9/10", {b0}},
      {" bytes= 2 - 3 ", 206, 2, 2, "bytes 2-3/10", {b0}},
      {"bytes=+4-+4", 206, 4, 1, "bytes 4-4/10", {b0}},
      {"bytes=12-20", 416, 0, 0, "bytes */10", {b0}},
      {"bytes=20-", 416, 0, 0, "bytes */10", {b0}},
      // Not taken apart: passed on as given in one request (status 0 here),
      // answered as the server answers.
      {"bytes=-0", 0, 0, 0, std::nullopt, {"bytes=-0"}},
      {"bytes=0-1,4-5", 0, 0, 0, std::nullopt, {"bytes=0-1,4-5"}},
      // The stand-in's HTTP library refuses these itself, before any route
      // records them: its 416 reaching the read shows they were sent.
      {"bytes=3-1", 1, 0, 0, std::nullopt, {}},
      {"items=0-1", 1, 0, 0, std::nullopt, {}},
      {"bytes=x-1", 1, 0, 0, std::nullopt, {}},
      {"bytes=5", 1, 0, 0, std::nullopt, {}},
      {"bytes=99999999999999999999-", 1, 0, 0, std::nullopt, {}},
  };
  for (const auto& row : rows) {
    forget_blocks();
    const auto before = server.requests().size();
    auto got = read("a1", row.range);
    const std::string name = row.range.value_or("(none)");
    EXPECT_EQ(ranges_since(before), row.sent) << name;
    if (row.status == 0) continue;
    if (row.status == 1) {
      EXPECT_EQ(got ? std::string("(read)") : got.error(), "Plovern's server failed (416). Try again.") << name;
      continue;
    }
    ASSERT_TRUE(got) << name << ": " << got.error();
    EXPECT_EQ(got->status, row.status) << name;
    EXPECT_EQ(got->body, file_bytes(row.first, row.count)) << name;
    EXPECT_EQ(got->content_range, row.content_range) << name;
    EXPECT_EQ(got->content_type, row.status == 416 ? std::nullopt : std::optional<std::string>("application/pdf"))
        << name;
  }
  // An empty file: every range taken apart is past its end.
  serve("empty", {.size = 0});
  for (const char* range : {"bytes=0-1", "bytes=-5", "bytes=0-"}) {
    auto got = read("empty", std::string_view(range));
    ASSERT_TRUE(got) << range << ": " << got.error();
    EXPECT_EQ(*got, (FetchedFile{416, "", std::nullopt, "bytes */0"})) << range;
  }
}

TEST_F(Blocks, OverlappingRangesShareTheirBlocks) {
  serve("a1", {.size = 3 * block_mib});
  auto before = server.requests().size();
  // The last byte of block 0 and the first of block 1: block 0 alone, then block 1.
  auto two = read("a1", "bytes=1048575-1048576");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->body, file_bytes(block_mib - 1, 2));
  EXPECT_EQ(ranges_since(before), (std::vector<std::string>{block(0), block(1)}));
  before = server.requests().size();
  auto three = read("a1", "bytes=1048000-2100000");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->body, file_bytes(1048000, 2100000 - 1048000 + 1));
  EXPECT_EQ(three->content_range, "bytes 1048000-2100000/3145728");
  EXPECT_EQ(ranges_since(before), (std::vector<std::string>{block(2)}));
  before = server.requests().size();
  EXPECT_EQ(read("a1", "bytes=1048000-2100000"), three);
  EXPECT_TRUE(ranges_since(before).empty());
}

TEST_F(Blocks, ARangeOverManyBlocksComesByteForByte) {
  // Starting and ending inside blocks, over more blocks than go out at once.
  const std::uint64_t size = 24 * block_mib + 7;
  serve("a1", {.size = size, .content_type = "video/mp4"});
  struct Row {
    const char* range;
    std::uint64_t first, last;
  };
  const std::vector<Row> rows = {
      {"bytes=1500000-19000000", 1500000, 19000000},
      {"bytes=1048575-", 1048575, size - 1},
      {"bytes=-20000000", size - 20000000, size - 1},
  };
  for (const auto& row : rows) {
    forget_blocks();
    const auto before = server.requests().size();
    auto got = read("a1", std::string_view(row.range));
    ASSERT_TRUE(got) << row.range << ": " << got.error();
    EXPECT_EQ(got->status, 206) << row.range;
    EXPECT_TRUE(got->body.joined() == file_bytes(row.first, row.last - row.first + 1)) << row.range;
    EXPECT_EQ(got->content_range, "bytes " + std::to_string(row.first) + "-" + std::to_string(row.last) +
                                      "/" + std::to_string(size))
        << row.range;
    // Each block of the range once, the first block of a suffix besides.
    std::vector<std::string> blocks;
    if (row.first / block_mib > 0 && row.range[6] == '-') blocks.push_back(block(0));
    for (std::uint64_t n = row.first / block_mib; n <= row.last / block_mib; ++n) blocks.push_back(block(n));
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(ranges_since(before), blocks) << row.range;
  }
}

TEST_F(Blocks, AStoppedReadLeavesNothingRunning) {
  serve_held_past_the_first_block("a1", 40 * block_mib);
  auto session = *cloud::require_org_session(cloud);
  std::stop_source stop;
  Result<FetchedFile> got;
  std::thread reader(
      [&] { got = state::download_in_blocks(state->blocks, session, "a1", "bytes=0-", stop.get_token()); });
  ASSERT_TRUE(server.wait_for_requests(2));
  stop.request_stop();
  reader.join();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), cloud::stopped_error().text);
  // No block is left claimed: each is free for the next reader, which
  // fetches the ones that never came.
  {
    std::lock_guard lock(state->blocks.lock);
    for (const auto& [key, slot] : state->blocks.slots) {
      std::lock_guard slot_lock(slot->lock);
      EXPECT_FALSE(slot->fetching) << std::get<2>(key);
    }
  }
  server.release_held();
  auto again = state::download_in_blocks(state->blocks, session, "a1", "bytes=2097100-3145800");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->body, file_bytes(2097100, 3145800 - 2097100 + 1));
}

TEST(StandInFile, BytesFollowTheirOffsets) {
  // The stand-in makes its bytes in runs; each must be the one its offset gives.
  for (const auto& [from, count] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
           {0, 10}, {5, 300}, {block_mib - 100, 400}, {3 * block_mib - 1, 2 * block_mib + 3}}) {
    const std::string got = file_bytes(from, count);
    ASSERT_EQ(got.size(), count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t at = from + i;
      ASSERT_EQ(got[i], static_cast<char>((at * 31 + (at >> 20) * 7) & 0xFF)) << from << "+" << i;
    }
  }
}

TEST_F(Blocks, ServersThatAnswerOtherwise) {
  const std::uint64_t size = 3 * block_mib + 5;
  serve("whole", {.size = size, .mode = ServedFile::Mode::ignores_range});
  serve("star", {.size = size, .mode = ServedFile::Mode::star_total});
  serve("short", {.size = size, .mode = ServedFile::Mode::short_block, .short_block = 1});
  serve("bare", {.size = size, .mode = ServedFile::Mode::bare_416});
  serve("sized", {.size = size});
  server.on("GET", file_path("moved"), Reply::text(304, ""));
  server.on("GET", file_path("gone"), Reply::refusal(404, "No such asset."));

  // A server ignoring Range still gives the right bytes, each block a whole file.
  auto whole = read("whole", "bytes=1048570-2097160");
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->status, 206);
  EXPECT_EQ(whole->body, file_bytes(1048570, 2097160 - 1048570 + 1));
  EXPECT_EQ(whole->content_range, "bytes 1048570-2097160/" + std::to_string(size));
  EXPECT_EQ(server.count("GET", file_path("whole")), 3u);

  EXPECT_EQ(read("star", "bytes=0-1").error(), "the API sent a part of the file without its size");
  // A short block in the middle fails the read, whichever blocks came first.
  EXPECT_EQ(read("short", "bytes=0-3145732").error(), "the API sent a part of the file shorter than asked");
  EXPECT_EQ(read("moved", "bytes=0-1").error(), "the API answered 304 for a part of the file");
  EXPECT_EQ(read("gone", "bytes=0-1").error(), "No such asset.");

  // A start past the end is 416 with the size, even when the block asked
  // first is refused without one: block 0 tells the size.
  for (const char* id : {"bare", "sized"}) {
    auto past = read(id, "bytes=5242880-");
    ASSERT_TRUE(past) << id << ": " << past.error();
    EXPECT_EQ(*past, (FetchedFile{416, "", std::nullopt, "bytes */" + std::to_string(size)})) << id;
  }
}

TEST_F(Blocks, AFailedBlockIsFetchedAgainByTheNextReader) {
  server.once("GET", file_path("a1"), Reply::text(503, "busy"));
  serve("a1", {.size = 10});
  EXPECT_EQ(read("a1", "bytes=0-1").error(), "Plovern's server failed (503). Try again.");
  auto again = read("a1", "bytes=0-1");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->body, file_bytes(0, 2));
  EXPECT_EQ(server.count("GET", file_path("a1")), 2u);
}

TEST_F(Blocks, TheOldestOfNinetySevenBlocksIsFetchedAgain) {
  for (int i = 0; i < 97; ++i) serve("a" + std::to_string(i), {.size = 10});
  for (int i = 0; i < 97; ++i) ASSERT_TRUE(read("a" + std::to_string(i), "bytes=0-1"));
  EXPECT_EQ(state->blocks.order.size(), 96u);
  auto before = server.requests().size();
  ASSERT_TRUE(read("a96", "bytes=0-1"));  // a hit does not move its key
  ASSERT_TRUE(read("a1", "bytes=0-1"));
  EXPECT_TRUE(ranges_since(before).empty());
  ASSERT_TRUE(read("a0", "bytes=0-1"));
  EXPECT_EQ(ranges_since(before), (std::vector<std::string>{block(0)}));
  // a0 came back in; a1 was the oldest then, and went.
  before = server.requests().size();
  ASSERT_TRUE(read("a1", "bytes=0-1"));
  EXPECT_EQ(ranges_since(before).size(), 1u);
}

TEST_F(Blocks, TwoReadersOfABlockMakeOneRequest) {
  auto file = plovern_testing::serve_file({.size = 10});
  server.on("GET", file_path("a1"), [file](const plovern_testing::Recorded& r) {
    auto reply = file(r);
    reply.hold = true;
    return reply;
  });
  Result<FetchedFile> first, second;
  std::thread one([&] { first = read("a1", "bytes=0-3"); });
  ASSERT_TRUE(server.wait_for_requests(1));
  // The second reader finds the block being fetched and waits for it (or,
  // should it come late, finds it cached): never a second request.
  std::thread two([&] { second = read("a1", "bytes=2-5"); });
  server.release_held();
  one.join();
  two.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, file_bytes(0, 4));
  EXPECT_EQ(second->body, file_bytes(2, 4));
  EXPECT_EQ(server.count("GET", file_path("a1")), 1u);
}

TEST_F(Blocks, OneOrganisationsBlocksNeverAnswerAnother) {
  serve("a1", {.size = 10});
  server.on("GET", file_path("a1", "o2"), plovern_testing::serve_file({.size = 4}));
  ASSERT_TRUE(read("a1", "bytes=0-1"));
  auto session = *cloud::require_org_session(cloud);
  session.org = "o2";
  auto other = state::download_in_blocks(state->blocks, session, "a1", "bytes=0-");
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(other->content_range, "bytes 0-3/4");
  EXPECT_EQ(server.count("GET", file_path("a1", "o2")), 1u);
}

TEST_F(Blocks, RangesOverTheCap) {
  const std::uint64_t size = 150 * block_mib;
  serve("big", {.size = size, .content_type = "video/mp4"});
  // An open range, as a media element asks first: its first 8 MiB, with the true size.
  auto before = server.requests().size();
  auto open = read("big", "bytes=0-");
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open->status, 206);
  EXPECT_EQ(open->body.size(), 8 * block_mib);
  EXPECT_EQ(open->body, file_bytes(0, 8 * block_mib));
  EXPECT_EQ(open->content_range, "bytes 0-8388607/157286400");
  EXPECT_EQ(open->content_type, "video/mp4");
  EXPECT_EQ(ranges_since(before).size(), 8u);
  // Near the end an open range is whole.
  auto tail = read("big", "bytes=157286000-");
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->content_range, "bytes 157286000-157286399/157286400");
  // Without a range it answers as an open range from the first byte.
  auto none = read("big", std::nullopt);
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(none->status, 206);
  EXPECT_EQ(none->content_range, "bytes 0-8388607/157286400");
  EXPECT_EQ(none->body.size(), 8 * block_mib);
  // A closed range or a suffix over the cap is refused after the first block alone.
  for (const char* range : {"bytes=0-104857600", "bytes=-104857601"}) {
    forget_blocks();
    before = server.requests().size();
    EXPECT_EQ(read("big", std::string_view(range)).error(), "the range asks for 101 MB: one read is at most 100 MB")
        << range;
    EXPECT_EQ(ranges_since(before).size(), 1u) << range;
  }
}

TEST_F(Blocks, FilesPastTheClientsAnswerCap) {
  const std::uint64_t size = 65 * block_mib + 3;
  serve("big", {.size = size, .content_type = "video/mp4"});
  serve("whole", {.size = size, .mode = ServedFile::Mode::ignores_range});
  // Without a range: every block once, none of them a plain request, the
  // answer whole.
  auto before = server.requests().size();
  auto all = read("big", std::nullopt);
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->status, 200);
  EXPECT_EQ(all->content_range, std::nullopt);
  EXPECT_EQ(all->content_type, "video/mp4");
  EXPECT_TRUE(all->body == file_bytes(0, size));
  const auto sent = ranges_since(before);
  EXPECT_EQ(sent.size(), 66u);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "(none)"), 0);
  // The answer points into the cached blocks instead of copying them.
  {
    std::shared_ptr<BlockSlot> last;
    {
      std::lock_guard lock(state->blocks.lock);
      last = state->blocks.slots.at({"o1", "big", 65});
    }
    std::lock_guard lock(last->lock);
    ASSERT_FALSE(all->body.pieces().empty());
    EXPECT_EQ(all->body.pieces().back().owner.get(), last->block.get());
  }
  // A server ignoring Range sends the whole file for every block; only the
  // block is kept of it.
  struct Row {
    const char* range;
    std::uint64_t first, count;
  };
  const std::vector<Row> ignored_rows = {{"bytes=0-9", 0, 10}, {"bytes=-10", size - 10, 10}, {"bytes=68157440-", size - 3, 3}};
  for (const auto& row : ignored_rows) {
    auto part = read("whole", std::string_view(row.range));
    ASSERT_TRUE(part) << row.range << ": " << part.error();
    EXPECT_EQ(part->status, 206) << row.range;
    EXPECT_EQ(part->body, file_bytes(row.first, row.count)) << row.range;
    EXPECT_EQ(part->content_range, "bytes " + std::to_string(row.first) + "-" +
                                       std::to_string(row.first + row.count - 1) + "/" + std::to_string(size))
        << row.range;
  }
}

TEST_F(Blocks, AtMostEightBlocksInFlight) {
  serve_held_past_the_first_block("a1", 40 * block_mib);
  Result<FetchedFile> got;
  std::thread reader([&] { got = read("a1", "bytes=0-16777215"); });
  ASSERT_TRUE(server.wait_for_requests(9));
  EXPECT_FALSE(server.wait_for_requests(10, std::chrono::milliseconds(300)));
  server.release_held();
  reader.join();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->body.size(), 16 * block_mib);
  EXPECT_EQ(server.requests().size(), 16u);
}

}  // namespace
}  // namespace plovern_lib
