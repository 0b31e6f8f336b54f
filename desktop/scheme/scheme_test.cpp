/*
 * Tests the scheme without a network: a fake source answers from maps and records what it was
 * asked, while the range and block functions it calls are the real ones. One table drives whole
 * requests from path to answer. Smaller tests then check the parsing of ranges, the reading of
 * block answers, the empty file and how a body shares its pieces.
 */
#include "desktop/result.h"
#include "desktop/scheme/scheme.h"

#include <gtest/gtest.h>

#include <map>

#include "desktop/scheme/asset_range.h"

namespace plovern_lib::scheme {
namespace {

// A stand-in for the cloud server's answers, read through the same range
// arithmetic the application uses.
struct Server : Source {
  // Holds results rather than files, so a case can store a failure sentence in place of a picture.
  std::map<std::string, Result<FetchedFile>> pictures;
  struct File {
    std::string bytes;
    std::optional<std::string> type;
  };
  std::map<std::string, File> assets;
  Result<FetchedFile> failure_for_assets = FetchedFile{};
  // Makes each asset read fail before the map is looked at, as when the session is gone.
  bool assets_fail = false;
  // How the server spoils a ranged answer, for the failure cases.
  enum class Spoil { none, short_part, no_size } spoil = Spoil::none;
  std::vector<std::string> seen;  // "picture u_1", "asset a range=…"

  Result<FetchedFile> member_picture(std::string_view user) override {
    seen.push_back("picture " + std::string(user));
    auto it = pictures.find(std::string(user));
    if (it == pictures.end())
      return std::unexpected(std::string("Plovern's server failed (404). Try again."));
    return it->second;
  }

  // The server's answer to GET /assets/{id}/file with or without a Range.
  FetchedFile get_file(const File& file, std::optional<std::string_view> range) {
    if (!range) return FetchedFile{200, file.bytes, file.type, std::nullopt};
    auto r = read_byte_range(*range);
    // Only a full "a-b" range is cut here. Other forms, a list of ranges and other units get the
    // whole file with a 200, which is what the passed-on cases expect.
    if (!r || r->form != ByteRange::Form::span) return FetchedFile{200, file.bytes, file.type, std::nullopt};
    const std::uint64_t size = file.bytes.size();
    // Sent without a content type, even for a file that has one.
    if (r->start >= size) return FetchedFile{416, "", std::nullopt, "bytes */" + std::to_string(size)};
    // Block requests ask for a whole block, so small files are cut here: for ten bytes, 0-1048575
    // becomes 0-9 and the answer says "bytes 0-9/10".
    const std::uint64_t last = std::min<std::uint64_t>(r->end, size - 1);
    std::string part = file.bytes.substr(r->start, last - r->start + 1);
    // The content range is still written for the full part, so the body is one byte shorter than
    // it claims. The part has at least one byte, because the start is within the file and not
    // after the end.
    if (spoil == Spoil::short_part) part.pop_back();
    // With no_size the total is "*", which leaves the reader no file length to work with.
    std::optional<std::string> cr = "bytes " + std::to_string(r->start) + "-" + std::to_string(last) + "/" +
                                    (spoil == Spoil::no_size ? std::string("*") : std::to_string(size));
    return FetchedFile{206, part, file.type, cr};
  }

