#include "desktop/scheme/asset_range.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "desktop/result.h"
#include "unicode/unicode.h"

namespace plovern_lib::scheme {
namespace {

std::optional<std::uint64_t> decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ByteRange> read_byte_range(std::string_view text) {
  text = plovern_core::unicode::trim(text);
  constexpr std::string_view unit = "bytes=";
  if (!text.starts_with(unit)) return std::nullopt;
  text.remove_prefix(unit.size());
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = plovern_core::unicode::trim(text.substr(0, dash));
  const auto last = plovern_core::unicode::trim(text.substr(dash + 1));
  if (!first.empty()) {
    auto start = decimal(first);
    if (!start) return std::nullopt;
    if (last.empty()) return ByteRange{ByteRange::Form::from, *start, 0, 0};
    auto end = decimal(last);
    if (!end || *end < *start) return std::nullopt;
    return ByteRange{ByteRange::Form::span, *start, *end, 0};
  }
  auto count = decimal(last);
  if (!count || *count == 0) return std::nullopt;
  return ByteRange{ByteRange::Form::last, 0, 0, *count};
}

std::string block_range_header(std::uint64_t number) {
  return fmt::format("bytes={}-{}", number * block_size, number * block_size + block_size - 1);
}

Result<FileBlock> read_block_answer(std::uint64_t number, FetchedFile answer) {
  const std::uint64_t offset = number * block_size;
  FileBlock block;
  block.content_type = std::move(answer.content_type);
  if (answer.status == 200) {
    // The server sent the whole file: keep only the asked part. A fetch that
    // held only that part as it passed says how long the whole was.
    if (answer.whole_size) {
      block.total = *answer.whole_size;
      const std::uint64_t expected = offset >= block.total ? 0 : std::min(block_size, block.total - offset);
      if (answer.body.size() != expected) return std::unexpected(std::string(part_short_sentence));
      block.bytes = std::move(answer.body).take();
      return block;
    }
    const std::string whole = std::move(answer.body).take();
    block.total = whole.size();
    if (offset < whole.size()) block.bytes = whole.substr(offset, block_size);
    return block;
  }
  if (answer.status != 206 && answer.status != 416) {
    return std::unexpected(fmt::format("the API answered {} for a part of the file", answer.status));
  }
  if (!answer.content_range) return std::unexpected(std::string(part_without_size_sentence));
  const auto& range = *answer.content_range;
  const auto slash = range.rfind('/');
  auto total = slash == std::string::npos
                   ? std::nullopt
                   : decimal(plovern_core::unicode::trim(std::string_view(range).substr(slash + 1)));
  if (!total || (slash + 1 < range.size() && range[slash + 1] == '+')) {
    return std::unexpected(std::string(part_without_size_sentence));
  }
  block.total = *total;
  if (answer.status == 416) return block;
  // Every block but the last is whole; the last holds the rest of the file.
  const std::uint64_t expected = offset >= *total ? 0 : std::min(block_size, *total - offset);
  if (answer.body.size() != expected) return std::unexpected(std::string(part_short_sentence));
  block.bytes = std::move(answer.body).take();
  return block;
}

Result<FetchedFile> read_file_range(std::optional<std::string_view> range,
                                                        const FileReader& whole, const BlockReader& blocks) {
  // Without a range the whole file goes by blocks too, as from its first
  // byte: a file past the client's answer cap still reads, and shares the
  // cache with the ranges the window asks next.
  const auto asked = range ? read_byte_range(*range) : ByteRange{ByteRange::Form::from, 0, 0, 0};
  if (!asked) return whole(range);

  const std::uint64_t first_block = asked->form == ByteRange::Form::last ? 0 : asked->start / block_size;
  const std::uint64_t one[] = {first_block};
  auto head = blocks(one);
  if (!head && first_block > 0) {
    // A server may refuse a block past the file's end outright (416) without
    // a size we can read: block 0 tells the size, and whether that was it.
    const std::uint64_t zero[] = {0};
    auto start = blocks(zero);
    if (start && start->size() == 1 && start->front() && start->front()->total <= asked->start) {
      return FetchedFile{416, {}, std::nullopt, fmt::format("bytes */{}", start->front()->total)};
    }
  }
  if (!head) return std::unexpected(std::move(head.error()));
  if (head->size() != 1 || !head->front()) return std::unexpected(std::string(part_short_sentence));
  const std::uint64_t size = head->front()->total;
  const auto content_type = head->front()->content_type;
  auto past_end = [&] { return FetchedFile{416, {}, std::nullopt, fmt::format("bytes */{}", size)}; };
  if (size == 0) return range ? past_end() : FetchedFile{200, {}, content_type, std::nullopt};

  std::uint64_t first = 0, last = size - 1;
  switch (asked->form) {
    case ByteRange::Form::last:
      first = asked->count <= size ? size - asked->count : 0;
      break;
    case ByteRange::Form::from:
      if (asked->start > size - 1) return past_end();
      first = asked->start;
      break;
    case ByteRange::Form::span:
      if (asked->start > size - 1) return past_end();
      first = asked->start;
      last = std::min(asked->end, size - 1);
      break;
  }
  if (last - first + 1 > range_cap) {
    if (asked->form != ByteRange::Form::from) {
      return std::unexpected(fmt::format("the range asks for {} MB: one read is at most {} MB",
                                         (last - first) / block_size + 1, range_cap / block_size));
    }
    last = first + open_range_slice - 1;
  }

  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = first / block_size; n <= last / block_size; ++n) numbers.push_back(n);
  auto parts = blocks(numbers);
  if (!parts) return std::unexpected(std::move(parts.error()));
  if (parts->size() != numbers.size()) return std::unexpected(std::string(part_short_sentence));

  // The answer points into the blocks it was read from, which it keeps
  // alive; nothing is copied.
  Body joined;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!(*parts)[i]) return std::unexpected(std::string(part_short_sentence));
    const SharedBlock& block = (*parts)[i];
    // Every block must describe the same file as the first one.
    if (block->total != size) return std::unexpected(std::string(part_short_sentence));
    const std::uint64_t offset = numbers[i] * block_size;
    const std::uint64_t from = first > offset ? first - offset : 0;
    const std::uint64_t to = std::min<std::uint64_t>(block->bytes.size(), last + 1 - offset);
    if (to < from) return std::unexpected(std::string(part_short_sentence));
    joined.append(block, std::string_view(block->bytes).substr(from, to - from));
  }
  if (joined.size() != last - first + 1) return std::unexpected(std::string(part_short_sentence));
  if (!range && first == 0 && last == size - 1) return FetchedFile{200, std::move(joined), content_type, std::nullopt};
  return FetchedFile{206, std::move(joined), content_type, fmt::format("bytes {}-{}/{}", first, last, size)};
}

}  // namespace plovern_lib::scheme
