// Feeds arbitrary request paths and Range headers to the plovern scheme,
// served from a small in-memory file through the range arithmetic. The input
// is the path, a line feed, then the Range header's value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/scheme/asset_range.h"
#include "desktop/scheme/scheme.h"

namespace {

using namespace plovern_lib::scheme;

// Answers asset reads from one string in memory, with no network or disk. The fuzz entry point
// builds a request and serves it from this source; an asset read hands read_file_range two
// readers, one for a whole answer and one for numbered blocks, and both get their bytes from
// answer().
struct MemorySource : Source {
  // One full block plus 77 bytes, so ranges can cross a block boundary and run into a short tail.
  std::string file = std::string(block_size + 77, 'q');

  FetchedFile answer(std::optional<std::string_view> range) {
    auto r = range ? read_byte_range(*range) : std::nullopt;
    // A missing, unreadable or non-span range gets the whole file with 200.
    if (!r || r->form != ByteRange::Form::span)
      return FetchedFile{200, file, "application/x-test", std::nullopt};
    if (r->start >= file.size())
      return FetchedFile{416, "", std::nullopt, "bytes */" + std::to_string(file.size())};
    // The end is inclusive and clamped to the last byte: for start 5 and end 9, substr takes 9 - 5
    // + 1 = 5 bytes. The 416 check above keeps start within the file.
    const std::uint64_t last = std::min<std::uint64_t>(r->end, file.size() - 1);
    return FetchedFile{
        206, file.substr(r->start, last - r->start + 1), "application/x-test",
        "bytes " + std::to_string(r->start) + "-" + std::to_string(last) + "/" + std::to_string(file.size())};
  }
  std::expected<FetchedFile, std::string> member_picture(std::string_view) override {
    return FetchedFile{200, "picture", "image/jpeg", std::nullopt};
  }
  std::expected<FetchedFile, std::string> read_asset_bytes(std::string_view,
                                                           std::optional<std::string_view> range) override {
    FileReader whole = [&](std::optional<std::string_view> r) -> std::expected<FetchedFile, std::string> {
      return answer(r);
    };
    BlockReader blocks =
        [&](std::span<const std::uint64_t> numbers) -> std::expected<std::vector<SharedBlock>, std::string> {
      std::vector<SharedBlock> out;
      for (auto n : numbers) {
        auto block = read_block_answer(n, answer(block_range_header(n)));
        // One failed block fails the whole batch.
        if (!block) return std::unexpected(block.error());
        out.push_back(std::make_shared<const FileBlock>(std::move(*block)));
      }
      return out;
    };
    return read_file_range(range, whole, blocks);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto line = text.find('\n');
  Request request;
  // Without a line feed, the whole input is the path and no Range header is sent.
  request.path = std::string(text.substr(0, line));
  if (line != std::string_view::npos)
    request.headers.emplace_back("range", std::string(text.substr(line + 1)));
  static MemorySource source;
  Answer answer = serve_scheme_request(&source, request);
  if (answer.status == 206 && answer.body.size() > source.file.size()) __builtin_trap();
  return 0;
}