  // Logs the request as it came from the scheme, then gives the real range reader two ways to the
  // file: one for the whole file or a range passed on untouched, one for numbered blocks. The log
  // thus tells which way was taken.
  Result<FetchedFile> read_asset_bytes(std::string_view id,
                                                           std::optional<std::string_view> range) override {
    seen.push_back("asset " + std::string(id) + (range ? " range=" + std::string(*range) : ""));
    if (assets_fail) return std::unexpected(std::string("You're signed out. Sign in again."));
    auto it = assets.find(std::string(id));
    if (it == assets.end()) return std::unexpected(std::string("Plovern's server failed (404). Try again."));
    const File& file = it->second;
    FileReader whole =
        [&](std::optional<std::string_view> passed) -> Result<FetchedFile> {
      // Logged only when a range reaches the server unchanged; a plain whole read adds no second
      // entry.
      if (passed) seen.push_back("passed on " + std::string(*passed));
      return get_file(file, passed);
    };
    BlockReader blocks =
        [&](std::span<const std::uint64_t> numbers) -> Result<std::vector<SharedBlock>> {
      std::vector<SharedBlock> out;
      for (auto n : numbers) {
        // Each block goes through the real header builder and answer reader, and the first bad
        // block fails the whole read.
        auto block = read_block_answer(n, get_file(file, block_range_header(n)));
        if (!block) return std::unexpected(block.error());
        // Shared, because the blocks are handed over as shared pointers.
        out.push_back(std::make_shared<const FileBlock>(std::move(*block)));
      }
      return out;
    };
    return read_file_range(range, whole, blocks);
  }
};

// Builds the headers expected on a served file. The order matters, since headers are compared as a
// list: the four fixed ones first, then the type, then the range.
Headers cached(std::size_t length, std::optional<std::string> type = std::nullopt,
               std::optional<std::string> range = std::nullopt) {
  Headers h{{"access-control-allow-origin", "*"},
            {"accept-ranges", "bytes"},
            {"cache-control", "private, max-age=31536000, immutable"},
            {"content-length", std::to_string(length)}};
  if (type) h.emplace_back("content-type", *type);
  if (range) h.emplace_back("content-range", *range);
  return h;
}

std::string big_file() {
  // One full block and half of a second, so a range can cross from one to the other.
  std::string s(1'572'864, '\0');  // 1.5 MiB
  // The block size is not a multiple of 26, so the same offset in the two blocks holds different
  // letters.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST(Scheme, PathsAndServerAnswers) {
  const std::string big = big_file();
  struct Case {
    std::string name;
    std::string path;
    Headers headers;
    std::function<void(Server&)> set_up;  // none: the state is not there yet
    Answer expected;
    std::vector<std::string> seen;
  };
  // The usual contents of the fake server. The asset named "pictures" shows that this word alone
  // is routed as an asset id, and "untyped" that a missing type leaves its header out.
  auto standard = [&](Server& s) {
    s.pictures["u_1"] = FetchedFile{200, "JPEGDATA", "image/jpeg", std::nullopt};
    s.assets["abc-123"] = {"0123456789", "text/plain"};
    s.assets["pictures"] = {"named pictures", "text/plain"};
    s.assets["big"] = {big, "application/octet-stream"};
    s.assets["untyped"] = {"xyz", std::nullopt};
  };
  // Runs the standard set-up first, so that the extra step can overwrite an entry. `extra` is
  // captured by value because the parameter is gone by the time the returned function runs.
  auto with = [&](std::function<void(Server&)> extra) {
    return [&, extra](Server& s) {
      standard(s);
      extra(s);
    };
  };
  const Answer picture{200, cached(8, "image/jpeg"), "JPEGDATA"};
  // The answer for each path that fits neither form. Those cases also expect an empty log, so the
  // source must not be asked.
  const Answer nothing{404, {}, "nothing at that address"};
  const Answer abc{200, cached(10, "text/plain"), "0123456789"};
  // In the ranges, "bytes=7-" of ten bytes gives 7-9 and "bytes=-40" starts at 0 instead of going
  // below it. "bytes=1048570-1048580" takes six bytes from block 0 and five from block 1, eleven
  // in all. A range with a byte above 0x7E is dropped before the source sees it, while a list of
  // ranges or another unit reaches the server as written.
  std::vector<Case> cases = {
      {"member picture", "/pictures/u_1", {}, standard, picture, {"picture u_1"}},
      {"many leading slashes", "///pictures/u_1", {}, standard, picture, {"picture u_1"}},
      {"range on a picture is not passed on",
       "/pictures/u_1",
       {{"Range", "bytes=0-1"}},
       standard,
       picture,
       {"picture u_1"}},
      {"pictures with nothing after", "/pictures/", {}, standard, nothing, {}},
      {"two ids", "/pictures/u/1", {}, standard, nothing, {}},
      {"empty segment", "/pictures//u", {}, standard, nothing, {}},
      {"capital P", "/Pictures/u", {}, standard, nothing, {}},
      {"percent is not decoded", "/pictures/a%20b", {}, standard, nothing, {}},
      {"other first segment", "/a/b", {}, standard, nothing, {}},
      {"lone slash", "/", {}, standard, nothing, {}},
      {"empty path", "", {}, standard, nothing, {}},
      {"dot in an asset id", "/a.b", {}, standard, nothing, {}},
      {"pictures alone is an asset",
       "/pictures",
       {},
       standard,
       Answer{200, cached(14, "text/plain"), "named pictures"},
       {"asset pictures"}},
      {"asset", "/abc-123", {}, standard, abc, {"asset abc-123"}},
      {"query ignored", "/abc-123?v=5", {}, standard, abc, {"asset abc-123"}},
      {"still opening", "/pictures/u_1", {}, nullptr, Answer{503, {}, "Plovern is still opening"}, {}},
      {"routing before opening", "/a/b", {}, nullptr, nothing, {}},
      {"signed out",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         // Replaces the standard picture by a failure, whose sentence must become the body
         // unchanged.
         s.pictures["u_1"] = std::unexpected(std::string("You're signed out. Sign in again."));
       }),
       Answer{404, {}, "You're signed out. Sign in again."},
       {"picture u_1"}},
      {"no working org",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         s.pictures["u_1"] = std::unexpected(std::string("Choose the org you work in first."));
       }),
       Answer{404, {}, "Choose the org you work in first."},
       {"picture u_1"}},
      {"unreachable",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         // The cause after the colon has to reach the window too, not only the fixed part.
         s.pictures["u_1"] = std::unexpected(
             std::string("Plovern couldn't reach its server, check your connection: Connection refused"));
       }),
       Answer{404, {}, "Plovern couldn't reach its server, check your connection: Connection refused"},
       {"picture u_1"}},
      {"asset read fails",
       "/abc-123",
       {},
       with([](Server& s) { s.assets_fail = true; }),
       Answer{404, {}, "You're signed out. Sign in again."},
       {"asset abc-123"}},
      {"no content type", "/untyped", {}, standard, Answer{200, cached(3), "xyz"}, {"asset untyped"}},
      {"range",
       "/abc-123",
       {{"range", "bytes=2-4"}},
       standard,
       Answer{206, cached(3, "text/plain", "bytes 2-4/10"), "234"},
       {"asset abc-123 range=bytes=2-4"}},
      {"range to the end",
       "/abc-123",
       {{"RANGE", "bytes=7-"}},
       standard,
       Answer{206, cached(3, "text/plain", "bytes 7-9/10"), "789"},
       {"asset abc-123 range=bytes=7-"}},
      {"last bytes",
       "/abc-123",
       {{"range", "bytes=-4"}},
       standard,
       Answer{206, cached(4, "text/plain", "bytes 6-9/10"), "6789"},
       {"asset abc-123 range=bytes=-4"}},
      {"more last bytes than the file",
       "/abc-123",
       {{"range", "bytes=-40"}},
       standard,
       Answer{206, cached(10, "text/plain", "bytes 0-9/10"), "0123456789"},
       {"asset abc-123 range=bytes=-40"}},
      {"end cut at the file's end",
       "/abc-123",
       {{"range", "bytes=8-100"}},
       standard,
       Answer{206, cached(2, "text/plain", "bytes 8-9/10"), "89"},
       {"asset abc-123 range=bytes=8-100"}},
      {"range across two blocks",
       "/big",
       {{"range", "bytes=1048570-1048580"}},
       standard,
       Answer{206, cached(11, "application/octet-stream", "bytes 1048570-1048580/1572864"),
              big.substr(1048570, 11)},
       {"asset big range=bytes=1048570-1048580"}},
      {"range past the end",
       "/abc-123",
       {{"range", "bytes=10-"}},
       standard,
       Answer{416, cached(0, std::nullopt, "bytes */10"), ""},
       {"asset abc-123 range=bytes=10-"}},
      {"range far past the end",
       "/big",
       {{"range", "bytes=9999999-10000000"}},
       standard,
       Answer{416, cached(0, std::nullopt, "bytes */1572864"), ""},
       {"asset big range=bytes=9999999-10000000"}},
      {"several ranges are passed on",
       "/abc-123",
       {{"range", "bytes=0-1,3-4"}},
       standard,
       abc,
       {"asset abc-123 range=bytes=0-1,3-4", "passed on bytes=0-1,3-4"}},
      {"other unit is passed on",
       "/abc-123",
       {{"range", "items=0-1"}},
       standard,
       abc,
       {"asset abc-123 range=items=0-1", "passed on items=0-1"}},
      {"range with a byte above 0x7E is absent",
       "/abc-123",
       {{"range", "bytes=0-1\xC3\xA9"}},
       standard,
       abc,
       {"asset abc-123"}},
      {"short part",
       "/abc-123",
       {{"range", "bytes=0-3"}},
       with([](Server& s) { s.spoil = Server::Spoil::short_part; }),
       Answer{404, {}, "the API sent a part of the file shorter than asked"},
       {"asset abc-123 range=bytes=0-3"}},
      {"part without size",
       "/abc-123",
       {{"range", "bytes=0-3"}},
       with([](Server& s) { s.spoil = Server::Spoil::no_size; }),
       Answer{404, {}, "the API sent a part of the file without its size"},
       {"asset abc-123 range=bytes=0-3"}},
      {"unreadable content type",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         // The byte 0x01 is a control character other than tab, so the type cannot go into a
         // header and the entire answer becomes a 502.
         s.pictures["u_1"] = FetchedFile{200, "x", "image/\x01jpeg", std::nullopt};
       }),
       Answer{502, {}, "the file came back unreadable"},
       {"picture u_1"}},
      {"unreadable status",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         // Fits the 16-bit field but lies above 999, the highest status that is handed on.
         s.pictures["u_1"] = FetchedFile{1000, "x", std::nullopt, std::nullopt};
       }),
       Answer{502, {}, "the file came back unreadable"},
       {"picture u_1"}},
      {"server's other status is handed on",
       "/pictures/u_1",
       {},
       with([](Server& s) {
         // Any status from 100 to 999 is kept, and even this empty answer gets the fixed headers
         // with a length of 0.
         s.pictures["u_1"] = FetchedFile{304, "", std::nullopt, std::nullopt};
       }),
       Answer{304, cached(0), ""},
       {"picture u_1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new server for each case, so that no log entry, failure flag or spoiled form carries over
    // to the next.
    Server server;
    if (test.set_up) test.set_up(server);
    // A case without a set-up passes no source, which stands for the time before the state exists.
    Answer got = serve_scheme_request(test.set_up ? &server : nullptr, Request{test.path, test.headers});
    EXPECT_EQ(got.status, test.expected.status);
    EXPECT_EQ(got.headers, test.expected.headers);
    EXPECT_EQ(got.body, test.expected.body);
    // Comparing the full log also proves what was not asked for, such as a range on a picture.
    EXPECT_EQ(server.seen, test.seen);
  }
}

