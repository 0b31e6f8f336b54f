#pragma once

// Serving one byte range of an asset's file from blocks of 1 MiB. The asset
// code supplies the reads (with its cache and its parallel requests); this is
// the arithmetic between the window's Range header and those blocks.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "desktop/scheme/fetched_file.h"

namespace plovern_lib::scheme {

inline constexpr std::uint64_t block_size = 1'048'576;
inline constexpr std::string_view part_short_sentence = "the API sent a part of the file shorter than asked";
inline constexpr std::string_view part_without_size_sentence =
    "the API sent a part of the file without its size";
// The most one range may read into memory: the assets' cap.
inline constexpr std::uint64_t range_cap = 104'857'600;
// What an open range ("bytes=N-") over the cap answers: its first 8 MiB,
// with the file's true size, so a media element larger than the cap plays.
inline constexpr std::uint64_t open_range_slice = 8'388'608;

// One range of a Range header: first-last, first- or -count.
struct ByteRange {
  enum class Form : std::uint8_t { span, from, last } form = Form::span;
  std::uint64_t start = 0;
  std::uint64_t end = 0;    // span only
  std::uint64_t count = 0;  // last only
  bool operator==(const ByteRange&) const = default;
};

// The one range of a "bytes=" header; none for anything else (several
// ranges, other units, numbers that are not), which is passed on unchanged.
std::optional<ByteRange> read_byte_range(std::string_view text);

// Block n of a file: its bytes from n × 1 MiB, and the file's size.
struct FileBlock {
  std::string bytes;
  std::optional<std::string> content_type;
  std::uint64_t total = 0;
};

// The server's answer to the request for block `number` ("bytes=a-b") as the
// block: a 206 gives the size after the last "/" of its range, a 200 the
// whole file (only the asked part is kept), a 416 "bytes */N" the size alone.
Result<FileBlock> read_block_answer(std::uint64_t number, FetchedFile answer);

// "bytes=a-b" for block `number` of a file; the last byte asked is the
// block's last possible one, the server cutting it at the file's end.
std::string block_range_header(std::uint64_t number);

// Reads the given blocks (their order kept) or fails with a sentence. The
// blocks are shared: a cache may hold them too.
using SharedBlock = std::shared_ptr<const FileBlock>;
using BlockReader = std::function<Result<std::vector<SharedBlock>>(std::span<const std::uint64_t>)>;
// One plain request for the file, with a Range header it does not take apart.
using FileReader =
    std::function<Result<FetchedFile>(std::optional<std::string_view> range)>;

// The asset file's answer for the window: 206 from blocks for a range it
// takes apart, 416 for one that starts past the end, and the server's own
// answer for a range it does not take apart. Without a range the file is
// read by blocks as from its first byte, and answered 200 whole. A range
// over the cap is refused before anything is joined, but for an open one
// (or none), which answers its first slice. The answer's body shares the
// blocks' bytes.
Result<FetchedFile> read_file_range(std::optional<std::string_view> range,
                                                        const FileReader& whole, const BlockReader& blocks);

}  // namespace plovern_lib::scheme