// Checks which texts count as a single byte range. The values after the form are the start, the
// end and the number of last bytes, and those a form does not use stay 0.
TEST(Scheme, ByteRangeForms) {
  using F = ByteRange::Form;
  struct Case {
    std::string text;
    std::optional<ByteRange> expected;
  };
  // Spaces around the numbers and a leading plus are accepted, but the unit must be in lower case.
  // 18446744073709551615 is the largest 64-bit value; one more is refused instead of wrapping to
  // 0. A range that is reversed, asks for the last 0 bytes or has a sign without digits gives
  // none.
  const std::vector<Case> cases = {
      {"bytes=0-9", ByteRange{F::span, 0, 9, 0}},
      {"  bytes= 5 - 5 ", ByteRange{F::span, 5, 5, 0}},
      {"bytes=+3-", ByteRange{F::from, 3, 0, 0}},
      {"bytes=-7", ByteRange{F::last, 0, 0, 7}},
      {"bytes=18446744073709551615-", ByteRange{F::from, 18446744073709551615ull, 0, 0}},
      {"bytes=18446744073709551616-", std::nullopt},
      {"bytes=-0", std::nullopt},
      {"bytes=-", std::nullopt},
      {"bytes=9-3", std::nullopt},
      {"bytes=1-2,4-5", std::nullopt},
      {"Bytes=0-1", std::nullopt},
      {"bytes=a-1", std::nullopt},
      {"bytes=5", std::nullopt},
      {"bytes=-+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_byte_range(c.text), c.expected) << c.text;
}

TEST(Scheme, BlockAnswers) {
  // A whole-file answer keeps only the asked block.
  std::string file(block_size + 10, 'x');
  // Marks the first byte of block 1, so a cut that is off by one would miss it or move it.
  file[block_size] = 'y';
  // The server ignored the range and sent everything. Block 1 is then the ten bytes from
  // block_size on, "y" and nine "x", while the total is still that of the whole file.
  auto second = read_block_answer(1, FetchedFile{200, file, "a/b", std::nullopt});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->bytes, "y" + std::string(9, 'x'));
  EXPECT_EQ(second->total, block_size + 10);
  EXPECT_EQ(read_block_answer(0, FetchedFile{500, "", std::nullopt, std::nullopt}).error(),
            "the API answered 500 for a part of the file");
  // "x" is no number, so the total is unknown and the part is refused. In the check after it the
  // total is known to be 5000000, so block 0 should be full and two bytes are too few.
  EXPECT_EQ(read_block_answer(0, FetchedFile{206, "ab", std::nullopt, "bytes 0-1/x"}).error(),
            part_without_size_sentence);
  // A middle block must be whole.
  EXPECT_EQ(read_block_answer(0, FetchedFile{206, "ab", std::nullopt, "bytes 0-1/5000000"}).error(),
            part_short_sentence);
  // Block 3 starts at byte 3145728, far past the end of a file of 12 bytes. This 416 is not a
  // failure, because it still tells the file's size.
  auto past = read_block_answer(3, FetchedFile{416, "", std::nullopt, "bytes */12"});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->total, 12u);
  // Block 2 runs from 2 * 1048576 to 3 * 1048576 - 1, both ends included.
  EXPECT_EQ(block_range_header(2), "bytes=2097152-3145727");
}

TEST(Scheme, EmptyFileRangeIs416) {
  // Answers with a 200, so the test would fail if the range were read through this function.
  FileReader whole = [](std::optional<std::string_view>) -> Result<FetchedFile> {
    return FetchedFile{};
  };
  BlockReader blocks =
      [](std::span<const std::uint64_t> n) -> Result<std::vector<SharedBlock>> {
    // Gives as many blocks as were asked for, all sharing one empty block whose total is 0.
    return std::vector<SharedBlock>(n.size(), std::make_shared<const FileBlock>(FileBlock{"", "t/x", 0}));
  };
  auto got = read_file_range("bytes=-3", whole, blocks);
  ASSERT_TRUE(got);
  // The last three bytes of nothing make no valid range, so the answer states a size of 0 and
  // leaves out the block's type "t/x".
  EXPECT_EQ(*got, (FetchedFile{416, "", std::nullopt, "bytes */0"}));
}

}  // namespace
}  // namespace plovern_lib::scheme

namespace plovern_lib::scheme {
namespace {

// Two bodies cut one shared block at different places, 3, 1 and 4 bytes against 6 and 2. Equality
// must depend on the bytes alone, and the owner count and data pointers show what is shared.
TEST(SchemeBody, BytesCompareHoweverTheyAreCutAndPiecesStayShared) {
  auto block = std::make_shared<const std::string>("abcdefgh");
  const std::string_view bytes(*block);
  Body cut;
  cut.append(block, bytes.substr(0, 3));
  cut.append(block, bytes.substr(3, 1));
  cut.append(block, bytes.substr(4));
  Body other;
  other.append(block, bytes.substr(0, 6));
  other.append(block, bytes.substr(6));
  EXPECT_EQ(cut, other);
  EXPECT_EQ(cut, std::string("abcdefgh"));
  // Same length with a different last byte, so the pieces have to be compared to the end; the next
  // check already differs in size.
  EXPECT_NE(cut, std::string("abcdefgX"));
  EXPECT_NE(cut, std::string("abcdefg"));
  // An empty string adds no piece, so it equals a body that was never filled.
  EXPECT_EQ(Body(), Body(""));
  // The pieces point into the block and keep it: nothing was copied.
  EXPECT_EQ(cut.pieces().front().bytes.data(), block->data());
  // One owner here, three in the pieces of `cut` and two in those of `other`.
  EXPECT_EQ(block.use_count(), 6);
  // The pieces were appended and belong to a shared block, so this takes the copying way and
  // leaves the block intact.
  EXPECT_EQ(std::move(cut).take(), "abcdefgh");
  // A body of one string it alone holds gives that string up.
  std::string text(1000, 'x');
  const char* held = nullptr;
  Body one(std::move(text));
  // Read before take(), which clears the pieces when it gives the string up.
  held = one.pieces().front().bytes.data();
  const std::string taken = std::move(one).take();
  EXPECT_EQ(taken.data(), held);
}

}  // namespace
}  // namespace plovern_lib::scheme
